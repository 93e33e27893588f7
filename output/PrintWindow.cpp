#include "output/PrintWindow.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "output/PageTools.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/MySpinEdit.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

const QString TPrintWindow::kInvalidCopies = QStringLiteral("份数无效！");
const QString TPrintWindow::kPrintFailed = QStringLiteral("打印失败！");
const QString TPrintWindow::kNoHeader = QStringLiteral("（无页眉）");
const QString TPrintWindow::kJobTitle = QStringLiteral("Brisklane Capture");
TPrintWindow::TMessageFunc TPrintWindow::MessageHook;
QPrinter *TPrintWindow::PrinterOverride = nullptr;

namespace {

// The one printer object of the program, for the queue chosen last: another queue gets a
// fresh object with its driver's defaults, the same queue keeps what the setup dialog set.
struct TPrinterHolder {
    std::unique_ptr<QPrinter> Printer;
    int Index = -1;
};
TPrinterHolder &Holder()
{
    static TPrinterHolder h;
    return h;
}

int Round(double v) { return int(std::nearbyint(v)); }

constexpr int kBarWidth = 16;

} // namespace

bool HasPrinter()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

QPrinter *TPrintWindow::CurrentPrinter()
{
    if (PrinterOverride)
        return PrinterOverride;
    return Holder().Printer.get();
}

int TPrintWindow::CurrentPrinterIndex() { return Holder().Index; }

TPrinterPage TPrintWindow::PrinterPage()
{
    TPrinterPage page;
    QPrinter *p = CurrentPrinter();
    if (!p)
        return page;
    p->setFullPage(false);
    const QRect r = p->pageRect(QPrinter::DevicePixel).toRect();
    page.Width = r.width();
    page.Height = r.height();
    page.DpiX = p->resolution();
    page.DpiY = p->resolution();
    return page;
}

