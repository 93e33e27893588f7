#include "shell/SettingsWin.h"

#include "editor/ImgFrame.h"
#include "formats/IOParams.h"
#include "formats/dialogs/PDFOptionsWin.h"
#include "editor/MainWin.h"
#include "platform/net/FtpClient.h"
#include "view/PicView.h"
#include "shell/AddRemovePrograms.h"
#include "shell/DialogPlacement.h"
#include "shell/FileTemplateWin.h"
#include "shell/ForegroundKeeper.h"
#include "shell/HotKeyText.h"
#include "shell/HotkeyWin.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/MyBrowseForFolder.h"
#include "shell/MySpinEdit.h"
#include "shell/PanelGlyphs.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <thread>

std::function<QString(QWidget *, const QString &)> TSettingsWin::BrowseFolderHook;
std::function<QString(QWidget *, const QString &, const QString &)> TSettingsWin::ChooseProgramHook;
std::function<bool(QWidget *, int, int &, int &)> TSettingsWin::HotKeyEntryHook;
std::function<bool(QWidget *, TColor &)> TSettingsWin::ColorHook;
std::function<bool(QWidget *, TIOParams &)> TSettingsWin::PdfSetupHook;
long TSettingsWin::FtpConnectTimeout = 20;
long TSettingsWin::FtpReplyTimeout = 30;

