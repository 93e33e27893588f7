#include "drawboard/board/TextOptions.h"

#include "drawboard/board/ColorPanel.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "editor/ImgFrame.h"
#include "shell/MySpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

std::function<bool(QWidget *owner, QFont &font)> TTextOptionsWin::FontDialogHook;

namespace {
// MulDiv: rounded, halves away from zero.
int MulDivRound(int a, int b, int c)
{
    const long long n = (long long)a * b;
    const long long q = (std::llabs(n) + c / 2) / c;
    return int(n < 0 ? -q : q);
}

// The size box's text as a positive integer, 0 when it is not one.
int SizeOfText(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 ? v : 0;
}

QToolButton *ToolButton(QToolBar *bar, const QString &name, const QString &text, const QString &hint,
                        bool checkable)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(24, 22);
    bar->addWidget(b);
    return b;
}
} // namespace

int FontHeightOfSize(int size) { return -MulDivRound(size, 96, 72); }

int FontSizeOfHeight(int height) { return -MulDivRound(height, 72, 96); }

QPoint TextOptionsTopRight(const QRect &monitor, int dpi, int windowWidth, int scrollBarWidth)
{
    const int top = monitor.top() + 33 + (dpi >= 120 ? 4 : 0);
    const int left = monitor.left() + monitor.width() - windowWidth - scrollBarWidth - 12;
    return {left, top};
}

int TextOptionsTopClearOfEditor(const QRect &win, const QRect &editor, int layerBottom, int monitorTop)
{
    if (editor.width() <= 0)
        return win.top();
    const QPoint T = editor.topLeft();
    const QPoint B(editor.left() + editor.width(), editor.top() + editor.height());
    auto overlaps = [&](int top) {
        return B.y() >= top && top + win.height() + 20 >= T.y() && B.x() >= win.left() &&
               win.left() + win.width() >= T.x();
    };
    int top = win.top();
    if (overlaps(top))
        top = std::max(monitorTop, T.y() - win.height() - 30);
    if (overlaps(top))
        top = std::min(layerBottom - win.height(), B.y() + 80);
    return top;
}