TPrintWindow::TPrintWindow(QWidget *owner, TProgramSettings &settings) : QDialog(owner), Settings_(&settings)
{
    setWindowTitle(QStringLiteral("打印"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Arial")));
    BuildWindow();
    // 1. Creation.
    Ready = false;
    GroupSize_ = GroupBox8->size();
    GroupPos_ = GroupBox8->pos();
    Printed = false;
    (settings.Print_Orientation != 0 ? RadLandscape : RadPortrait)->setChecked(true);
    FillPrinterList();
    SelectPrinterByIndex(Printer_List->currentIndex());
    Busy = false;
    AppWasActive = false;
    const int pos = settings.Print_Position;
    SpeedButton[(pos >= 1 && pos <= 9) ? pos : 5]->setChecked(true);
}

TPrintWindow::~TPrintWindow() = default;

// ---- Building ---------------------------------------------------------------------------

void TPrintWindow::BuildWindow()
{
    const QFont tahoma(QStringLiteral("Tahoma"));
    auto group = [&](const QString &title, int x, int y, int w, int h) {
        auto *g = new QGroupBox(title, this);
        g->setFont(tahoma);
        g->setGeometry(x, y, w, h);
        return g;
    };
    auto label = [](QWidget *parent, const QString &text, int x, int y, int w = 40) {
        auto *l = new QLabel(text, parent);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    auto edit = [this](QWidget *parent, int x, int y, int w, TUpDown **ud, int which) {
        auto *e = new QLineEdit(parent);
        e->setGeometry(x, y, w, 22);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { printpreview(); });
        auto *u = new TUpDown(parent);
        u->setGeometry(x + w, y, 16, 22);
        u->Min = -30000;
        u->Max = 30000;
        u->OnClick = [this, u, which] {
            const int dir = u->Position() > 0 ? 1 : -1;
            u->SetPosition(0);
            StepValue(which, dir);
        };
        *ud = u;
        return e;
    };

    auto *gPrinter = group(QStringLiteral("打印机"), 8, 4, 290, 52);
    Printer_List = new QComboBox(gPrinter);
    Printer_List->setGeometry(8, 20, 190, 24);
    connect(Printer_List, &QComboBox::activated, this, [this] { Printer_ListChange(); });
    BntSetup = new QPushButton(QStringLiteral("打印设置"), gPrinter);
    BntSetup->setGeometry(204, 19, 78, 26);
    connect(BntSetup, &QPushButton::clicked, this, [this] { BntSetupClick(); });

    MarginGroup = group(QStringLiteral(" 页边距（英寸） "), 8, 60, 145, 112);
    label(MarginGroup, QStringLiteral("上端"), 8, 20);
    label(MarginGroup, QStringLiteral("左侧"), 8, 42);
    label(MarginGroup, QStringLiteral("右侧"), 8, 64);
    label(MarginGroup, QStringLiteral("下端"), 8, 86);
    Edit1 = edit(MarginGroup, 52, 18, 60, &UpDown1, 1);
    Edit2 = edit(MarginGroup, 52, 40, 60, &UpDown2, 2);
    Edit3 = edit(MarginGroup, 52, 62, 60, &UpDown3, 3);
    Edit4 = edit(MarginGroup, 52, 84, 60, &UpDown4, 4);

    auto *gPos = group(QStringLiteral(" 位置 "), 158, 60, 140, 112);
    GridGroup = new QButtonGroup(this);
    GridGroup->setExclusive(true);
    for (int n = 1; n <= 9; ++n) {
        auto *b = new QToolButton(gPos);
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setGeometry(28 + 29 * ((n - 1) % 3), 20 + 29 * ((n - 1) / 3), 27, 27);
        b->setText(QString(QChar(0x25A0)));
        GridGroup->addButton(b, n);
        SpeedButton[n] = b;
    }
    connect(GridGroup, &QButtonGroup::idClicked, this, [this] { printpreview(); });

    auto *gSize = group(QStringLiteral("大小 "), 8, 176, 290, 156);
    auto radio = [this](QWidget *parent, const QString &text, int x, int y, int w = 200) {
        auto *r = new QRadioButton(text, parent);
        r->setGeometry(x, y, w, 20);
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                printpreview();
        });
        return r;
    };
    ChkAutoSize = radio(gSize, QStringLiteral("自动大小"), 8, 18);
    ChkFitToPage = radio(gSize, QStringLiteral("适合页面"), 8, 38);
    ChkFitToWidth = radio(gSize, QStringLiteral("适合宽度（垂直分割）"), 8, 58);
    ChkFitToHeight = radio(gSize, QStringLiteral("适合高度（水平分割）"), 8, 78);
    ChkSpecifiedSize = radio(gSize, QStringLiteral("指定大小"), 8, 98, 90);
    ChkAspectRatio = new QCheckBox(QStringLiteral("保持外观比例"), gSize);
    ChkAspectRatio->setGeometry(110, 98, 170, 20);
    ChkAspectRatio->setChecked(true);
    connect(ChkAspectRatio, &QCheckBox::toggled, this, [this] { printpreview(); });
    Label5 = label(gSize, QStringLiteral(" 宽度："), 8, 124, 44);
    Edit5 = edit(gSize, 52, 122, 50, &UpDown5, 5);
    Label7 = label(gSize, QStringLiteral("英寸"), 120, 124, 30);
    Label6 = label(gSize, QStringLiteral(" 高度："), 150, 124, 44);
    Edit6 = edit(gSize, 194, 122, 50, &UpDown6, 6);
    Label8 = label(gSize, QStringLiteral("英寸"), 262, 124, 26);

    auto *gUnit = group(QStringLiteral(" 度量单位 "), 8, 336, 140, 50);
    label(gUnit, QStringLiteral("单位："), 8, 20);
    ComboBox2 = new QComboBox(gUnit);
    ComboBox2->addItems({QStringLiteral("英寸"), QStringLiteral("厘米")});
    ComboBox2->setGeometry(50, 18, 80, 24);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });

    auto *gOrient = group(QStringLiteral("纸张方向"), 158, 336, 140, 50);
    RadPortrait = radio(gOrient, QStringLiteral("纵向"), 8, 20, 60);
    RadLandscape = radio(gOrient, QStringLiteral("横向"), 72, 20, 60);

    auto *gGamma = group(QStringLiteral(" 灰度系数校正 "), 8, 390, 140, 50);
    label(gGamma, QStringLiteral("数值："), 8, 20);
    Edit7 = edit(gGamma, 50, 18, 60, &UpDown7, 7);

    auto *gRange = group(QStringLiteral("打印范围"), 158, 390, 140, 84);
    ChkAllPages = radio(gRange, QStringLiteral("所有页面"), 8, 18, 120);
    ChkCurrentPage = radio(gRange, QStringLiteral("当前页"), 8, 38, 120);
    ChkAllPages->setChecked(true);
    label(gRange, QStringLiteral("份数："), 8, 58);
    Edit8 = edit(gRange, 50, 56, 60, &UpDown8, 8);
    Edit8->setText(QStringLiteral("1"));

    GroupBox8 = group(QStringLiteral(" 预览 "), 306, 4, 409, 340);
    PicView1 = new TPicView(GroupBox8);
    PicView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PicView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PicView1->SetBackgroundStyle(bsCropShadow);
    PicView1->SetBackgroundColor(palette().color(QPalette::Window));
    PicView1->SetWheelAction(mwNone);
    PicView1->SetCursor(crArrow);
    PicView1->setFocusPolicy(Qt::StrongFocus);
    PicView1->setMouseTracking(true);
    PicView1->installEventFilter(this);
    connect(PicView1, &TPicView::OnMouseWheelDown, this, [this](Qt::KeyboardModifiers, QPoint, bool *handled) {
        GoToPage(2);
        *handled = true;
    });
    connect(PicView1, &TPicView::OnMouseWheelUp, this, [this](Qt::KeyboardModifiers, QPoint, bool *handled) {
        GoToPage(1);
        *handled = true;
    });
    PageSN = new QLabel(GroupBox8);
    PageSN->setFont(tahoma);
    PageSN->setAlignment(Qt::AlignCenter);
    BntPrev = new QToolButton(GroupBox8);
    BntPrev->setArrowType(Qt::LeftArrow);
    BntPrev->setAutoRaise(true);
    BntPrev->setToolTip(QStringLiteral("上一页"));
    connect(BntPrev, &QToolButton::clicked, this, [this] { GoToPage(1); });
    BntNext = new QToolButton(GroupBox8);
    BntNext->setArrowType(Qt::RightArrow);
    BntNext->setAutoRaise(true);
    BntNext->setToolTip(QStringLiteral("下一页"));
    connect(BntNext, &QToolButton::clicked, this, [this] { GoToPage(2); });
    PageList = new QScrollBar(Qt::Vertical, this);
    PageList->setRange(0, 0);
    PageList->setPageStep(1);
    PageList->hide();
    connect(PageList, &QScrollBar::valueChanged, this, [this] { PageListChange(); });
    LayoutPreviewGroup();

    auto *gHeader = group(QStringLiteral("页眉"), 306, 350, 258, 52);
    HeaderTxt = new QLineEdit(gHeader);
    HeaderTxt->setGeometry(8, 20, 140, 24);
    HeaderTxt->installEventFilter(this);
    connect(HeaderTxt, &QLineEdit::textChanged, this, [this] { HeaderTxtChange(); });
    HeaderBar = new QWidget(gHeader);
    HeaderBar->setGeometry(152, 18, 100, 28);
    auto *alignGroup = new QButtonGroup(this);
    auto tool = [this](QWidget *parent, const QString &text, const QString &hint, int x) {
        auto *b = new QToolButton(parent);
        b->setText(text);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setGeometry(x, 2, 24, 24);
        return b;
    };
    LeftAlign = tool(HeaderBar, QStringLiteral("左"), QStringLiteral("左对齐"), 0);
    CenterAlign = tool(HeaderBar, QStringLiteral("中"), QStringLiteral("居中"), 25);
    RightAlign = tool(HeaderBar, QStringLiteral("右"), QStringLiteral("右对齐"), 50);
    BoldButton = tool(HeaderBar, QStringLiteral("B"), QStringLiteral("粗体"), 75);
    alignGroup->addButton(LeftAlign);
    alignGroup->addButton(CenterAlign);
    alignGroup->addButton(RightAlign);
    alignGroup->setExclusive(true);
    connect(alignGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) { AlignButtonClick(b); });
    connect(BoldButton, &QToolButton::clicked, this, [this] { BoldButtonClick(); });

    auto *gFooter = group(QStringLiteral("页脚"), 306, 406, 258, 68);
    auto check = [this](QWidget *parent, const QString &text, const QString &hint, int x, int y) {
        auto *c = new QCheckBox(text, parent);
        c->setToolTip(hint);
        c->setGeometry(x, y, 120, 20);
        connect(c, &QCheckBox::toggled, this, [this] { printpreview(); });
        return c;
    };
    ChkUserName = check(gFooter, QStringLiteral("用户名"), QString(), 8, 18);
    ChkPageNumber = check(gFooter, QStringLiteral("页码 / 总页数"), QStringLiteral("页码 / 总页数"), 130, 18);
    ChkPageDate = check(gFooter, QStringLiteral("日期"), QStringLiteral("打印日期"), 8, 42);
    ChkPageTime = check(gFooter, QStringLiteral("时间"), QStringLiteral("打印时间"), 130, 42);

    BntPrint = new QPushButton(QStringLiteral("打印"), this);
    BntPrint->setGeometry(580, 356, 128, 30);
    BntPrint->setDefault(true);
    connect(BntPrint, &QPushButton::clicked, this, [this] { BntPrintClick(); });
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setGeometry(580, 392, 128, 30);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    BntReset = new QPushButton(QStringLiteral("重置"), this);
    BntReset->setGeometry(580, 428, 128, 30);
    connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
    Label11 = new QLabel(QStringLiteral("正在打印 ..."), this);
    Label11->setGeometry(580, 458, 128, 14);
    Label11->hide();
    PBar = new QProgressBar(this);
    PBar->setGeometry(580, 462, 128, 12);
    PBar->setTextVisible(false);
    PBar->hide();

    CheckerTimer = new QTimer(this);
    CheckerTimer->setInterval(500);
    connect(CheckerTimer, &QTimer::timeout, this, [this] { CheckerTimerTimer(); });
    UpdateHeaderTimer = new QTimer(this);
    UpdateHeaderTimer->setSingleShot(false);
    connect(UpdateHeaderTimer, &QTimer::timeout, this, [this] { UpdateHeaderTimerTimer(); });

    TempPic = new TPicView(this);
    TempPic->hide();
    TempPic->SetBackgroundColor(Qt::white);
    TempPicDiv = new TPicView(this);
    TempPicDiv->hide();
    TempPicDiv->SetBackgroundColor(Qt::white);
}