namespace {

const char *const kSlotLabels[kHotKeySlotCount + 1] = {
    "",           "活动窗口：",   "窗口 / 对象：", "矩形区域：", "手绘区域：", "整个屏幕：",
    "滚动窗口：", "屏幕放大镜：", "屏幕取色器：", "屏幕标尺：", "固定区域：", "重复上次捕捉：",
};

QComboBox *List(QWidget *parent, const char *name, const QStringList &items, bool editable = false)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QCheckBox *Check(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLineEdit *Edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QToolButton *Dots(QWidget *parent, const char *name, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    return b;
}

QLabel *Help(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QStringList Numbers(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

// The list's index, or the nearest one it has.
void SetIndex(QComboBox *c, int index)
{
    c->setCurrentIndex(std::clamp(index, 0, c->count() - 1));
}

} // namespace

TSettingsWin::TSettingsWin(TMainPanel &panel, QWidget *parent) : QDialog(parent), Panel_(panel)
{
    setObjectName(QStringLiteral("SettingsWin"));
    setWindowTitle(QStringLiteral("设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *root = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1);
    BuildFormatBlock();
    BuildCapturePage();
    BuildHotKeyPage();
    BuildFilenamePage();
    BuildAutoSavePage();
    BuildFtpPage();
    BuildEditorPage();
    BuildOtherPage();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntOK->setAutoDefault(false);
    BntCancel->setAutoDefault(false);
    buttons->addWidget(BntOK);
    buttons->addWidget(BntCancel);
    root->addLayout(buttons);
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { PageControlChange(page); });

    CheckerTimer = new QTimer(this);
    CheckerTimer->setInterval(500);
    connect(CheckerTimer, &QTimer::timeout, this, [this] {
        const bool active = QApplication::applicationState() == Qt::ApplicationActive;
        if (TemplateListOpen && active && !WasActive)
            if (QWidget *w = QApplication::activeModalWidget())
                ForceForegroundWindow(w);
        WasActive = active;
    });
    SetForegroundTimer = new TForegroundKeeper(this, [this] { return ModalDialogUp; });
}

TSettingsWin::~TSettingsWin()
{
    // Gone without closing (its owner went first): the released keys are not left off.
    if (HotKeysReleased) {
        try {
            Panel_.RegisterHotKeys(false);
        } catch (...) {
        }
    }
}

// ---- Building -------------------------------------------------------------------------

void TSettingsWin::BuildFormatBlock()
{
    FormatBlock = new QWidget(this);
    FormatBlock->setObjectName(QStringLiteral("FormatBlock"));
    auto *g = new QGridLayout(FormatBlock);
    g->setContentsMargins(0, 0, 0, 0);
    Label14 = new QLabel(QStringLiteral("格式："), FormatBlock);
    OutputFormat = List(FormatBlock, "OutputFormat", {});
    Label15 = new QLabel(FormatBlock);
    Label15->setObjectName(QStringLiteral("Label15"));
    BMPQualityList = List(FormatBlock, "BMPQualityList", {QStringLiteral("256"), QStringLiteral("24 位")});
    GifQualityList = List(FormatBlock, "GifQualityList", Numbers({4, 8, 16, 32, 64, 128, 256}));
    JpegQualityList = List(FormatBlock, "JpegQualityList", Numbers({30, 40, 50, 60, 70, 80, 90, 100}), true);
    PngQualityList = List(FormatBlock, "PngQualityList", {QStringLiteral("256"), QStringLiteral("24 位")});
    TIFQualityList = List(FormatBlock, "TIFQualityList", {QStringLiteral("256"), QStringLiteral("24 位")});
    AutoGray = Check(FormatBlock, "AutoGray", QStringLiteral("灰度"));
    BntPDFSetup = new QPushButton(QStringLiteral("PDF 页面设置"), FormatBlock);
    BntPDFSetup->setObjectName(QStringLiteral("BntPDFSetup"));
    BntPDFSetup->setAutoDefault(false);
    connect(BntPDFSetup, &QPushButton::clicked, this, [this] { BntPDFSetupClick(); });
    Label44 = new QLabel(QStringLiteral("颜色取样："), FormatBlock);
    ColorSubsampling = List(FormatBlock, "ColorSubsampling",
                            {QStringLiteral("禁用（更好品质）"), QStringLiteral("中"), QStringLiteral("高（更小体积）")});
    auto *row = new QHBoxLayout;
    row->addWidget(OutputFormat);
    row->addWidget(BntPDFSetup);
    row->addWidget(Label15);
    for (QComboBox *q : {BMPQualityList, GifQualityList, JpegQualityList, PngQualityList, TIFQualityList})
        row->addWidget(q);
    row->addWidget(AutoGray);
    row->addStretch(1);
    g->addWidget(Label14, 0, 0);
    g->addLayout(row, 0, 1);
    g->addWidget(Label44, 1, 0);
    auto *sub = new QHBoxLayout;
    sub->addWidget(ColorSubsampling);
    sub->addStretch(1);
    g->addLayout(sub, 1, 1);
    connect(OutputFormat, &QComboBox::currentIndexChanged, this, [this] { OutputFormatChange(); });
}

void TSettingsWin::BuildCapturePage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    int r = 0;
    auto labelled = [&](const QString &label, QWidget *w, const QString &unit = {}) {
        g->addWidget(new QLabel(label, page), r, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(w);
        if (!unit.isEmpty())
            h->addWidget(new QLabel(unit, page));
        h->addStretch(1);
        g->addLayout(h, r++, 1);
    };
    DelayBeforeCapture = List(page, "DelayBeforeCapture", Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    labelled(QStringLiteral("捕捉前延时："), DelayBeforeCapture, QStringLiteral("秒"));
    DelayBeforeScroll = List(page, "DelayBeforeScroll",
                             Numbers({25, 50, 100, 150, 200, 250, 300, 500, 1000, 1500, 2000, 3000, 5000}));
    labelled(QStringLiteral("自动滚屏间隔："), DelayBeforeScroll, QStringLiteral("毫秒（如有丢失或重复行，需增大）"));
    CloseButtonList =
        List(page, "CloseButtonList", {QStringLiteral("立即终止程序"), QStringLiteral("最小化到系统托盘")});
    labelled(QStringLiteral("点击 [X]  按钮时："), CloseButtonList);
    DropToFullScreenViewer = List(page, "DropToFullScreenViewer",
                                  {QStringLiteral("在 Brisklane 编辑器中打开"), QStringLiteral("全屏查看")});
    labelled(QStringLiteral("拖放文件到捕捉面板时："), DropToFullScreenViewer);

    auto *more = new QGroupBox(QStringLiteral("捕捉面板上显示更多按钮："), page);
    auto *mg = new QGridLayout(more);
    struct {
        QCheckBox **Box;
        const char *Name;
        QString Hint;
        TPanelGlyph Glyph;
    } extra[6] = {
        {&ChkIncludeFileOpen, "ChkIncludeFileOpen", QStringLiteral("编辑器中打开文件"), TPanelGlyph::OpenFile},
        {&ChkIncludeMagnifier, "ChkIncludeMagnifier", QStringLiteral("屏幕放大镜"), TPanelGlyph::Magnifier},
        {&ChkIncludePicker, "ChkIncludePicker", QStringLiteral("屏幕取色器"), TPanelGlyph::Picker},
        {&ChkIncludeRuler, "ChkIncludeRuler", QStringLiteral("屏幕标尺"), TPanelGlyph::Ruler},
        {&ChkIncludeRecorder, "ChkIncludeRecorder", QStringLiteral("屏幕录像机"), TPanelGlyph::Recorder},
        {&ChkIncludeFixed, "ChkIncludeFixed", QStringLiteral("捕捉固定区域"), TPanelGlyph::Fixed},
    };
    // The hint is the caption of the panel's command the box adds a button for.
    const QAction *commands[6] = {Panel_.OpenFileMenu, Panel_.MagnifierMenu, Panel_.PickColorMenu,
                                  Panel_.RulerMenu, Panel_.ScreenRecorderMenu, nullptr};
    for (int i = 0; i < 6; ++i)
        if (commands[i])
            extra[i].Hint = commands[i]->text();
    for (int i = 0; i < 6; ++i) {
        *extra[i].Box = Check(more, extra[i].Name, QString());
        (*extra[i].Box)->setToolTip(extra[i].Hint);
        Image[i] = new QLabel(more);
        Image[i]->setObjectName(QStringLiteral("Image%1").arg(i));
        Image[i]->setPixmap(PanelGlyphPixmap(extra[i].Glyph));
        Image[i]->setToolTip(extra[i].Hint);
        Image[i]->installEventFilter(this);
        mg->addWidget(*extra[i].Box, 0, 2 * i);
        mg->addWidget(Image[i], 0, 2 * i + 1);
    }
    mg->setColumnStretch(12, 1);
    g->addWidget(more, r++, 0, 1, 2);
    RunWhenWinStarts = Check(page, "RunWhenWinStarts", QStringLiteral("Windows 启动时运行并最小化到系统托盘"));
    g->addWidget(RunWhenWinStarts, r++, 0, 1, 2);
    ChkDisplayMouseCursor = Check(page, "ChkDisplayMouseCursor", QStringLiteral("捕捉时包含鼠标指针"));
    g->addWidget(ChkDisplayMouseCursor, r++, 0, 1, 2);
    ChkAudioNotification = Check(page, "ChkAudioNotification", QStringLiteral("声音提醒"));
    g->addWidget(ChkAudioNotification, r++, 0, 1, 2);
    DPIList = List(page, "DPIList", {QStringLiteral("和屏幕相同的 DPI"), QStringLiteral("自定义")});
    DPIValue = List(page, "DPIValue", Numbers({96, 120, 150, 200, 250, 300, 350, 400, 500, 600}), true);
    {
        g->addWidget(new QLabel(QStringLiteral("DPI ："), page), r, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(DPIList);
        h->addWidget(DPIValue);
        h->addStretch(1);
        g->addLayout(h, r++, 1);
    }
    connect(DPIList, &QComboBox::currentIndexChanged, this, [this](int i) { DPIValue->setVisible(i == 1); });
    CaptureMultiScreens =
        List(page, "CaptureMultiScreens", {QStringLiteral("捕捉活动屏幕"), QStringLiteral("捕捉所有屏幕")});
    labelled(QStringLiteral("捕捉多个显示器整个屏幕时："), CaptureMultiScreens);
    FixedSizeW = new TMySpinEdit(page);
    FixedSizeW->setObjectName(QStringLiteral("FixedSizeW"));
    FixedSizeH = new TMySpinEdit(page);
    FixedSizeH->setObjectName(QStringLiteral("FixedSizeH"));
    for (TMySpinEdit *e : {FixedSizeW, FixedSizeH}) {
        e->SetMinValue(1);
        e->SetMaxValue(10000);
        e->setFixedWidth(70);
    }
    {
        g->addWidget(new QLabel(QStringLiteral("固定区域大小："), page), r, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(FixedSizeW);
        h->addWidget(new QLabel(QStringLiteral("x"), page));
        h->addWidget(FixedSizeH);
        h->addStretch(1);
        g->addLayout(h, r++, 1);
    }
    g->setRowStretch(r, 1);
    PageControl1->addTab(page, QStringLiteral("捕捉"));
}

void TSettingsWin::BuildHotKeyPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
        g->addWidget(new QLabel(QString::fromUtf8(kSlotLabels[slot]), page), slot - 1, 0);
        auto *k = new QLabel(page);
        k->setObjectName(QStringLiteral("KeyS%1").arg(slot));
        k->setAutoFillBackground(true);
        QPalette pal = k->palette();
        pal.setColor(QPalette::Window, Qt::white);
        k->setPalette(pal);
        k->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        k->setCursor(Qt::PointingHandCursor);
        k->setMinimumWidth(220);
        k->setProperty("Tag", slot);
        k->installEventFilter(this);
        KeyS[slot] = k;
        g->addWidget(k, slot - 1, 1);
        auto *taken = new QLabel(QString::fromUtf8(kKeyTakenText), page);
        taken->setObjectName(QStringLiteral("KeyTaken%1").arg(slot));
        taken->setStyleSheet(QStringLiteral("color: red;"));
        taken->hide();
        KeyTaken[slot] = taken;
        g->addWidget(taken, slot - 1, 2);
    }
    g->setColumnStretch(3, 1);
    g->setRowStretch(kHotKeySlotCount, 1);
    PageControl1->addTab(page, QStringLiteral("快捷键"));
}

void TSettingsWin::BuildFilenamePage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("文件名称模版："), page));
    FilenameTemplate = List(page, "FilenameTemplate", {}, true);
    FilenameTemplate->setMinimumWidth(260);
    row->addWidget(FilenameTemplate, 1);
    BntTemplateList = Dots(page, "BntTemplateList", QStringLiteral("编辑模板列表"));
    row->addWidget(BntTemplateList);
    v->addLayout(row);
    auto *serial = new QHBoxLayout;
    SNLabel = new QLabel(QStringLiteral("# 起始于："), page);
    SNLabel->setObjectName(QStringLiteral("SNLabel"));
    SNEdit = Edit(page, "SNEdit");
    SNEdit->setFixedWidth(70);
    UpDown2 = new TUpDown(page);
    UpDown2->setObjectName(QStringLiteral("UpDown2"));
    UpDown2->Min = 1;
    UpDown2->Max = 30000;
    UpDown2->OnClick = [this] { SNEdit->setText(QString::number(UpDown2->Position())); };
    SNReset = new QPushButton(QStringLiteral("重置"), page);
    SNReset->setObjectName(QStringLiteral("SNReset"));
    SNReset->setToolTip(QStringLiteral("重置到 1"));
    SNReset->setAutoDefault(false);
    ChkAutoReset = Check(page, "ChkAutoReset", QStringLiteral("新的一天自动重置到 1"));
    serial->addWidget(SNLabel);
    serial->addWidget(SNEdit);
    serial->addWidget(UpDown2);
    serial->addWidget(SNReset);
    serial->addWidget(ChkAutoReset);
    serial->addStretch(1);
    v->addLayout(serial);
    TemplateHelp = new QWidget(page);
    auto *hv = new QVBoxLayout(TemplateHelp);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->addWidget(Help(TemplateHelp, QStringLiteral("提示：\n"
                                                    "#  - 一位阿拉伯序号数字\n"
                                                    "$Y -  年\n$M -  月\n$D -  日\n$H -  时\n$N -  分\n$S -  秒\n"
                                                    "%COMPUTERNAME% - 计算机名\n%USERNAME% - 用户名")));
    hv->addWidget(Help(TemplateHelp, QStringLiteral("例一：\n若使用 $Y-$M-$D$H$N$S 模板，JPEG 文件将命名为 "
                                                    "2007-12-31190326.jpg 的形式")));
    hv->addWidget(Help(TemplateHelp, QStringLiteral("例二：\n若使用 ScreenShot##### 模板，第 32 次捕捉的 JPEG "
                                                    "格式图像将命名为 ScreenShot00032.jpg 的形式")));
    v->addWidget(TemplateHelp);
    v->addStretch(1);
    connect(FilenameTemplate, &QComboBox::editTextChanged, this, [this] { FilenameTemplateChange(); });
    connect(SNEdit, &QLineEdit::textChanged, this, [this] { FilenameTemplateChange(); });
    connect(SNReset, &QPushButton::clicked, this, [this] { SNEdit->setText(QStringLiteral("1")); });
    connect(BntTemplateList, &QToolButton::clicked, this, [this] { BntTemplateListClick(); });
    PageControl1->addTab(page, QStringLiteral("文件名"));
}

void TSettingsWin::BuildAutoSavePage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输出文件夹："), page));
    OutputFolder = Edit(page, "OutputFolder");
    row->addWidget(OutputFolder, 1);
    BntOutputFolder = Dots(page, "BntOutputFolder", QStringLiteral("选择输出文件夹"));
    row->addWidget(BntOutputFolder);
    v->addLayout(row);
    FormatHost3_ = new QVBoxLayout;
    v->addLayout(FormatHost3_);
    AutoDisplayMessage = Check(page, "AutoDisplayMessage", QStringLiteral("文件保存成功后显示提示信息"));
    AutoToClipboard = Check(page, "AutoToClipboard", QStringLiteral("复制到剪贴板"));
    AutoOutputOpen = Check(page, "AutoOutputOpen", QStringLiteral("打开输出文件夹"));
    AutoToExE = Check(page, "AutoToExE", QStringLiteral("在外部程序中打开"));
    for (QCheckBox *c : {AutoDisplayMessage, AutoToClipboard, AutoOutputOpen, AutoToExE})
        v->addWidget(c);
    auto *exe = new QHBoxLayout;
    AutoExeFile = Edit(page, "AutoExeFile");
    BntAutoExeFile = Dots(page, "BntAutoExeFile", QStringLiteral("选择外部程序"));
    exe->addSpacing(20);
    exe->addWidget(AutoExeFile, 1);
    exe->addWidget(BntAutoExeFile);
    v->addLayout(exe);
    v->addWidget(Help(page, QStringLiteral("提示：\n对于高级用户，输出文件夹可使用如下环境变量：\n"
                                           "%MYDOCUMENTS% - 我的文档\n%MYDESKTOP% - 桌面\n"
                                           "%COMPUTERNAME% - 计算机名\n%USERNAME% - 用户名")));
    v->addStretch(1);
    connect(BntOutputFolder, &QToolButton::clicked, this, [this] { BntOutputFolderClick(); });
    connect(BntAutoExeFile, &QToolButton::clicked, this, [this] { BntAutoExeFileClick(); });
    connect(AutoToExE, &QCheckBox::toggled, this, [this] { ShowExeRow(); });
    PageControl1->addTab(page, QStringLiteral("自动保存"));
}

void TSettingsWin::BuildFtpPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    int r = 0;
    auto field = [&](const QString &label, QLineEdit *e, const QString &hint = {}) {
        g->addWidget(new QLabel(label, page), r, 0);
        g->addWidget(e, r, 1);
        if (!hint.isEmpty())
            g->addWidget(new QLabel(hint, page), r, 2);
        ++r;
    };
    FTPServer = Edit(page, "FTPServer");
    field(QStringLiteral("FTP 服务器："), FTPServer, QStringLiteral("例如：ftp.example.com"));
    FTPPort = Edit(page, "FTPPort");
    FTPPort->setText(QStringLiteral("21"));
    field(QStringLiteral("端口："), FTPPort);
    FTPFolder = Edit(page, "FTPFolder");
    field(QStringLiteral("远程文件夹："), FTPFolder, QStringLiteral("例如： / 或 /子文件夹"));
    FTPUser = Edit(page, "FTPUser");
    field(QStringLiteral("用户名："), FTPUser);
    FTPPW = Edit(page, "FTPPW");
    FTPPW->setEchoMode(QLineEdit::Password);
    field(QStringLiteral("密码："), FTPPW);
    FTPPassive = Check(page, "FTPPassive", QStringLiteral("使用被动模式"));
    g->addWidget(FTPPassive, r++, 1);
    TestFTP = new QPushButton(QStringLiteral("测试连接"), page);
    TestFTP->setObjectName(QStringLiteral("TestFTP"));
    TestFTP->setAutoDefault(false);
    FTPMessage = new QLabel(page);
    FTPMessage->setObjectName(QStringLiteral("FTPMessage"));
    g->addWidget(TestFTP, r, 1, Qt::AlignLeft);
    g->addWidget(FTPMessage, r++, 2);
    FTPSaveCopy = Check(page, "FTPSaveCopy", QStringLiteral("保存本地副本（输出文件夹在 \"自动保存\" 标签设置）"));
    g->addWidget(FTPSaveCopy, r++, 0, 1, 3);
    FTPCopyURL = Check(page, "FTPCopyURL", QStringLiteral("复制网址到剪贴板"));
    g->addWidget(FTPCopyURL, r++, 0, 1, 3);
    FTPOpenURL = Check(page, "FTPOpenURL", QStringLiteral("在浏览器中打开网址"));
    g->addWidget(FTPOpenURL, r++, 0, 1, 3);
    FTPURLRow = new QWidget(page);
    auto *u = new QHBoxLayout(FTPURLRow);
    u->setContentsMargins(0, 0, 0, 0);
    u->addWidget(new QLabel(QStringLiteral("网址："), FTPURLRow));
    FTPURL = Edit(FTPURLRow, "FTPURL");
    u->addWidget(FTPURL, 1);
    u->addWidget(new QLabel(QStringLiteral("+ 文件名"), FTPURLRow));
    g->addWidget(FTPURLRow, r++, 0, 1, 3);
    FormatHost4_ = new QVBoxLayout;
    g->addLayout(FormatHost4_, r++, 0, 1, 3);
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    connect(FTPServer, &QLineEdit::textEdited, this, [this] { FTPServerChange(); });
    connect(FTPFolder, &QLineEdit::textEdited, this, [this] { FTPServerChange(); });
    connect(TestFTP, &QPushButton::clicked, this, [this] { TestFTPClick(); });
    connect(FTPSaveCopy, &QCheckBox::clicked, this, [this] { FTPSaveCopyClick(); });
    connect(FTPCopyURL, &QCheckBox::toggled, this, [this] { ShowUrlRow(); });
    connect(FTPOpenURL, &QCheckBox::toggled, this, [this] { ShowUrlRow(); });
    PageControl1->addTab(page, QStringLiteral("FTP"));
}

