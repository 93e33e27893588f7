#include "shell/AboutWindow.h"

#include "editor/MainWin.h"
#include "shell/DialogWindows.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProductInfo.h"
#include "shell/WindowUtils.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

void SetLinkColour(QLabel *label, bool hot)
{
    label->setStyleSheet(hot ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
}

} // namespace

TAboutWindow::TAboutWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(324, 256);
    MarkCloseBoxOnly(this);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(12, 12, 300, 96);
    Label1 = new QLabel(QString::fromLatin1(kProductTitle), Panel1);
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(4, 14, 292, 36);
    VersionLabel = new QLabel(Panel1);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setAlignment(Qt::AlignCenter);
    VersionLabel->setGeometry(4, 56, 292, 24);

    Label2 = new QLabel(QStringLiteral("网址："), this);
    Label2->setGeometry(16, 124, 80, 20);
    LblWebsite = new QLabel(QString::fromLatin1(kHomePageAddress), this);
    LblWebsite->setObjectName(QStringLiteral("LblWebsite"));
    LblWebsite->setGeometry(96, 124, 216, 20);
    Label4 = new QLabel(QStringLiteral("支持邮箱："), this);
    Label4->setGeometry(16, 152, 80, 20);
    LblEmail = new QLabel(QString::fromLatin1(kSupportMailAddress), this);
    LblEmail->setObjectName(QStringLiteral("LblEmail"));
    LblEmail->setGeometry(96, 152, 216, 20);
    for (QLabel *l : {LblWebsite, LblEmail}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setAttribute(Qt::WA_Hover);
        l->installEventFilter(this);
        SetLinkColour(l, false);
    }

    BntHome = new QPushButton(QStringLiteral("访问主页"), this);
    BntHome->setObjectName(QStringLiteral("BntHome"));
    BntHome->setGeometry(64, 208, 90, 28);
    BntClose = new QPushButton(QStringLiteral("关闭"), this);
    BntClose->setObjectName(QStringLiteral("BntClose"));
    BntClose->setGeometry(170, 208, 90, 28);
    BntClose->setDefault(true);
    connect(BntHome, &QPushButton::clicked, this, [this] { BntHomeClick(); });
    connect(BntClose, &QPushButton::clicked, this, &QDialog::accept);
    // Enter and Esc close the box whichever control has the focus.
    for (QWidget *w : {static_cast<QWidget *>(BntHome), static_cast<QWidget *>(BntClose)})
        w->installEventFilter(this);
}

void TAboutWindow::showEvent(QShowEvent *e)
{
    VersionLabel->setText(FormatPlaceholders(QStringLiteral("版本 %1%"), QString::fromLatin1(kProductVersion), {}, {}));
    if (!Placed_) {
        Placed_ = true;
        if (MainWin && MainWin->isVisible())
            MainWin->CenterFormOnMonitor(this);
        else if (MainPanel)
            MainPanel->CenterFormOnMonitor(this);
    }
    QDialog::showEvent(e);
}

bool TAboutWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            accept();
            return true;
        }
    }
    if (auto *label = qobject_cast<QLabel *>(watched); label && (label == LblWebsite || label == LblEmail)) {
        switch (e->type()) {
        case QEvent::Enter: SetLinkColour(label, true); break;
        case QEvent::Leave: SetLinkColour(label, false); break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
                if (label == LblWebsite)
                    BntHomeClick();
                else
                    LblEmailClick();
                return true;
            }
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TAboutWindow::BntHomeClick()
{
    OpenAddress(QString::fromLatin1(kHomePageAddress));
}

void TAboutWindow::LblEmailClick()
{
    OpenAddress(QStringLiteral("mailto:") + QString::fromLatin1(kSupportMailAddress));
}

void TAboutWindow::OpenAddress(const QString &address)
{
    try {
        if (MainPanel)
            MainPanel->PanelShellOpen(address);
        else
            ShellOpen(this, address);
    } catch (...) {
    }
}