void TPrintWindow::LayoutPreviewGroup()
{
    const int w = GroupBox8->width(), h = GroupBox8->height();
    PicView1->setGeometry(8, 20, w - 16, h - 52);
    BntPrev->setGeometry(8, h - 30, 24, 24);
    PageSN->setGeometry(36, h - 30, w - 72, 24);
    BntNext->setGeometry(w - 32, h - 30, 24, 24);
}

// ---- Printers --------------------------------------------------------------------------

void TPrintWindow::FillPrinterList()
{
    ++PrinterListTag_;
    const auto printers = QPrinterInfo::availablePrinters();
    Printer_List->clear();
    for (const auto &p : printers)
        Printer_List->addItem(p.description().isEmpty() ? p.printerName() : p.printerName());
    int current = Holder().Index;
    if (current < 0 || current >= printers.size()) {
        const QString def = QPrinterInfo::defaultPrinterName();
        current = 0;
        for (int i = 0; i < printers.size(); ++i)
            if (printers[i].printerName() == def)
                current = i;
    }
    if (!printers.isEmpty())
        Printer_List->setCurrentIndex(current);
    --PrinterListTag_;
}

void TPrintWindow::SelectPrinterByIndex(int index)
{
    const auto printers = QPrinterInfo::availablePrinters();
    if (index < 0 || index >= printers.size()) {
        if (!PrinterOverride)
            return;
    } else {
        auto &h = Holder();
        if (index != h.Index || !h.Printer) {
            h.Printer = std::make_unique<QPrinter>(printers[index], QPrinter::HighResolution);
            h.Index = index;
        }
        if (MainPanel)
            MainPanel->LastPrinterIndex = index;
    }
    if (QPrinter *p = CurrentPrinter()) {
        const auto want = RadPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
        if (p->pageLayout().orientation() != want)
            p->setPageOrientation(want);
    }
}

void TPrintWindow::Printer_ListChange()
{
    if (PrinterListTag_ > 0)
        return;
    const int index = Printer_List->currentIndex();
    if (index >= 0 && index < QPrinterInfo::availablePrinters().size()) {
        SelectPrinterByIndex(index);
        if (Ready) {
            printpreview();
            if (PicView1->isEnabled())
                SafeSetFocus(PicView1);
        }
    }
    FillPrinterList();
}