void TSettingsWin::BuildEditorPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *bg = new QHBoxLayout;
    bg->addWidget(new QLabel(QStringLiteral("背景颜色："), page));
    EditorBackgroundColor = new QPushButton(page);
    EditorBackgroundColor->setObjectName(QStringLiteral("EditorBackgroundColor"));
    EditorBackgroundColor->setToolTip(QStringLiteral("背景颜色"));
    EditorBackgroundColor->setFixedSize(60, 22);
    EditorBackgroundColor->setAutoDefault(false);
    bg->addWidget(EditorBackgroundColor);
    ChkChessBoard = Check(page, "ChkChessBoard", QStringLiteral("棋盘背景"));
    bg->addWidget(ChkChessBoard);
    bg->addStretch(1);
    v->addLayout(bg);
    auto *wheel = new QHBoxLayout;
    wheel->addWidget(new QLabel(QStringLiteral("鼠标滚轮："), page));
    RadZoom = new QRadioButton(QStringLiteral("放大 / 缩小"), page);
    RadZoom->setObjectName(QStringLiteral("RadZoom"));
    RadScroll = new QRadioButton(QStringLiteral("向上 / 向下滚动"), page);
    RadScroll->setObjectName(QStringLiteral("RadScroll"));
    wheel->addWidget(RadZoom);
    wheel->addWidget(RadScroll);
    wheel->addStretch(1);
    v->addLayout(wheel);
    AutoCloseEditor = Check(page, "AutoCloseEditor", QStringLiteral("文件保存后关闭编辑器"));
    RemindSave = Check(page, "RemindSave", QStringLiteral("关闭前询问是否保存更改"));
    ShowCaptureButtons = Check(page, "ShowCaptureButtons", QStringLiteral("在编辑器中显示捕捉按钮"));
    ShowFullPath = Check(page, "ShowFullPath", QStringLiteral("在标题栏中显示被打开文件的完整路径"));
    KeepRecentFiles = Check(page, "KeepRecentFiles", QStringLiteral("保存近期打开文件列表"));
    ConfirmOverwrite = Check(page, "ConfirmOverwrite", QStringLiteral("覆盖文件时需确认"));
    for (QCheckBox *c : {AutoCloseEditor, RemindSave, ShowCaptureButtons, ShowFullPath, KeepRecentFiles,
                         ConfirmOverwrite})
        v->addWidget(c);
    v->addStretch(1);
    connect(EditorBackgroundColor, &QPushButton::clicked, this, [this] { EditorBackgroundColorClick(); });
    PageControl1->addTab(page, QStringLiteral("编辑器"));
}