TTextOptionsWin::TTextOptionsWin(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TextOptionsWin"));
    setWindowTitle(QStringLiteral("文本样式"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    OnBeforeDialog = nullptr;
    OnAfterDialog = nullptr;
    Updating = false;

    StandardToolBar = new QToolBar(this);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    StandardToolBar->setMovable(false);
    StandardToolBar->setIconSize(QSize(16, 16));

    BntFont = ToolButton(StandardToolBar, QStringLiteral("BntFont"), QStringLiteral("A"),
                         QStringLiteral("打开字体对话框"), false);
    StandardToolBar->addSeparator();
    FontName = new QComboBox(StandardToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setToolTip(QStringLiteral("字体名称"));
    FontName->setMaxVisibleItems(25);
    FontName->setFont(QFont(QStringLiteral("Arial")));
    FontName->setFixedWidth(140);
    StandardToolBar->addWidget(FontName);
    FontSize = new QComboBox(StandardToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setToolTip(QStringLiteral("字体大小"));
    FontSize->setEditable(true);
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    FontSize->setCompleter(nullptr);
    FontSize->setMaxVisibleItems(20);
    FontSize->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                        QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                        QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                        QStringLiteral("28"), QStringLiteral("32"), QStringLiteral("36"), QStringLiteral("48"),
                        QStringLiteral("72")});
    FontSize->setFixedWidth(52);
    StandardToolBar->addWidget(FontSize);
    FontSizeUpDown = new TUpDown(StandardToolBar);
    FontSizeUpDown->setObjectName(QStringLiteral("FontSizeUpDown"));
    FontSizeUpDown->Min = 0;
    FontSizeUpDown->Max = 32767;
    FontSizeUpDown->setFixedSize(16, 22);
    StandardToolBar->addWidget(FontSizeUpDown);
    StandardToolBar->addSeparator();
    BoldButton = ToolButton(StandardToolBar, QStringLiteral("BoldButton"), QStringLiteral("B"), QStringLiteral("粗体"), true);
    ItalicButton = ToolButton(StandardToolBar, QStringLiteral("ItalicButton"), QStringLiteral("I"), QStringLiteral("斜体"), true);
    UnderlineButton =
        ToolButton(StandardToolBar, QStringLiteral("UnderlineButton"), QStringLiteral("U"), QStringLiteral("下划线"), true);
    {
        QFont f = BoldButton->font();
        f.setBold(true);
        BoldButton->setFont(f);
        f = ItalicButton->font();
        f.setItalic(true);
        ItalicButton->setFont(f);
        f = UnderlineButton->font();
        f.setUnderline(true);
        UnderlineButton->setFont(f);
    }
    StandardToolBar->addSeparator();
    LeftAlign = ToolButton(StandardToolBar, QStringLiteral("LeftAlign"), QStringLiteral("⇤"), QStringLiteral("左对齐"), true);
    CenterAlign = ToolButton(StandardToolBar, QStringLiteral("CenterAlign"), QStringLiteral("↔"), QStringLiteral("居中"), true);
    RightAlign = ToolButton(StandardToolBar, QStringLiteral("RightAlign"), QStringLiteral("⇥"), QStringLiteral("右对齐"), true);
    JustifyAlign =
        ToolButton(StandardToolBar, QStringLiteral("JustifyAlign"), QStringLiteral("☰"), QStringLiteral("两端对齐"), true);
    StandardToolBar->addSeparator();
    ColorSelect = new TColorPanel(StandardToolBar);
    ColorSelect->setObjectName(QStringLiteral("ColorSelect"));
    ColorSelect->setToolTip(QStringLiteral("字体颜色"));
    ColorSelect->setFixedSize(24, 22);
    StandardToolBar->addWidget(ColorSelect);

    for (QToolButton *b : {BoldButton, ItalicButton, UnderlineButton, LeftAlign, CenterAlign, RightAlign, JustifyAlign})
        connect(b, &QToolButton::clicked, this, [this, b] { Controls2Text(b); });
    connect(BntFont, &QToolButton::clicked, this, [this] { BntFontClick(); });
    connect(ColorSelect, &QToolButton::clicked, this, [this] { ColorSelectClick(); });
    connect(FontName, &QComboBox::activated, this, [this] { FontNameClick(); });
    connect(FontSize, &QComboBox::editTextChanged, this, [this] { FontSizeChange(); });
    connect(FontSize, &QComboBox::activated, this, [this] { FontSizeClick(); });
    FontSizeUpDown->OnClick = [this] { FontSizeUpDownClick(); };

    FillFontNames();
    resize(495, 33);
    StandardToolBar->setGeometry(0, 0, 495, 33);
}

TTextOptionsWin::~TTextOptionsWin() = default;

void TTextOptionsWin::FillFontNames()
{
    QStringList names = QFontDatabase::families();
    names.removeDuplicates();
    names.sort();
    FontName->clear();
    FontName->addItems(names);
}

bool TTextOptionsWin::Tag(const QToolButton *b) { return b->property("Tag").toBool(); }

void TTextOptionsWin::SetTag(QToolButton *b, bool on) { b->setProperty("Tag", on); }

void TTextOptionsWin::StoreStyleStates()
{
    for (QToolButton *b : {BoldButton, ItalicButton, UnderlineButton})
        SetTag(b, b->isChecked());
}

void TTextOptionsWin::SelectFace(const QString &face)
{
    StandInFor_.clear();
    StandInIndex_ = -1;
    int i = FontName->findText(face);
    if (i < 0 && !face.isEmpty()) {
        // A face this desktop has under another name (Arial as a metric twin, say): the box
        // names the face the text is drawn in. A face it does not know at all falls to the
        // desktop's default and leaves the box empty.
        static const QString fallback = QFontInfo(QFont(QStringLiteral("Brisklane No Such Face"))).family();
        const QString drawn = QFontInfo(QFont(face)).family();
        if (drawn != fallback)
            i = FontName->findText(drawn);
        if (i >= 0) {
            StandInFor_ = face;
            StandInIndex_ = i;
        }
    }
    FontName->setCurrentIndex(i);
}

QString TTextOptionsWin::FaceName() const
{
    if (StandInIndex_ >= 0 && FontName->currentIndex() == StandInIndex_)
        return StandInFor_;
    return FontName->currentText();
}

void TTextOptionsWin::SetFontSizeValue(int size)
{
    FontSize->setEditText(QString::number(size));
    FontSizeUpDown->SetPosition(size);
}

void TTextOptionsWin::SetAlignment(int objectAlign)
{
    QToolButton *down = objectAlign == 0 ? LeftAlign
                        : objectAlign == 1 ? RightAlign
                        : objectAlign == 2 ? CenterAlign
                                           : JustifyAlign;
    for (QToolButton *b : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
        b->setChecked(b == down);
}

int TTextOptionsWin::Alignment() const
{
    if (LeftAlign->isChecked())
        return 0;
    if (CenterAlign->isChecked())
        return 2;
    if (RightAlign->isChecked())
        return 1;
    if (JustifyAlign->isChecked())
        return 3;
    return -1;
}

void TTextOptionsWin::PlaceAtMonitorTopRight(QWidget *form)
{
    try {
        QScreen *s = form && form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (!s)
            return;
        const int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QPoint p = TextOptionsTopRight(s->geometry(), int(std::lround(s->logicalDotsPerInch())),
                                             frameGeometry().width(), sb);
        move(p);
    } catch (...) {
    }
}

void TTextOptionsWin::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TTextOptionsWin::FormShow()
{
    try {
        if (!Layer)
            return;
        const QPoint V = Layer->viewport()->mapToGlobal(QPoint(Layer->viewport()->width(), Layer->viewport()->height()));
        const QRect bounds = Layer->GetTextEditorBounds();
        const QRect E(Layer->viewport()->mapToGlobal(bounds.topLeft()), bounds.size());
        QScreen *s = screen();
        const int monitorTop = s ? s->geometry().top() : 0;
        const QRect win = frameGeometry();
        const int top = TextOptionsTopClearOfEditor(win, E, V.y(), monitorTop);
        if (top != win.top())
            move(win.left(), top);
        raise();
    } catch (...) {
    }
}

void TTextOptionsWin::ShowCaretFormat()
{
    if (Updating || !Layer)
        return;
    Updating = true;
    try {
        const TPicVect::TPxMemoEditCharInfo r = Layer->GetEditCharInfo();
        SelectFace(QString::fromStdString(r.Font.Face));
        SetFontSizeValue(FontSizeOfHeight(r.Font.Height));
        BoldButton->setChecked(r.Font.Style & 1);
        ItalicButton->setChecked(r.Font.Style & 2);
        UnderlineButton->setChecked(r.Font.Style & 4);
        StoreStyleStates();
        ColorSelect->SetColor(r.Font.Color);
        SetAlignment(r.Alignment);
    } catch (...) {
    }
    Updating = false;
}

void TTextOptionsWin::Controls2Text(QObject *control)
{
    if (Updating || !Layer)
        return;
    Updating = true;
    try {
        TPicVect::TPxMemoEditCharInfo r = Layer->GetEditCharInfo();
        auto *button = qobject_cast<QToolButton *>(control);
        const bool style = control == BoldButton || control == ItalicButton || control == UnderlineButton;
        const bool align = control == LeftAlign || control == CenterAlign || control == RightAlign ||
                           control == JustifyAlign;
        if (style) {
            button->setChecked(!Tag(button));
            StoreStyleStates();
        } else if (align) {
            for (QToolButton *b : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
                b->setChecked(b == button);
        }
        r.Font.Style = (r.Font.Style & 8) | (BoldButton->isChecked() ? 1 : 0) | (ItalicButton->isChecked() ? 2 : 0) |
                       (UnderlineButton->isChecked() ? 4 : 0);
        r.Font.Face = FaceName().toStdString();
        const int size = SizeOfText(FontSize->currentText());
        r.Font.Height = FontHeightOfSize(size ? size : 16);
        r.Font.Color = ColorSelect->Color();
        const int a = Alignment();
        if (a >= 0)
            r.Alignment = uint8_t(a);
        int kind = 0;
        if (control == FontName)
            kind = 1;
        else if (control == FontSize)
            kind = 2;
        else if (style)
            kind = 3;
        else if (control == ColorSelect)
            kind = 4;
        else if (control == BntFont)
            kind = 5;
        else if (align)
            kind = 6;
        Layer->ApplyEditCharInfo(r, kind);
        if (control != FontSize)
            FocusLayer();
    } catch (...) {
    }
    Updating = false;
}

void TTextOptionsWin::FocusLayer()
{
    if (Layer && Layer->isVisible())
        Layer->setFocus();
}

void TTextOptionsWin::ColorSelectClick()
{
    try {
        QColor c = ColorOfRef(ColorSelect->Color());
        if (OnBeforeDialog)
            OnBeforeDialog();
        const bool ok = TimgFrame::PickColor(this, c);
        if (ok)
            ColorSelect->SetColor(RefOfColor(c));
        if (OnAfterDialog)
            OnAfterDialog();
        Controls2Text(ColorSelect);
        FocusLayer();
    } catch (...) {
    }
}

void TTextOptionsWin::BntFontClick()
{
    try {
        QFont f(FaceName());
        const int size = SizeOfText(FontSize->currentText());
        f.setPointSize(size ? size : 8);
        f.setBold(BoldButton->isChecked());
        f.setItalic(ItalicButton->isChecked());
        f.setUnderline(UnderlineButton->isChecked());
        bool ok = false;
        if (OnBeforeDialog)
            OnBeforeDialog();
        if (FontDialogHook)
            ok = FontDialogHook(this, f);
        else
            f = QFontDialog::getFont(&ok, f, this);
        if (OnAfterDialog)
            OnAfterDialog();
        if (!ok)
            return;
        Updating = true;
        SelectFace(f.family());
        SetFontSizeValue(f.pointSize() > 0 ? f.pointSize() : 8);
        BoldButton->setChecked(f.bold());
        ItalicButton->setChecked(f.italic());
        UnderlineButton->setChecked(f.underline());
        StoreStyleStates();
        Updating = false;
        Controls2Text(BntFont);
        FocusLayer();
    } catch (...) {
        Updating = false;
    }
}

void TTextOptionsWin::FontSizeChange()
{
    try {
        const int size = SizeOfText(FontSize->currentText());
        if (size) {
            if (!Updating)
                FontSizeUpDown->SetPosition(size);
            Controls2Text(FontSize);
        } else if (!FontSize->currentText().isEmpty()) {
            FontSize->setEditText(QString());
            FontSize->setFocus();
        }
    } catch (...) {
    }
}

void TTextOptionsWin::FontSizeUpDownClick()
{
    try {
        FontSizeUpDown->setFocus();
    } catch (...) {
    }
    Updating = true;
    FontSize->setEditText(QString::number(FontSizeUpDown->Position()));
    Updating = false;
    Controls2Text(FontSize);
    FocusLayer();
}

void TTextOptionsWin::FontSizeClick() { FocusLayer(); }

void TTextOptionsWin::FontNameClick()
{
    // A face chosen in the list is that face, also when it was shown as a stand-in.
    StandInFor_.clear();
    StandInIndex_ = -1;
    Controls2Text(FontName);
}

void TTextOptionsWin::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        try {
            if (Layer && Layer->IsEditingText())
                Layer->EndTextEdit();
        } catch (...) {
        }
        return;
    }
    QWidget::keyPressEvent(e);
}