void TPrintWindow::BntSetupClick()
{
    QPrinter *p = CurrentPrinter();
    if (!p)
        return;
    Busy = true;
    {
        QPageSetupDialog dlg(p, this);
        dlg.exec();
    }
    const bool wasReady = Ready;
    Ready = false;
    (p->pageLayout().orientation() == QPageLayout::Portrait ? RadPortrait : RadLandscape)->setChecked(true);
    Ready = wasReady;
    FillPrinterList();
    printpreview();
    Busy = false;
    SafeSetFocus(PicView1);
}

// ---- Show, activation, close ---------------------------------------------------------------

void TPrintWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
        // The window manager may not activate a window on an offscreen or busy desktop.
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TPrintWindow::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TPrintWindow::FormShow()
{
    MainPanel ? MainPanel->SetFormClientSize(this, 723, 479) : resize(723, 479);
    setFixedSize(size());
    if (MainWin && MainWin->isVisible())
        MainWin->CenterFormOnMonitor(this);
    else if (MainPanel)
        MainPanel->CenterFormOnMonitor(this);
    Stamp = QDateTime::currentDateTime();
    UserName = GetUserNameText();
    ChkUserName->setToolTip(QStringLiteral("您在此计算机上的用户名是：") + UserName);
    LoadSettings();
    SetUnitLabels();
    EnableSizeEdits();
    ShowHeaderPlaceholder();
    if (MainWin && MainWin->EditorFrame && !MainWin->EditorFrame->PrintHeaderText.trimmed().isEmpty()) {
        const bool wasReady = Ready;
        Ready = false;
        HeaderTxt->setText(MainWin->EditorFrame->PrintHeaderText);
        HeaderTxt->setStyleSheet(QString());
        HeaderBar->setEnabled(true);
        Ready = wasReady;
    }
}

void TPrintWindow::FormActivate()
{
    if (Activated_ || Closed_)
        return;
    Activated_ = true;
    if (isVisible())
        ForceForegroundWindow(this);
    Ready = true;
    printpreview();
    CheckerTimer->start();
    if (PicView1->isEnabled())
        SafeSetFocus(PicView1);
}

void TPrintWindow::closeEvent(QCloseEvent *e)
{
    FormClose();
    QDialog::closeEvent(e);
}

void TPrintWindow::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TPrintWindow::FormClose()
{
    if (Closed_)
        return;
    Closed_ = true;
    CheckerTimer->stop();
    UpdateHeaderTimer->stop();
    StoreSettings();
    if (MainWin && MainWin->EditorFrame)
        MainWin->EditorFrame->PrintHeaderText = HeaderSet() ? HeaderTxt->text() : QString();
}

void TPrintWindow::CheckerTimerTimer()
{
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (Busy && active && !AppWasActive)
        BringApplicationToFront();
    AppWasActive = active;
}

// ---- Settings -----------------------------------------------------------------------------

void TPrintWindow::LoadSettings()
{
    auto &s = *Settings_;
    const bool wasReady = Ready;
    Ready = false;
    ComboBox2->blockSignals(true);
    ComboBox2->setCurrentIndex(s.Print_NewUnit == 0 ? 0 : 1);
    ComboBox2->blockSignals(false);
    LastUnitIndex_ = ComboBox2->currentIndex();
    Unit = LastUnitIndex_ == 0 ? 2 : 3;
    if (s.Print_NewSize < 0 || s.Print_NewSize > 4)
        s.Print_NewSize = 0;
    QRadioButton *sizes[] = {ChkAutoSize, ChkFitToPage, ChkFitToWidth, ChkFitToHeight, ChkSpecifiedSize};
    sizes[s.Print_NewSize]->setChecked(true);
    auto thousandths = [](int v) { return PageNumberText(v / 1000.0); };
    Edit1->setText(thousandths(s.Print_NewTop));
    Edit4->setText(thousandths(s.Print_NewBottem));
    Edit2->setText(thousandths(s.Print_NewLeft));
    Edit3->setText(thousandths(s.Print_NewRight));
    ChkAspectRatio->setChecked(s.Print_AspectRatio);
    Edit5->setText(thousandths(s.Print_CustomedWidth));
    Edit6->setText(thousandths(s.Print_CustomedHeight));
    Edit7->setText(thousandths(s.Print_GammaCorrection));
    (s.Print_CurrentPageOnly ? ChkCurrentPage : ChkAllPages)->setChecked(true);
    ChkUserName->setChecked(s.Print_UserName);
    ChkPageNumber->setChecked(s.Print_PageNumber);
    ChkPageDate->setChecked(s.Print_PageDate);
    ChkPageTime->setChecked(s.Print_PageTime);
    (s.Print_HeaderAlign == 1 ? CenterAlign : s.Print_HeaderAlign == 2 ? RightAlign : LeftAlign)->setChecked(true);
    BoldButton->setChecked(s.Print_HeaderBold);
    Ready = wasReady;
}

void TPrintWindow::StoreSettings()
{
    auto &s = *Settings_;
    s.Print_Orientation = RadPortrait->isChecked() ? 0 : 1;
    s.Print_Position = GridButtonDown();
    s.Print_NewUnit = ComboBox2->currentIndex();
    s.Print_NewSize = SizeModeChecked();
    auto store = [](const QLineEdit *e, double def) { return Round(ReadPageNumber(e->text(), def) * 1000); };
    s.Print_NewTop = store(Edit1, 0);
    s.Print_NewBottem = store(Edit4, 0);
    s.Print_NewLeft = store(Edit2, 0);
    s.Print_NewRight = store(Edit3, 0);
    s.Print_AspectRatio = ChkAspectRatio->isChecked();
    s.Print_CustomedWidth = store(Edit5, 1);
    s.Print_CustomedHeight = store(Edit6, 1);
    s.Print_GammaCorrection = store(Edit7, 1);
    s.Print_CurrentPageOnly = ChkCurrentPage->isChecked();
    s.Print_UserName = ChkUserName->isChecked();
    s.Print_PageNumber = ChkPageNumber->isChecked();
    s.Print_PageDate = ChkPageDate->isChecked();
    s.Print_PageTime = ChkPageTime->isChecked();
    s.Print_HeaderAlign = CenterAlign->isChecked() ? 1 : RightAlign->isChecked() ? 2 : 0;
    s.Print_HeaderBold = BoldButton->isChecked();
}