void TSettingsWin::BuildOtherPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *mag = new QGroupBox(QStringLiteral("屏幕放大镜"), page);
    auto *mg = new QGridLayout(mag);
    MagnifierRatio = List(mag, "MagnifierRatio",
                          {QStringLiteral("1.5"), QStringLiteral("2.0"), QStringLiteral("2.5"), QStringLiteral("3.0"),
                           QStringLiteral("4.0")});
    QStringList sizes = Numbers({100, 200, 300, 400, 500, 600, 700, 800, 900});
    sizes << QStringLiteral("全屏");
    Magnifier_Size = List(mag, "Magnifier_Size", sizes);
    MagnifierShape = List(mag, "MagnifierShape",
                          {QStringLiteral("矩形"), QStringLiteral("圆角矩形"), QStringLiteral("圆形"),
                           QStringLiteral("横向穿越")});
    mg->addWidget(new QLabel(QStringLiteral("缩放："), mag), 0, 0);
    mg->addWidget(MagnifierRatio, 0, 1);
    mg->addWidget(new QLabel(QStringLiteral("大小："), mag), 0, 2);
    mg->addWidget(Magnifier_Size, 0, 3);
    mg->addWidget(new QLabel(QStringLiteral("形状："), mag), 0, 4);
    mg->addWidget(MagnifierShape, 0, 5);
    ChkSmooth = Check(mag, "ChkSmooth", QStringLiteral("平滑"));
    ChkNegative = Check(mag, "ChkNegative", QStringLiteral("底片效果"));
    ChkSelectMagArea = Check(mag, "ChkSelectMagArea", QStringLiteral("按下快捷键后选择放大区域"));
    ChkBorder = Check(mag, "ChkBorder", QStringLiteral("边框"));
    ChkHalfHeight = Check(mag, "ChkHalfHeight", QStringLiteral("半高"));
    ChkMagnifierPixelMove = Check(mag, "ChkMagnifierPixelMove", QStringLiteral("按下方向键时每次移动一个像素"));
    mg->addWidget(ChkSmooth, 1, 0, 1, 2);
    mg->addWidget(ChkNegative, 1, 2, 1, 2);
    mg->addWidget(ChkBorder, 1, 4, 1, 2);
    mg->addWidget(ChkHalfHeight, 2, 0, 1, 2);
    mg->addWidget(ChkSelectMagArea, 2, 2, 1, 4);
    mg->addWidget(ChkMagnifierPixelMove, 3, 0, 1, 6);
    ChkCrossHair = Check(mag, "ChkCrossHair", QStringLiteral("十字线"));
    MagnifierHairType =
        List(mag, "MagnifierHairType", {QStringLiteral("水平"), QStringLiteral("垂直"), QStringLiteral("水平+垂直")});
    MagnifierHairThin = Check(mag, "MagnifierHairThin", QStringLiteral("细微（1 像素）"));
    mg->addWidget(ChkCrossHair, 4, 0, 1, 2);
    mg->addWidget(MagnifierHairType, 4, 2, 1, 2);
    mg->addWidget(MagnifierHairThin, 4, 4, 1, 2);
    v->addWidget(mag);
    auto *office = new QGroupBox(QStringLiteral("剪贴板 / Word / PowerPoint"), page);
    auto *ov = new QVBoxLayout(office);
    ConvertTo256 = Check(office, "ConvertTo256", QStringLiteral("输出到剪贴板、Word 或 PowerPoint 时转换为 256 色"));
    ov->addWidget(ConvertTo256);
    v->addWidget(office);
    auto *picker = new QGroupBox(QStringLiteral("屏幕取色器"), page);
    auto *pv = new QHBoxLayout(picker);
    PickerDest = List(picker, "PickerDest",
                      {QStringLiteral("在窗口中显示"), QStringLiteral("复制 RGB 数值到剪贴板"),
                       QStringLiteral("复制十进制数值到剪贴板"), QStringLiteral("复制十六进制数值到剪贴板")});
    pv->addWidget(new QLabel(QStringLiteral("拾取颜色后："), picker));
    pv->addWidget(PickerDest);
    pv->addStretch(1);
    v->addWidget(picker);
    auto *rec = new QGroupBox(QStringLiteral("屏幕录像机"), page);
    auto *rv = new QVBoxLayout(rec);
    rv->addWidget(new QLabel(QStringLiteral("请查看屏幕录像机“选项”"), rec));
    v->addWidget(rec);
    v->addStretch(1);
    connect(Magnifier_Size, &QComboBox::currentIndexChanged, this, [this] { ShowMagnifierShape(); });
    connect(ChkCrossHair, &QCheckBox::toggled, this, [this](bool on) {
        MagnifierHairType->setVisible(on);
        MagnifierHairThin->setVisible(on);
    });
    PageControl1->addTab(page, QStringLiteral("其它选项"));
}

