#include "capture/MultilineInput.h"

#include "capture/CommentSettings.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

namespace {

TMainWin *VisibleEditor(TMainPanel &panel)
{
    auto *w = qobject_cast<TMainWin *>(panel.EditorWin.data());
    return w && w->isVisible() ? w : nullptr;
}

} // namespace

TMyMultilineInput::TMyMultilineInput(TMainPanel &panel, QWidget *parent) : QDialog(parent), Panel_(panel)
{
    setObjectName(QStringLiteral("TMyMultilineInput"));
    setWindowTitle(QStringLiteral("标题"));
    // The question after a capture comes above everything the capture left on the screen.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Label1 = new QLabel(QStringLiteral("请输入图像标题："), this);
    Label1->setGeometry(10, 8, 400, 18);
    CaptionText = new QPlainTextEdit(this);
    CaptionText->setObjectName(QStringLiteral("CaptionText"));
    CaptionText->setFont(QFont(QStringLiteral("Tahoma"), 10));
    CaptionText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CaptionText->setGeometry(10, 30, 530, 170);
    CaptionText->installEventFilter(this);
    ChkKeepCaption = new QCheckBox(QStringLiteral("保存标题以便下次使用"), this);
    ChkKeepCaption->setObjectName(QStringLiteral("ChkKeepCaption"));
    ChkKeepCaption->setGeometry(10, 214, 220, 20);
    BntOptions = new QPushButton(QStringLiteral("选项"), this);
    BntOptions->setObjectName(QStringLiteral("BntOptions"));
    BntOptions->setGeometry(260, 210, 80, 28);
    BntOK = new QPushButton(QStringLiteral("添加"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setGeometry(360, 210, 80, 28);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setGeometry(450, 210, 80, 28);
    connect(BntOK, &QPushButton::clicked, this, [this] {
        Accepted = true;
        accept();
    });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntOptions, &QPushButton::clicked, this, [this] { BntOptionsClick(); });
    OptionsHook = [this](QWidget *owner) {
        TCommentSettings dlg(Panel_, owner);
        dlg.OptionsMode = true;
        dlg.exec();
    };
}

QString TMyMultilineInput::Text() const
{
    const QString t = CaptionText->toPlainText();
    if (t.isEmpty())
        return {};
    QString out;
    for (const QString &line : t.split(QLatin1Char('\n')))
        out += line + QStringLiteral("\r\n");
    return out;
}

bool TMyMultilineInput::UpdatesLastBand() const
{
    const TMainPanel::TCaptionBandState &band = Panel_.CaptionBand;
    TMainWin *ed = VisibleEditor(Panel_);
    if (band.Text.isEmpty() || !ed || !ed->EditorFrame || !ed->EditorFrame->Pic)
        return false;
    return ed->EditorFrame->Pic->ImageHeight() == band.HeightAfter && band.HeightBefore > 0 &&
           band.HeightBefore < band.HeightAfter;
}

void TMyMultilineInput::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
        // Brought forward once the dialog runs, not inside its showing.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                ForceForegroundWindow(this);
        });
    }
}

void TMyMultilineInput::FormShow()
{
    try {
        TMainWin::SetFormClientSize(this, 550, 250);
        if (TMainWin *ed = VisibleEditor(Panel_))
            ed->CenterFormOnMonitor(this);
        else
            Panel_.CenterFormOnMonitor(this);
        Accepted = false;
        TProgramSettings &s = *Panel_.Settings();
        ChkKeepCaption->setChecked(s.CaptionKeepIt);
        const QString last = Panel_.CaptionBand.Text;
        if (!last.isEmpty() && (VisibleEditor(Panel_) || OfferLastCaption))
            CaptionText->setPlainText(last.endsWith(QStringLiteral("\r\n")) ? last.chopped(2) : last);
        else if (s.CaptionKeepIt && !s.CaptionText.trimmed().isEmpty())
            CaptionText->setPlainText(s.CaptionText);
        if (UpdatesLastBand())
            BntOK->setText(QStringLiteral("更新"));
        CaptionText->selectAll();
        CaptionText->setFocus();
    } catch (...) {
    }
}

bool TMyMultilineInput::eventFilter(QObject *o, QEvent *e)
{
    if (o == CaptionText && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->modifiers() == Qt::ControlModifier && (k->key() == Qt::Key_A || k->key() == Qt::Key_D)) {
            if (k->key() == Qt::Key_A) {
                CaptionText->selectAll();
            } else {
                QTextCursor c = CaptionText->textCursor();
                c.clearSelection();
                CaptionText->setTextCursor(c);
            }
            DiscardPendingKeys();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TMyMultilineInput::BntOptionsClick()
{
    try {
        if (OptionsHook)
            OptionsHook(this);
    } catch (...) {
    }
    CaptionText->setFocus();
}

void TMyMultilineInput::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TMyMultilineInput::FormClose()
{
    if (Closed_)
        return;
    Closed_ = true;
    TProgramSettings &s = *Panel_.Settings();
    s.CaptionKeepIt = ChkKeepCaption->isChecked();
    s.CaptionText = s.CaptionKeepIt ? CaptionText->toPlainText() : QString();
}