int TPrintWindow::ComboBox2Index() const { return ComboBox2->currentIndex(); }

int TPrintWindow::GridButtonDown() const
{
    const int id = GridGroup->checkedId();
    return id >= 1 && id <= 9 ? id : 5;
}

int TPrintWindow::SizeModeChecked() const
{
    if (ChkFitToPage->isChecked())
        return psFitToPage;
    if (ChkFitToWidth->isChecked())
        return psFitToWidth;
    if (ChkFitToHeight->isChecked())
        return psFitToHeight;
    if (ChkSpecifiedSize->isChecked())
        return psSpecifiedSize;
    return psAutoSize;
}

void TPrintWindow::SetUnitLabels()
{
    const bool inch = ComboBox2->currentIndex() == 0;
    MarginGroup->setTitle(inch ? QStringLiteral(" 页边距 (英寸)") : QStringLiteral(" 页边距 (厘米)"));
    Label7->setText(inch ? QStringLiteral("英寸") : QStringLiteral("cm"));
    Label8->setText(Label7->text());
}

void TPrintWindow::EnableSizeEdits()
{
    const bool on = ChkSpecifiedSize->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{Edit5, Edit6, UpDown5, UpDown6, Label5, Label6, Label7,
                                                       Label8, ChkAspectRatio})
        w->setEnabled(on);
}

void TPrintWindow::ComboBox2Change()
{
    const bool wasReady = Ready;
    Ready = false;
    const int index = ComboBox2->currentIndex();
    if (index != LastUnitIndex_) {
        const double k = index == 0 ? 1 / 2.54 : 2.54;
        for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
            e->setText(PageNumberText(ReadPageNumber(e->text(), 0) * k));
        LastUnitIndex_ = index;
        Unit = index == 0 ? 2 : 3;
    }
    SetUnitLabels();
    Ready = wasReady;
    if (Ready)
        printpreview();
}

// ---- Values -------------------------------------------------------------------------------

TPrintSetup TPrintWindow::ReadSetup(bool preview) const
{
    TPrintSetup s;
    const double k = UnitFactor();
    s.Margins.Top = ReadPageNumber(Edit1->text(), 0) * k;
    s.Margins.Left = ReadPageNumber(Edit2->text(), 0) * k;
    s.Margins.Right = ReadPageNumber(Edit3->text(), 0) * k;
    s.Margins.Bottom = ReadPageNumber(Edit4->text(), 0) * k;
    s.SpecWidth = ReadPageNumber(Edit5->text(), 1) * k;
    s.SpecHeight = ReadPageNumber(Edit6->text(), 1) * k;
    s.Gamma = ReadPageNumber(Edit7->text(), 1);
    if (preview && s.Gamma == 0)
        s.Gamma = 0.0001;
    s.SizeMode = SizeModeChecked();
    s.KeepAspect = ChkAspectRatio->isChecked();
    s.GridButton = GridButtonDown();
    return s;
}

void TPrintWindow::StepValue(int which, int dir)
{
    QLineEdit *edits[] = {nullptr, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8};
    if (which < 1 || which > 8)
        return;
    QLineEdit *e = edits[which];
    if (which <= 6) {
        const double v = std::max(0.0, ReadPageNumber(e->text(), 0) + 0.01 * dir);
        e->setText(PageNumberText(v));
    } else if (which == 7) {
        const double v = std::max(0.0, ReadPageNumber(e->text(), 1) + 0.05 * dir);
        e->setText(PageNumberText(v));
    } else {
        bool ok = false;
        int v = e->text().trimmed().toInt(&ok);
        if (!ok)
            v = 1;
        e->setText(QString::number(std::max(1, v + dir)));
    }
}

bool TPrintWindow::EditHasFocus(bool withHeader) const
{
    for (const QWidget *w : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit8})
        if (w->hasFocus())
            return true;
    return withHeader && HeaderTxt->hasFocus();
}

// ---- Layout pass ----------------------------------------------------------------------------