// ---- Showing --------------------------------------------------------------------------

void TSettingsWin::showEvent(QShowEvent *e)
{
    if (!Shown)
        FormShow();
    QDialog::showEvent(e);
}

void TSettingsWin::FormShow()
{
    ModalDialogUp = false;
    TProgramSettings &s = *Panel_.Settings();
    // The autostart folder is made when the entry is written: the box is always usable.
    RunWhenWinStarts->setEnabled(true);
    PlaceDialog(this, 510, 402);
    if (QScreen *screen = QGuiApplication::screenAt(Panel_.frameGeometry().center()))
        if (screen->geometry().height() <= 600)
            move(x(), y() - 15);
    HotKeysReleased = false;
    HotKeysChanged = false;

    // The format list: BMP only where it is offered.
    OutputFormat->clear();
    if (Panel_.Store.SupportBMP)
        OutputFormat->addItem(QStringLiteral("BMP"));
    OutputFormat->addItems({QStringLiteral("GIF"), QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("TIF"),
                            QStringLiteral("PDF")});

    const TSettingsForm f = LoadSettingsForm(s, Panel_.Store.SupportBMP, HasStartupShortcut());
    ShowForm(f);
    PageControlChange(PageControl1->currentIndex());
    Shown = true;
}

void TSettingsWin::ShowForm(const TSettingsForm &f)
{
    ShowTemplateItems(f.TemplateItems, f.FilenameTemplate);
    SNEdit->setText(f.SNEdit);
    UpDown2->SetPosition(std::clamp(NumberOrDefault(f.SNEdit, 1), 1, 30000));
    ChkAutoReset->setChecked(f.ChkAutoReset);
    FilenameTemplateChange();

    OutputFolder->setText(f.OutputFolder);
    SetIndex(OutputFormat, f.OutputFormat);
    SetIndex(BMPQualityList, f.BMPQualityList);
    SetIndex(GifQualityList, f.GifQualityList);
    JpegQualityList->setEditText(f.JpegQualityList);
    SetIndex(PngQualityList, f.PngQualityList);
    SetIndex(TIFQualityList, f.TIFQualityList);
    SetIndex(ColorSubsampling, f.ColorSubsampling);
    AutoGray->setChecked(f.AutoGray);
    AutoDisplayMessage->setChecked(f.AutoDisplayMessage);
    AutoToClipboard->setChecked(f.AutoToClipboard);
    AutoOutputOpen->setChecked(f.AutoOutputOpen);
    AutoToExE->setChecked(f.AutoToExE);
    AutoExeFile->setText(f.AutoExeFile);
    OutputFormatChange();

    SetIndex(DelayBeforeCapture, f.DelayBeforeCapture);
    SetIndex(DelayBeforeScroll, f.DelayBeforeScroll);
    SetIndex(CloseButtonList, f.CloseButtonList);
    SetIndex(DropToFullScreenViewer, f.DropToFullScreenViewer);
    ChkIncludeFileOpen->setChecked(f.ChkIncludeFileOpen);
    ChkIncludeMagnifier->setChecked(f.ChkIncludeMagnifier);
    ChkIncludePicker->setChecked(f.ChkIncludePicker);
    ChkIncludeRuler->setChecked(f.ChkIncludeRuler);
    ChkIncludeRecorder->setChecked(f.ChkIncludeRecorder);
    ChkIncludeFixed->setChecked(f.ChkIncludeFixed);
    RunWhenWinStarts->setChecked(f.RunWhenWinStarts);
    ChkDisplayMouseCursor->setChecked(f.ChkDisplayMouseCursor);
    ChkAudioNotification->setChecked(f.ChkAudioNotification);
    SetIndex(DPIList, f.DPIList);
    DPIValue->setEditText(f.DPIValue);
    DPIValue->setVisible(f.DPIList == 1);
    SetIndex(CaptureMultiScreens, f.CaptureMultiScreens);
    FixedSizeW->SetValue(f.FixedSizeW);
    FixedSizeH->SetValue(f.FixedSizeH);

    ShowBackground(f.EditorBackgroundColor);
    ChkChessBoard->setChecked(f.ChkChessBoard);
    RadZoom->setChecked(f.RadZoom);
    RadScroll->setChecked(!f.RadZoom);
    AutoCloseEditor->setChecked(f.AutoCloseEditor);
    RemindSave->setChecked(f.RemindSave);
    ShowCaptureButtons->setChecked(f.ShowCaptureButtons);
    ShowFullPath->setChecked(f.ShowFullPath);
    KeepRecentFiles->setChecked(f.KeepRecentFiles);
    ConfirmOverwrite->setChecked(f.ConfirmOverwrite);

    SetIndex(MagnifierRatio, f.MagnifierRatio);
    SetIndex(Magnifier_Size, f.Magnifier_Size);
    SetIndex(MagnifierShape, f.MagnifierShape);
    ChkSmooth->setChecked(f.ChkSmooth);
    ChkNegative->setChecked(f.ChkNegative);
    ChkSelectMagArea->setChecked(f.ChkSelectMagArea);
    ChkBorder->setChecked(f.ChkBorder);
    ChkHalfHeight->setChecked(f.ChkHalfHeight);
    ChkMagnifierPixelMove->setChecked(f.ChkMagnifierPixelMove);
    ChkCrossHair->setChecked(f.ChkCrossHair);
    SetIndex(MagnifierHairType, f.MagnifierHairType);
    MagnifierHairThin->setChecked(f.MagnifierHairThin);
    MagnifierHairType->setVisible(f.ChkCrossHair);
    MagnifierHairThin->setVisible(f.ChkCrossHair);
    ConvertTo256->setChecked(f.ConvertTo256);
    SetIndex(PickerDest, f.PickerDest);

    HotKeys = f;
    HotKeysAtShow = f;
    FTPServer->setText(f.FTPServer);
    FTPPort->setText(f.FTPPort);
    FTPFolder->setText(f.FTPFolder);
    FTPUser->setText(f.FTPUser);
    FTPPW->setText(f.FTPPW);
    FTPPassive->setChecked(f.FTPPassive);
    FTPSaveCopy->setChecked(f.FTPSaveCopy);
    FTPCopyURL->setChecked(f.FTPCopyURL);
    FTPOpenURL->setChecked(f.FTPOpenURL);
    FTPURL->setText(f.FTPURL);

    ShowHotKeys();
    ShowExeRow();
    ShowUrlRow();
    ShowMagnifierShape();
}