void TPrintWindow::printpreview()
{
    if (!Ready)
        return;
    try {
        EnableSizeEdits();
        if (QPrinter *p = CurrentPrinter()) {
            const auto want = RadPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
            if (p->pageLayout().orientation() != want)
                SelectPrinterByIndex(Printer_List->currentIndex());
        }
        const TPrintSetup setup = ReadSetup(true);
        const TPrinterPage page = PrinterPage();
        const TPxBitmap &img = TempPic->Bitmap();
        if (TempPic->DpiX() <= 1)
            TempPic->SetDpiX(96);
        if (TempPic->DpiY() <= 1)
            TempPic->SetDpiY(96);
        const TPrintGeometry g =
            ComputePrintGeometry(img.Width(), img.Height(), TempPic->DpiX(), TempPic->DpiY(), page, setup.Margins);
        const TPrintDecision d = DecidePrintLayout(img.Width(), img.Height(), g, setup, TallestMonitorHeight());
        if (!d.Ok) {
            Layout = d;
            return; // the preview stays as it was
        }
        Layout = d;
        if (d.Split)
            UpdatePageList(d);
        else
            ArrangePageList(0);
        const int pageNo = d.PageCount > 1 ? std::clamp(PageList->value() + 1, 1, d.PageCount) : 1;
        const TPxBitmap *draw = &img;
        if (d.Split) {
            TempPicDiv->SetBitmap(ExtractPageTile(img, d, pageNo));
            TempPicDiv->SetDpiX(g.DpiX);
            TempPicDiv->SetDpiY(g.DpiY);
            draw = &TempPicDiv->Bitmap();
        }
        TPrintPlacement pl;
        pl.Margins = setup.Margins;
        pl.VertPos = d.VertPos;
        pl.HorzPos = d.HorzPos;
        pl.SizeCode = d.Split ? scFitToArea : d.SizeCode;
        pl.SpecWidth = d.SpecWidth;
        pl.SpecHeight = d.SpecHeight;
        pl.Gamma = setup.Gamma;
        const QPoint centre = mapToGlobal(rect().center());
        pl.Filter = ChoosePrintFilter(MonitorPixelsAt(centre.x(), centre.y()), *draw);
        double scale = 0;
        QImage prev = DrawPrintPreview(PicView1->ClientWidth(), PicView1->ClientHeight(), page, *draw, g.DpiX, g.DpiY,
                                       pl, &scale);
        if (d.PageCount > 1) {
            PageSN->setText(QStringLiteral("页码：%1  / %2").arg(pageNo).arg(d.PageCount));
            PageSN->show();
            BntPrev->show();
            BntNext->show();
            ChkAllPages->setEnabled(true);
            ChkCurrentPage->setEnabled(true);
        } else {
            PageSN->setText(QStringLiteral("页码：1 / 1"));
            PageSN->hide();
            BntPrev->hide();
            BntNext->hide();
            ChkAllPages->setEnabled(false);
            ChkCurrentPage->setEnabled(false);
        }
        if (prev.isNull())
            return;
        DrawMockText(prev, scale, setup.Margins, pageNo);
        PicView1->SetBitmap(PxFromQImage(prev));
        PicView1->Update();
    } catch (...) {
        // A pass that fails leaves the preview as it was.
    }
}

void TPrintWindow::DrawMockText(QImage &img, double scale, const TPrintMargins &m, int page)
{
    QPrinter *pr = CurrentPrinter();
    const int ppi = pr ? int(std::trunc(scale * pr->resolution())) : 0;
    const QFont font = MockFont();
    QFont boldFont = font;
    boldFont.setWeight(QFont::Bold);
    QPainter p(&img);
    const QFontMetrics fm(font, &img);
    const int bw = img.width(), bh = img.height();
    const double f = std::nearbyint(std::min(m.Bottom + 1, 2.0) * 10) / 10;
    const int footerTop = bh - Round(fm.height() * f);
    if (ChkPageNumber->isChecked()) {
        const QString t = MockText(Layout.PageCount > 1 ? QStringLiteral("%1 / %2").arg(page).arg(Layout.PageCount)
                                                       : QStringLiteral("1 / 1"),
                                   false);
        DrawTextAt(p, font, (bw - fm.horizontalAdvance(t)) / 2, footerTop, t);
    }
    if (ChkPageDate->isChecked() || ChkPageTime->isChecked()) {
        const QString t = MockText(StampText(Stamp, ChkPageDate->isChecked(), ChkPageTime->isChecked()), false);
        DrawTextAt(p, font, bw - fm.horizontalAdvance(t) - int(std::trunc(m.Right * ppi)), footerTop, t);
    }
    if (ChkUserName->isChecked()) {
        const QString t = MockText(UserName, false);
        DrawTextAt(p, font, int(std::trunc(m.Left * ppi)), footerTop, t);
    }
    if (HeaderSet()) {
        const bool bold = BoldButton->isChecked();
        const QFont &hf = bold ? boldFont : font;
        const QFontMetrics hm(hf, &img);
        const QString t = MockText(HeaderTxt->text(), bold);
        const int w = hm.horizontalAdvance(t);
        int x = int(std::trunc(m.Left * ppi));
        if (CenterAlign->isChecked())
            x = (bw - w) / 2;
        else if (RightAlign->isChecked())
            x = bw - w - int(std::trunc(m.Right * ppi));
        DrawTextAt(p, hf, x, 2, t);
    }
}

// ---- Page list ------------------------------------------------------------------------------

void TPrintWindow::UpdatePageList(const TPrintDecision &d)
{
    if (d.PageCount >= 2) {
        if (PageList->maximum() != d.PageCount - 1) {
            ++PageListTag_;
            PageList->setMaximum(d.PageCount - 1);
            --PageListTag_;
        }
        ArrangePageList(d.Vertical ? 1 : 2);
    } else {
        ArrangePageList(0);
    }
}

void TPrintWindow::ArrangePageList(int how)
{
    if (GroupTag_ == how)
        return;
    GroupTag_ = how;
    PageList->hide();
    if (how == 1) {
        PageList->setOrientation(Qt::Vertical);
        GroupBox8->setGeometry(GroupPos_.x(), GroupPos_.y(), GroupSize_.width() - (kBarWidth + 2),
                               GroupSize_.height());
        PageList->setGeometry(GroupBox8->x() + GroupBox8->width() + 1, GroupBox8->y() + 6, kBarWidth,
                              GroupSize_.height() - 7);
    } else if (how == 2) {
        PageList->setOrientation(Qt::Horizontal);
        GroupBox8->setGeometry(GroupPos_.x(), GroupPos_.y(), GroupSize_.width(),
                               GroupSize_.height() - (kBarWidth + 2));
        PageList->setGeometry(GroupBox8->x() + 1, GroupBox8->y() + GroupBox8->height() + 1,
                              GroupSize_.width() - 2, kBarWidth);
    } else {
        GroupBox8->setGeometry(QRect(GroupPos_, GroupSize_));
    }
    LayoutPreviewGroup();
    if (how != 0)
        PageList->show();
}

void TPrintWindow::GoToPage(int how)
{
    if (Layout.PageCount <= 1)
        return;
    switch (how) {
    case 0:
        PageList->setValue(0);
        break;
    case 1:
        PageList->setValue(PageList->value() - 1);
        break;
    case 2:
        PageList->setValue(PageList->value() + 1);
        break;
    default:
        PageList->setValue(PageList->maximum());
        break;
    }
}