TSettingsForm TSettingsWin::ReadForm() const
{
    TSettingsForm f;
    f.DelayBeforeCapture = DelayBeforeCapture->currentIndex();
    f.DelayBeforeScroll = DelayBeforeScroll->currentIndex();
    f.CloseButtonList = CloseButtonList->currentIndex();
    f.DropToFullScreenViewer = DropToFullScreenViewer->currentIndex();
    f.ChkIncludeFileOpen = ChkIncludeFileOpen->isChecked();
    f.ChkIncludeMagnifier = ChkIncludeMagnifier->isChecked();
    f.ChkIncludePicker = ChkIncludePicker->isChecked();
    f.ChkIncludeRuler = ChkIncludeRuler->isChecked();
    f.ChkIncludeRecorder = ChkIncludeRecorder->isChecked();
    f.ChkIncludeFixed = ChkIncludeFixed->isChecked();
    f.RunWhenWinStarts = RunWhenWinStarts->isChecked();
    f.ChkDisplayMouseCursor = ChkDisplayMouseCursor->isChecked();
    f.ChkAudioNotification = ChkAudioNotification->isChecked();
    f.DPIList = DPIList->currentIndex();
    f.DPIValue = DPIValue->currentText();
    f.CaptureMultiScreens = CaptureMultiScreens->currentIndex();
    f.FixedSizeW = FixedSizeW->Value();
    f.FixedSizeH = FixedSizeH->Value();
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
        f.HotKeyModifiers[slot] = HotKeys.HotKeyModifiers[slot];
        f.HotKeyCodes[slot] = HotKeys.HotKeyCodes[slot];
    }
    f.FilenameTemplate = FilenameTemplate->currentText();
    f.SNEdit = SNEdit->text();
    f.ChkAutoReset = ChkAutoReset->isChecked();
    f.OutputFolder = OutputFolder->text();
    f.OutputFormat = OutputFormat->currentIndex();
    f.BMPQualityList = BMPQualityList->currentIndex();
    f.GifQualityList = GifQualityList->currentIndex();
    f.JpegQualityList = JpegQualityList->currentText();
    f.PngQualityList = PngQualityList->currentIndex();
    f.TIFQualityList = TIFQualityList->currentIndex();
    f.ColorSubsampling = ColorSubsampling->currentIndex();
    f.AutoGray = AutoGray->isChecked();
    f.AutoDisplayMessage = AutoDisplayMessage->isChecked();
    f.AutoToClipboard = AutoToClipboard->isChecked();
    f.AutoOutputOpen = AutoOutputOpen->isChecked();
    f.AutoToExE = AutoToExE->isChecked();
    f.AutoExeFile = AutoExeFile->text();
    f.FTPServer = FTPServer->text();
    f.FTPPort = FTPPort->text();
    f.FTPFolder = FTPFolder->text();
    f.FTPUser = FTPUser->text();
    f.FTPPW = FTPPW->text();
    f.FTPURL = FTPURL->text();
    f.FTPPassive = FTPPassive->isChecked();
    f.FTPSaveCopy = FTPSaveCopy->isChecked();
    f.FTPCopyURL = FTPCopyURL->isChecked();
    f.FTPOpenURL = FTPOpenURL->isChecked();
    f.EditorBackgroundColor = Background_;
    f.ChkChessBoard = ChkChessBoard->isChecked();
    f.RadZoom = RadZoom->isChecked();
    f.AutoCloseEditor = AutoCloseEditor->isChecked();
    f.RemindSave = RemindSave->isChecked();
    f.ShowCaptureButtons = ShowCaptureButtons->isChecked();
    f.ShowFullPath = ShowFullPath->isChecked();
    f.KeepRecentFiles = KeepRecentFiles->isChecked();
    f.ConfirmOverwrite = ConfirmOverwrite->isChecked();
    f.MagnifierRatio = MagnifierRatio->currentIndex();
    f.Magnifier_Size = Magnifier_Size->currentIndex();
    f.MagnifierShape = MagnifierShape->currentIndex();
    f.ChkSmooth = ChkSmooth->isChecked();
    f.ChkNegative = ChkNegative->isChecked();
    f.ChkSelectMagArea = ChkSelectMagArea->isChecked();
    f.ChkBorder = ChkBorder->isChecked();
    f.ChkHalfHeight = ChkHalfHeight->isChecked();
    f.ChkMagnifierPixelMove = ChkMagnifierPixelMove->isChecked();
    f.ChkCrossHair = ChkCrossHair->isChecked();
    f.MagnifierHairType = MagnifierHairType->currentIndex();
    f.MagnifierHairThin = MagnifierHairThin->isChecked();
    f.ConvertTo256 = ConvertTo256->isChecked();
    f.PickerDest = PickerDest->currentIndex();
    return f;
}

void TSettingsWin::ShowHotKeys()
{
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
        const int key = HotKeys.HotKeyCodes[slot];
        KeyS[slot]->setText(HotKeyToText(HotKeys.HotKeyModifiers[slot], key));
        QFont font = KeyS[slot]->font();
        font.setBold(key != 0);
        KeyS[slot]->setFont(font);
        // A key another program held stays marked until the slot gets another one.
        const bool taken = key != 0 && Panel_.HotKeyTaken(slot) && key == HotKeysAtShow.HotKeyCodes[slot] &&
                           HotKeys.HotKeyModifiers[slot] == HotKeysAtShow.HotKeyModifiers[slot];
        QPalette pal = KeyS[slot]->palette();
        pal.setColor(QPalette::WindowText, taken ? QColor(Qt::red) : key != 0 ? QColor(Qt::blue) : QColor(Qt::black));
        KeyS[slot]->setPalette(pal);
        KeyS[slot]->setToolTip(taken ? QString::fromUtf8(kKeyTakenText) : QString());
        KeyTaken[slot]->setVisible(taken);
    }
}

void TSettingsWin::ShowTemplateItems(const QStringList &items, const QString &current)
{
    // A template of the user's own that the list lacks is shown first, not stored in it:
    // the list shows what is in use instead of a preset that is not.
    QStringList shown = items;
    if (!current.trimmed().isEmpty() && !shown.contains(current))
        shown.prepend(current);
    FilenameTemplate->clear();
    FilenameTemplate->addItems(shown);
    FilenameTemplate->setCurrentIndex(int(shown.indexOf(current)));
    FilenameTemplate->setEditText(current);
}

void TSettingsWin::ShowExeRow()
{
    AutoExeFile->setVisible(AutoToExE->isChecked());
    BntAutoExeFile->setVisible(AutoToExE->isChecked());
}

void TSettingsWin::ShowUrlRow()
{
    FTPURLRow->setVisible(FTPCopyURL->isChecked() || FTPOpenURL->isChecked());
}

void TSettingsWin::ShowMagnifierShape()
{
    const bool fullScreen = Magnifier_Size->currentIndex() == 9;
    MagnifierShape->setEnabled(!fullScreen);
    ChkBorder->setEnabled(!fullScreen);
    ChkHalfHeight->setEnabled(!fullScreen);
}

void TSettingsWin::ShowBackground(TColor color)
{
    Background_ = color;
    EditorBackgroundColor->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(ColorFromTColor(color).name()));
}

void TSettingsWin::PageControlChange(int page)
{
    // One format block, on whichever of the two pages is shown.
    QVBoxLayout *host = page == 4 ? FormatHost4_ : FormatHost3_;
    if (FormatBlock->parentWidget() != host->parentWidget() || host->indexOf(FormatBlock) < 0) {
        host->addWidget(FormatBlock);
        FormatBlock->show();
    }
}

void TSettingsWin::OutputFormatChange()
{
    const int code = FormatCodeOfIndex(OutputFormat->currentIndex(), Panel_.Store.SupportBMP);
    const TFormatBlock b = FormatBlockOf(code);
    QComboBox *const lists[5] = {BMPQualityList, GifQualityList, JpegQualityList, PngQualityList, TIFQualityList};
    for (int i = 0; i < 5; ++i)
        lists[i]->setVisible(int(b.Quality) == i);
    Label15->setText(b.Label15);
    Label15->setVisible(!b.Label15.isEmpty());
    Label44->setVisible(b.Subsampling);
    ColorSubsampling->setVisible(b.Subsampling);
    BntPDFSetup->setVisible(b.PdfSetup);
    AutoGray->setVisible(b.Gray);
}

void TSettingsWin::FilenameTemplateChange()
{
    const TTemplateRows r = TemplateRowsOf(FilenameTemplate->currentText(), SNEdit->text());
    SNLabel->setVisible(r.Serial);
    SNEdit->setVisible(r.Serial);
    UpDown2->setVisible(r.Serial);
    SNReset->setVisible(r.Reset);
    ChkAutoReset->setVisible(r.AutoReset);
}

void TSettingsWin::FTPServerChange()
{
    if (!Shown)
        return;
    FTPURL->setText(FTPWebAddress(FTPServer->text(), FTPFolder->text()));
}

int TSettingsWin::Message(const QString &text, int type, int buttons)
{
    ModalDialogUp = true;
    const int r = ShowMessageBox(text, QMessageBox::Icon(type), QMessageBox::StandardButtons(buttons));
    ModalDialogUp = false;
    return r;
}

// ---- Activation and focus keeping -----------------------------------------------------

void TSettingsWin::FormActivate()
{
    if (!CheckerTimer->isActive())
        CheckerTimer->start();
    if (StartPage == 1) {
        PageControl1->setCurrentIndex(3);
        SafeSetFocus(OutputFolder);
    } else if (StartPage == 2) {
        PageControl1->setCurrentIndex(4);
        SafeSetFocus(FTPServer);
    }
    StartPage = 0;
}

bool TSettingsWin::event(QEvent *e)
{
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate) {
        FormActivate();
        SetForegroundTimer->WindowActivated();
    }
    return r;
}

bool TSettingsWin::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        for (int slot = 1; slot <= kHotKeySlotCount; ++slot)
            if (watched == KeyS[slot]) {
                editHotKeyCode(slot);
                return true;
            }
        QCheckBox *const boxes[6] = {ChkIncludeFileOpen, ChkIncludeMagnifier, ChkIncludePicker,
                                     ChkIncludeRuler,    ChkIncludeRecorder,  ChkIncludeFixed};
        for (int i = 0; i < 6; ++i)
            if (watched == Image[i]) {
                boxes[i]->toggle();
                return true;
            }
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Choosers and child dialogs -------------------------------------------------------

void TSettingsWin::editHotKeyCode(int slot)
{
    if (slot < 1 || slot > kHotKeySlotCount)
        return;
    try {
        int mods = HotKeys.HotKeyModifiers[slot], key = HotKeys.HotKeyCodes[slot];
        // Released first, so that a combination in use reaches the entry dialog.
        Panel_.UnregisterHotKeys();
        HotKeysReleased = true;
        ModalDialogUp = true;
        bool accepted = false;
        if (HotKeyEntryHook) {
            accepted = HotKeyEntryHook(this, slot, mods, key);
        } else {
            THotkeyWin w(this);
            w.Modifiers = mods;
            w.Key = key;
            w.exec();
            accepted = w.Accepted;
            mods = w.Modifiers;
            key = w.Key;
        }
        ModalDialogUp = false;
        if (accepted) {
            HotKeys.HotKeyModifiers[slot] = mods;
            HotKeys.HotKeyCodes[slot] = key;
            ShowHotKeys();
        }
    } catch (...) {
        ModalDialogUp = false;
    }
}

void TSettingsWin::BntTemplateListClick()
{
    try {
        ModalDialogUp = true;
        TemplateListOpen = true;
        TFileTemplateWin w(*Panel_.Settings(), this);
        w.exec();
        TemplateListOpen = false;
        ModalDialogUp = false;
        if (w.Changed) {
            ShowTemplateItems(FillTemplateList(*Panel_.Settings()), FilenameTemplate->currentText());
        }
    } catch (...) {
        TemplateListOpen = false;
        ModalDialogUp = false;
    }
}

void TSettingsWin::BntOutputFolderClick()
{
    const QString trimmed = OutputFolder->text().trimmed();
    const QString start = QFileInfo(trimmed).isDir() ? trimmed : QString();
    ModalDialogUp = true;
    const QString chosen = BrowseFolderHook ? BrowseFolderHook(this, start) : BrowseForFolder(QString(), start, false);
    ModalDialogUp = false;
    if (!chosen.isEmpty())
        OutputFolder->setText(AddTrailingBackslash(chosen));
}

void TSettingsWin::BntAutoExeFileClick()
{
    const QString current = AutoExeFile->text();
    const bool exists = QFileInfo(current).isFile();
    const QString start = exists ? QFileInfo(current).absolutePath() : GetProgramFilesFolder();
    ModalDialogUp = true;
    const QString chosen = ChooseProgramHook ? ChooseProgramHook(this, start, exists ? current : QString())
                                             : ChooseExecutable(this, start, exists ? current : QString());
    ModalDialogUp = false;
    if (!chosen.isEmpty())
        AutoExeFile->setText(chosen);
}

void TSettingsWin::EditorBackgroundColorClick()
{
    try {
        TColor color = Background_;
        ModalDialogUp = true;
        bool chosen = false;
        if (ColorHook) {
            chosen = ColorHook(this, color);
        } else {
            QColorDialog d(ColorFromTColor(color), this);
            if (Panel_.ExecuteColorDialog(d)) {
                const QColor c = d.selectedColor();
                color = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
                chosen = true;
            }
        }
        ModalDialogUp = false;
        if (chosen)
            ShowBackground(color);
    } catch (...) {
        ModalDialogUp = false;
    }
}

void TSettingsWin::BntPDFSetupClick()
{
    try {
        TIOParams params;
        TProgramSettings &s = *Panel_.Settings();
        AutoPdfOptionsToParams(s, params);
        ModalDialogUp = true;
        bool accepted = false;
        if (PdfSetupHook) {
            accepted = PdfSetupHook(this, params);
        } else {
            TPDFOptionsWin w(this);
            w.Params = &params;
            w.exec();
            accepted = w.Accepted;
        }
        ModalDialogUp = false;
        // Written at once, whatever this dialog's own end.
        if (accepted)
            PdfOptionsFromParams(params, s);
    } catch (...) {
        ModalDialogUp = false;
    }
}