void TPrintWindow::PageListChange()
{
    if (PageListTag_ > 0)
        return;
    printpreview();
}

// ---- Keys and mouse -------------------------------------------------------------------------

void TPrintWindow::keyPressEvent(QKeyEvent *e)
{
    if (!EditHasFocus(false)) {
        if (const int step = PageStepOfKey(e->key()); step >= 0) {
            GoToPage(step);
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool TPrintWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (watched == HeaderTxt) {
            if (k->modifiers() == Qt::ControlModifier && k->key() == Qt::Key_A) {
                HeaderTxt->selectAll();
                DiscardPendingKeys();
                return true;
            }
            if (k->modifiers() == Qt::ControlModifier && k->key() == Qt::Key_D) {
                HeaderTxt->del();
                DiscardPendingKeys();
                return true;
            }
        }
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            const int dir = k->key() == Qt::Key_Up ? 1 : -1;
            const QObject *stepped[] = {nullptr, Edit1, Edit2, Edit3, Edit4, nullptr, nullptr, Edit7, Edit8};
            for (int i = 1; i <= 8; ++i)
                if (stepped[i] && watched == stepped[i]) {
                    StepValue(i, dir);
                    return true;
                }
        }
    } else if (e->type() == QEvent::FocusIn && watched == HeaderTxt) {
        HeaderTxtEnter();
    } else if (e->type() == QEvent::FocusOut && watched == HeaderTxt) {
        HeaderTxtExit();
    } else if (e->type() == QEvent::MouseMove && watched == PicView1) {
        if (isActiveWindow() && !EditHasFocus(true))
            SafeSetFocus(PicView1);
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Header -----------------------------------------------------------------------------------

bool TPrintWindow::HeaderSet() const
{
    const QString t = HeaderTxt->text().trimmed();
    return !t.isEmpty() && t != kNoHeader.trimmed();
}

void TPrintWindow::ShowHeaderPlaceholder()
{
    const bool wasReady = Ready;
    Ready = false;
    HeaderTxt->setText(kNoHeader);
    HeaderTxt->setStyleSheet(QStringLiteral("color: palette(mid);"));
    HeaderBar->setEnabled(false);
    Ready = wasReady;
}

void TPrintWindow::HeaderTxtEnter()
{
    if (!HeaderSet()) {
        const bool wasReady = Ready;
        Ready = false;
        HeaderTxt->clear();
        Ready = wasReady;
    }
    HeaderTxt->setStyleSheet(QString());
    HeaderBar->setEnabled(true);
}

void TPrintWindow::HeaderTxtExit()
{
    if (!HeaderSet())
        ShowHeaderPlaceholder();
}

void TPrintWindow::HeaderTxtChange()
{
    if (Ready)
        UpdateHeaderTimer->start(500);
}

void TPrintWindow::UpdateHeaderTimerTimer()
{
    UpdateHeaderTimer->stop();
    printpreview();
}

void TPrintWindow::AlignButtonClick(QAbstractButton *)
{
    if (Ready)
        printpreview();
}

void TPrintWindow::BoldButtonClick()
{
    if (Ready)
        printpreview();
}

// ---- Reset --------------------------------------------------------------------------------------

void TPrintWindow::BntResetClick()
{
    Ready = false;
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setText(QStringLiteral("0.30"));
    Edit5->setText(QStringLiteral("6.00"));
    Edit6->setText(QStringLiteral("4.00"));
    Edit7->setText(QStringLiteral("1.00"));
    Edit8->setText(QStringLiteral("1"));
    ComboBox2->blockSignals(true);
    ComboBox2->setCurrentIndex(0);
    ComboBox2->blockSignals(false);
    LastUnitIndex_ = 0;
    Unit = 2;
    SetUnitLabels();
    SpeedButton[5]->setChecked(true);
    ChkAutoSize->setChecked(true);
    RadLandscape->setChecked(true);
    ChkAllPages->setChecked(true);
    Ready = true;
    printpreview();
    SafeSetFocus(PicView1);
}

// ---- Printing ------------------------------------------------------------------------------------

int TPrintWindow::Message(const QString &text, QMessageBox::Icon icon)
{
    if (MessageHook)
        return MessageHook(this, text, icon);
    return ShowMessageBox(text, icon, QMessageBox::Ok);
}

void TPrintWindow::BntPrintClick()
{
    Busy = true;
    PrintPages();
    Busy = false;
}

void TPrintWindow::DrawHeaderFooter(QPainter &p, const QRect &box, int resX, const TPrintMargins &m, int page)
{
    p.save();
    p.setClipRect(box);
    p.setPen(Qt::black);
    if (HeaderSet()) {
        QFont font(QStringLiteral("Tahoma"), 10);
        font.setStyleHint(QFont::SansSerif);
        font.setBold(BoldButton->isChecked());
        p.setFont(font);
        const QFontMetrics fm(font, p.device());
        const QString t = HeaderTxt->text();
        const int w = fm.horizontalAdvance(t);
        const double g = std::nearbyint(std::min(m.Top, 1.0) * 10) / 10;
        const int top = box.top() + Round(fm.height() * g);
        int x = int(std::trunc(resX * m.Left)) + box.left();
        if (CenterAlign->isChecked())
            x = (box.right() + 1 - w) / 2;
        else if (RightAlign->isChecked())
            x = box.right() + 1 - w - int(std::trunc(resX * m.Right));
        p.drawText(x, top + fm.ascent(), t);
    }
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setStyleHint(QFont::SansSerif);
    p.setFont(font);
    const QFontMetrics fm(font, p.device());
    const double f = std::nearbyint(std::min(m.Bottom + 1, 2.0) * 10) / 10;
    const int top = box.bottom() + 1 - Round(fm.height() * f);
    const int right = box.right() + 1;
    auto put = [&](int x, const QString &t) { p.drawText(x, top + fm.ascent(), t); };
    if (ChkPageNumber->isChecked()) {
        const QString t = Layout.PageCount > 1 ? QStringLiteral("%1 / %2").arg(page).arg(Layout.PageCount)
                                               : QStringLiteral("1 / 1");
        put((right - fm.horizontalAdvance(t)) / 2, t);
    }
    if (ChkPageDate->isChecked() || ChkPageTime->isChecked()) {
        const QString t = StampText(Stamp, ChkPageDate->isChecked(), ChkPageTime->isChecked());
        put(right - fm.horizontalAdvance(t) - int(std::trunc(resX * m.Right)), t);
    }
    if (ChkUserName->isChecked())
        put(int(std::trunc(resX * m.Left)) + box.left(), UserName);
    p.restore();
}

void TPrintWindow::PrintPages()
{
    bool number = false;
    const int copies = Edit8->text().trimmed().toInt(&number);
    if (!number || copies < 1) {
        Message(kInvalidCopies, QMessageBox::Information);
        SafeSetFocus(Edit8);
        return;
    }
    BntPrint->setEnabled(false);
    BntReset->setEnabled(false);
    ButtonCancel->setEnabled(false);
    const bool currentOnly = ChkCurrentPage->isChecked() && Layout.PageCount > 1;
    PBar->setValue(0);
    PBar->setMaximum(ChkCurrentPage->isChecked() ? copies : std::max(1, Layout.PageCount) * copies);
    PBar->show();
    Label11->show();
    PBar->repaint();
    Label11->repaint();

    QString error;
    bool ok = false;
    QPainter painter;
    QPrinter *printer = CurrentPrinter();
    try {
        if (!printer)
            throw QStringLiteral("没有选择打印机。");
        // Everything that can fail is done before the job begins: a job once begun reaches
        // the queue with what it holds (Qt's CUPS printing cannot take a job back).
        const TPrintSetup setup = ReadSetup(false);
        const TPrinterPage page = PrinterPage();
        const TPxBitmap &img = TempPic->Bitmap();
        const TPrintGeometry g =
            ComputePrintGeometry(img.Width(), img.Height(), TempPic->DpiX(), TempPic->DpiY(), page, setup.Margins);
        const TPrintDecision d = DecidePrintLayout(img.Width(), img.Height(), g, setup, TallestMonitorHeight());
        if (!d.Ok)
            throw d.Error;
        const int shownPage = std::clamp(PageList->value() + 1, 1, std::max(1, Layout.PageCount));
        const QPoint centre = mapToGlobal(rect().center());
        const long long monitorPixels = MonitorPixelsAt(centre.x(), centre.y());
        TPrintPlacement pl;
        pl.Margins = setup.Margins;
        pl.Gamma = setup.Gamma;
        pl.VertPos = d.VertPos;
        pl.HorzPos = d.HorzPos;
        pl.SpecWidth = d.SpecWidth;
        pl.SpecHeight = d.SpecHeight;
        // The sheets of one copy: page number and the picture made ready for it. Every copy
        // prints the same sheets.
        std::vector<std::pair<int, TPreparedPrint>> sheets;
        auto prepare = [&](int number, const TPxBitmap &pixels, int sizeCode) {
            pl.SizeCode = sizeCode;
            pl.Filter = ChoosePrintFilter(monitorPixels, pixels);
            TPreparedPrint ready =
                PreparePrintImage(page.Width, page.Height, page.DpiX, page.DpiY, pixels, g.DpiX, g.DpiY, pl);
            if (ready.Rect.isEmpty())
                throw QStringLiteral("页面上没有可打印的区域。");
            sheets.emplace_back(number, std::move(ready));
        };
        if (!d.Split) {
            prepare(1, img, d.SizeCode);
        } else {
            for (int i = 1; i <= d.PageCount; ++i)
                if (!currentOnly || i == shownPage)
                    prepare(i, ExtractPageTile(img, d, i), scFitToArea);
        }

        printer->setDocName(kJobTitle);
        // Copies are made here, one sheet at a time; the queue must not multiply them again.
        printer->setCopyCount(1);
        printer->setFullPage(false);
        if (!painter.begin(printer))
            throw QStringLiteral("无法开始打印作业（%1）。")
                .arg(printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName());
        const QRect box(0, 0, page.Width, page.Height);
        bool firstSheet = true;
        for (int copy = 1; copy <= copies; ++copy) {
            for (const auto &[number, ready] : sheets) {
                if (!firstSheet && !printer->newPage())
                    throw QStringLiteral("无法开始新的一页。");
                firstSheet = false;
                DrawPreparedPrint(painter, ready);
                DrawHeaderFooter(painter, box, page.DpiX, setup.Margins, number);
                PBar->setValue(std::min(PBar->value() + 1, PBar->maximum()));
            }
        }
        if (!painter.end())
            throw QStringLiteral("打印作业无法结束。");
        // Gives the spooler a moment with the finished job.
        QEventLoop wait;
        QTimer::singleShot(200, &wait, &QEventLoop::quit);
        wait.exec();
        ok = true;
    } catch (const QString &why) {
        error = why;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("未知错误。");
    }
    if (painter.isActive()) {
        // A job that failed half-way is taken back where the printer can do that.
        printer->abort();
        painter.end();
    }
    if (ok) {
        Printed = true;
        accept();
        return;
    }
    Message(kPrintFailed + QStringLiteral("\r\r") + error, QMessageBox::Critical);
    BntPrint->setEnabled(true);
    BntReset->setEnabled(true);
    ButtonCancel->setEnabled(true);
    PBar->hide();
    Label11->hide();
}