void TSettingsWin::FTPSaveCopyClick()
{
    if (!Shown)
        return;
    if (FTPSaveCopy->isChecked() && OutputFolder->text().trimmed().isEmpty()) {
        FTPSaveCopy->setChecked(false);
        Message(QStringLiteral("请先在“自动保存”选项卡指定输出文件夹。"), QMessageBox::Information, QMessageBox::Ok);
        PageControl1->setCurrentIndex(3);
        SafeSetFocus(OutputFolder);
    }
}

void TSettingsWin::TestFTPClick()
{
    TestFTP->setEnabled(false);
    FTPServer->setText(NormalizeFTPServerText(FTPServer->text()));
    QString folder = FTPFolder->text();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    FTPFolder->setText(folder);
    FTPMessage->setStyleSheet(QStringLiteral("color: black;"));
    FTPMessage->setText(QStringLiteral("正在连接..."));
    FTPMessage->repaint();

    net::TFtpConfig c;
    c.Host = FTPServer->text().trimmed().toStdString();
    c.Port = NumberOrDefault(FTPPort->text(), 21);
    c.Passive = FTPPassive->isChecked();
    c.User = FTPUser->text().trimmed().toStdString();
    c.Password = FTPPW->text().trimmed().toStdString();
    c.Folder = folder.trimmed().toStdString();
    c.ConnectTimeout = FtpConnectTimeout;
    c.ReplyTimeout = FtpReplyTimeout;
    // Off the user-interface thread, so that the dialog keeps painting; a closed dialog
    // abandons the test and its answer goes nowhere.
    const int run = ++FtpRun_;
    QPointer<TSettingsWin> self(this);
    std::thread([c, run, self] {
        const net::TFtpTestResult r = net::TestFTPConnection(c);
        QMetaObject::invokeMethod(qApp, [self, run, r] {
            if (!self || self->FtpRun_ != run)
                return;
            BringApplicationToFront();
            self->TestFTP->setEnabled(true);
            self->FTPMessage->setStyleSheet(r == net::ftpOk ? QStringLiteral("color: blue;")
                                                             : QStringLiteral("color: red;"));
            self->FTPMessage->setText(r == net::ftpOk                ? QStringLiteral("连接正常！")
                                      : r == net::ftpFolderMissing ? QStringLiteral("找不到远程文件夹！")
                                                                   : QStringLiteral("连接错误！"));
        });
    }).detach();
}

// ---- OK and closing -------------------------------------------------------------------

QDialog *MakeSettingsWin(TMainPanel &panel, QWidget *owner, int page)
{
    auto *w = new TSettingsWin(panel, owner);
    w->StartPage = page;
    return w;
}

void TSettingsWin::BntOKClick()
{
    TProgramSettings &live = *Panel_.Settings();
    const TSettingsForm f = ReadForm();
    const TSettingsCheck check = CheckSettingsForm(f, ExpandPathTemplate);
    if (check.Problem == TSettingsProblem::Template) {
        PageControl1->setCurrentIndex(2);
        Message(QStringLiteral("文件名称模板为空或无效！"), QMessageBox::Information, QMessageBox::Ok);
        SafeSetFocus(FilenameTemplate);
        return;
    }
    if (check.Problem == TSettingsProblem::Program) {
        PageControl1->setCurrentIndex(3);
        Message(QStringLiteral("外部程序不存在！"), QMessageBox::Information, QMessageBox::Ok);
        SafeSetFocus(AutoExeFile);
        return;
    }
    if (check.Problem == TSettingsProblem::Folder) {
        PageControl1->setCurrentIndex(3);
        const QString ask = FormatPlaceholders(QStringLiteral("输出文件夹 \"%1%\" 不存在。\r\r您需要创建它吗？"),
                                               check.Folder, QString(), QString());
        if (Message(ask, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
            SafeSetFocus(OutputFolder);
            return;
        }
        QDir().mkpath(check.Folder);
        if (!QFileInfo(check.Folder).isDir()) {
            Message(QStringLiteral("创建文件夹失败！"), QMessageBox::Critical, QMessageBox::Ok);
            SafeSetFocus(OutputFolder);
            return;
        }
    }
    // Everything is written into a copy, committed whole.
    TProgramSettings copy = live;
    TStoreContext ctx;
    ctx.SupportBMP = Panel_.Store.SupportBMP;
    ctx.ScreenDpi = SettingsDefaultScreenDpi();
    ctx.Today = QDate::currentDate();
    ctx.ExpandedFolderEmpty = ExpandPathTemplate(f.OutputFolder.trimmed()).isEmpty();
    try {
        StoreSettingsForm(f, copy, ctx);
    } catch (...) {
        return;
    }
    HotKeysChanged = HotKeysDiffer(f, live);
    const TProgramSettings before = live;
    live = copy;
    Saved = true;
    // An output that now lacks what it needs falls back to the editor.
    if ((live.AutoOutputFolder.isEmpty() && live.CaptureDestination == 3) ||
        (live.FTPServer.isEmpty() && live.CaptureDestination == 8))
        Panel_.ToEditorMenuClick();
    if (before.KeepRecentFiles && !live.KeepRecentFiles) {
        Panel_.RecentFiles.clear();
        Panel_.StoreRecentFiles();
    }
    try {
        if (f.RunWhenWinStarts != HasStartupShortcut())
            SetStartWithWindows(f.RunWhenWinStarts);
    } catch (...) {
    }
    ApplyEffects(before);
    accept();
}

void TSettingsWin::ApplyEffects(const TProgramSettings &before)
{
    const TProgramSettings &s = *Panel_.Settings();
    try {
        TimgFrame *frame = MainWin ? MainWin->EditorFrame : nullptr;
        if (frame && s.ShowFullPath != before.ShowFullPath)
            frame->UpdateWindowTitle();
        if (frame && frame->Pic &&
            (s.EditorBackgroundColor != before.EditorBackgroundColor ||
             s.EditorChessBoard != before.EditorChessBoard)) {
            frame->Pic->SetBackgroundColor(ColorFromTColor(s.EditorBackgroundColor));
            frame->Pic->SetBackgroundStyle(s.EditorChessBoard ? bsChessboard : bsSolid);
            frame->Pic->viewport()->update();
        }
        if (s.CloseButtonOnly != before.CloseButtonOnly)
            Panel_.UpdateCloseButtons();
        if (s.IncludeFileOpen != before.IncludeFileOpen || s.IncludeMagnifier != before.IncludeMagnifier ||
            s.IncludePicker != before.IncludePicker || s.IncludeRuler != before.IncludeRuler ||
            s.IncludeRecorder != before.IncludeRecorder || s.IncludeFixed != before.IncludeFixed)
            Panel_.LayoutButtonBar();
        Panel_.SaveSettings();
        if (frame)
            frame->UpdateCaptureButtons();
    } catch (...) {
    }
}

void TSettingsWin::done(int r)
{
    CheckerTimer->stop();
    ++FtpRun_; // an FTP test still under way answers nobody
    QDialog::done(r);
    // However the dialog ends, released or changed keys are taken again, once it is gone
    // from the screen (their failure message comes up on its own).
    if (HotKeysChanged || HotKeysReleased) {
        HotKeysReleased = false;
        Panel_.RegisterHotKeys(true);
    }
}
