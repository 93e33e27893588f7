#include "formats/dialogs/SaveOptionsForm.h"

#include "formats/Exif.h"
#include "formats/FileTypes.h"
#include "formats/LzwHooks.h"
#include "formats/PicIO.h"
#include "formats/dialogs/MyFullPreview.h"
#include "formats/dialogs/PreviewPair.h"
#include "view/PicView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The texts keep the program's own "\r" line breaks; Qt breaks at "\n".
QString Lines(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

const char kTips[] = "技巧：\r\r- 滚动鼠标滚轮进行放大/缩小\r\r- 双击图像进行全屏比较";
const char kHoldHint[] = "按住此按钮可在左侧\r窗口预览结果。\r\r这将有助于在保存过\r程中识别可能导致图\r像质量退化的参数。";

QComboBox *Combo(QWidget *parent, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

QToolButton *SpeedButton(QWidget *parent, const QString &glyph, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setText(glyph);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(26, 24);
    return b;
}

void SetIndex(QComboBox *c, int i)
{
    const QSignalBlocker b(c);
    c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
}

void SetChecked(QCheckBox *c, bool on)
{
    const QSignalBlocker b(c);
    c->setChecked(on);
}

QStringList Colours4() { return {QStringLiteral("黑白"), QStringLiteral("16"), QStringLiteral("256"), QStringLiteral("24 位")}; }

} // namespace

TSaveOptionsForm::TSaveOptionsForm(QWidget *owner, TPicIO &io) : QDialog(owner), IO_(io)
{
    setObjectName(QStringLiteral("SaveOptionsForm"));
    setWindowTitle(QStringLiteral("文件格式选项"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Source_ = io.GetTBitmap();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);

    // Preview panel: captions, the two views (the hold view over the left one), sizes and tools.
    auto *captions = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("调整前"), this);
    Label2 = new QLabel(QStringLiteral("调整后"), this);
    ZoomLabel = new QLabel(QStringLiteral("100%"), this);
    captions->addWidget(Label1, 1, Qt::AlignHCenter);
    captions->addWidget(ZoomLabel, 0, Qt::AlignHCenter);
    captions->addWidget(Label2, 1, Qt::AlignHCenter);
    root->addLayout(captions);
    Label1Caption_ = Label1->text();

    auto *views = new QGridLayout;
    views->setSpacing(4);
    Pic1 = new TPicView(this);
    Pic2 = new TPicView(this);
    Pic3 = new TPicView(this);
    for (TPicView *v : {Pic1, Pic2, Pic3})
        v->setMinimumSize(120, 80);
    views->addWidget(Pic1, 0, 0);
    views->addWidget(Pic3, 0, 0);
    views->addWidget(Pic2, 0, 1);
    Pic3->hide();
    root->addLayout(views, 1);

    auto *tools = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("原文件大小："), this);
    SizeBefore = new QLabel(QStringLiteral("N/A"), this);
    Label4 = new QLabel(QStringLiteral("新文件大小："), this);
    SizeAfter = new QLabel(QStringLiteral("N/A"), this);
    BntOverPreview = SpeedButton(this, QStringLiteral("◧"), Lines(kHoldHint));
    BntLargePreview2 = SpeedButton(this, QStringLiteral("⤢"), QString());
    BntOriginalSize = SpeedButton(this, QStringLiteral("1:1"), QStringLiteral("实际大小"));
    BestFit = SpeedButton(this, QStringLiteral("▭"), QStringLiteral("适合窗口"));
    BntZoomIn = SpeedButton(this, QStringLiteral("+"), QStringLiteral("放大"));
    BntZoomOut = SpeedButton(this, QStringLiteral("−"), QStringLiteral("缩小"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedSize(90, 12);
    tools->addWidget(Label3);
    tools->addWidget(SizeBefore);
    tools->addStretch(1);
    for (QToolButton *b : {BntOverPreview, BntLargePreview2, BntOriginalSize, BestFit, BntZoomIn, BntZoomOut})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(ProgressBar1);
    tools->addWidget(Label4);
    tools->addWidget(SizeAfter);
    root->addLayout(tools);

    // Pages, tips and the buttons.
    auto *bottom = new QHBoxLayout;
    // Room between the tips and their neighbours; the tips break into more lines rather than
    // run into the page or the buttons when the row is tight.
    bottom->setSpacing(12);
    PageControl1 = new QTabWidget(this);
    BuildPages();
    bottom->addWidget(PageControl1, 1);
    Tips = new QLabel(Lines(kTips), this);
    Tips->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Tips->setWordWrap(true);
    Tips->setMinimumWidth(Tips->fontMetrics().horizontalAdvance(QStringLiteral("技巧：技巧：技巧：")));
    bottom->addWidget(Tips);
    auto *buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    BntReset = new QPushButton(QStringLiteral("重置"), this);
    BntLargePreview1 = new QPushButton(QStringLiteral("全屏比较"), this);
    for (QPushButton *b : {Button1, Button2, BntReset, BntLargePreview1})
        buttons->addWidget(b);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    root->addLayout(bottom);
    BntLargePreview2->setToolTip(BntLargePreview1->text());

    UpdateTimer = new QTimer(this);
    UpdateTimer->setSingleShot(true);
    MouseInteractTimer = new QTimer(this);
    MouseInteractTimer->setSingleShot(true);
    Pair = new TPreviewPair(Pic1, Pic2, Pic3, ZoomLabel, this);
    Pair->HoldHint = BntOverPreview->toolTip();

    connect(UpdateTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            UpdatePreview();
    });
    connect(MouseInteractTimer, &QTimer::timeout, this, [this] { Pair->SetMouseScrolling(true); });
    connect(Button1, &QPushButton::clicked, this, &TSaveOptionsForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntReset, &QPushButton::clicked, this, &TSaveOptionsForm::BntResetClick);
    connect(BntLargePreview1, &QPushButton::clicked, this, &TSaveOptionsForm::BntLargePreview1Click);
    connect(BntLargePreview2, &QToolButton::clicked, this, &TSaveOptionsForm::BntLargePreview1Click);
    connect(Pair, &TPreviewPair::CompareRequested, this, &TSaveOptionsForm::BntLargePreview1Click);
    connect(BntOriginalSize, &QToolButton::clicked, Pair, &TPreviewPair::OriginalSize);
    connect(BestFit, &QToolButton::clicked, Pair, &TPreviewPair::BestFit);
    connect(BntZoomIn, &QToolButton::pressed, this, [this] { Pair->ZoomIn(Pic1); });
    connect(BntZoomOut, &QToolButton::pressed, this, [this] { Pair->ZoomOut(Pic1); });
    connect(BntOverPreview, &QToolButton::pressed, this, [this] {
        WaitForTrial();
        Pair->HoldDown(Label1, Label2->text(), BntOverPreview);
    });
    connect(BntOverPreview, &QToolButton::released, this, [this] { Pair->HoldUp(Label1, Label1Caption_); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        Ready = false;
        ShowPageSettings();
        Ready = true;
    });

    // The left view shows the picture; the worker reads the opener's bitmap itself.
    if (Source_ && !Source_->Empty())
        Pic1->SetBitmap(*Source_);
    Worker_ = std::make_unique<TTrialWorker>(
        Source_,
        [this](TTrialResult r) {
            auto shared = std::make_shared<TTrialResult>(std::move(r));
            QMetaObject::invokeMethod(this, [this, shared] { TrialFinished(std::move(*shared)); }, Qt::QueuedConnection);
        },
        [this](uint64_t gen, int percent) {
            QMetaObject::invokeMethod(
                this,
                [this, gen, percent] {
                    if (gen == Generation_)
                        ProgressBar1->setValue(std::clamp(percent, 0, 100));
                },
                Qt::QueuedConnection);
        });
}

TSaveOptionsForm::~TSaveOptionsForm()
{
    Worker_.reset(); // joins before the views go
}

void TSaveOptionsForm::BuildPages()
{
    auto page = [this](QWidget *&sheet, const char *caption) {
        sheet = new QWidget(PageControl1);
        PageControl1->addTab(sheet, QString::fromUtf8(caption));
        auto *g = new QGridLayout(sheet);
        g->setContentsMargins(6, 4, 6, 4);
        g->setVerticalSpacing(3);
        return g;
    };
    auto label = [](QWidget *parent, const char *text) { return new QLabel(QString::fromUtf8(text), parent); };

    QGridLayout *g = page(TabSheetJPEG1, "JPEG");
    TrackBar13 = new QSlider(Qt::Horizontal, TabSheetJPEG1);
    TrackBar13->setRange(0, 100);
    Edit22 = new QSpinBox(TabSheetJPEG1);
    Edit22->setRange(0, 100);
    Edit22->setSpecialValueText(QStringLiteral(" ")); // empty at 0
    OriginalQuality = label(TabSheetJPEG1, "原始品质：");
    OriginalQuality->hide();
    g->addWidget(label(TabSheetJPEG1, "品质："), 0, 0);
    g->addWidget(TrackBar13, 0, 1);
    g->addWidget(Edit22, 0, 2);
    g->addWidget(OriginalQuality, 1, 0, 1, 3);
    GroupBox5 = new QGroupBox(QStringLiteral(" 高级 "), TabSheetJPEG1);
    auto *a = new QGridLayout(GroupBox5);
    a->setContentsMargins(6, 2, 6, 2);
    ComboBox13 = Combo(GroupBox5, {QStringLiteral("RGB"), QStringLiteral("灰度"), QStringLiteral("YCbCr"),
                                   QStringLiteral("CMYK"), QStringLiteral("YCbCrK")});
    ComboBox1 = Combo(GroupBox5, {QStringLiteral("禁用（更好品质）"), QStringLiteral("中"), QStringLiteral("高（更小体积）")});
    CheckBox2 = new QCheckBox(QStringLiteral("优化哈夫曼表："), GroupBox5);
    CheckBox3 = new QCheckBox(QStringLiteral("渐进："), GroupBox5);
    a->addWidget(ComboBox13, 0, 0);
    a->addWidget(label(GroupBox5, "颜色取样："), 0, 1);
    a->addWidget(ComboBox1, 0, 2);
    a->addWidget(CheckBox2, 1, 0);
    a->addWidget(CheckBox3, 1, 2);
    g->addWidget(GroupBox5, 0, 3, 2, 1);
    g->setColumnStretch(1, 1);

    g = page(TabSheetTIFF1, "TIFF");
    ComboBox4 = Combo(TabSheetTIFF1, Colours4());
    ComboBox2 = new QComboBox(TabSheetTIFF1);
    ComboBox3 = Combo(TabSheetTIFF1, {QStringLiteral("白色为零/灰色"), QStringLiteral("黑色为零/灰色"), QStringLiteral("RGB"),
                                      QStringLiteral("RGB调色板"), QStringLiteral("TranspMask"), QStringLiteral("CMYK"),
                                      QStringLiteral("YCbCr"), QStringLiteral("CIELab")});
    g->addWidget(label(TabSheetTIFF1, "压缩："), 0, 0);
    g->addWidget(ComboBox2, 0, 1);
    g->addWidget(label(TabSheetTIFF1, "颜色："), 1, 0);
    g->addWidget(ComboBox4, 1, 1);
    g->addWidget(label(TabSheetTIFF1, "光度："), 0, 2);
    g->addWidget(ComboBox3, 0, 3);

    g = page(TabSheetGIF1, "GIF");
    ComboBox5 = Combo(TabSheetGIF1, {QStringLiteral("黑白"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16"),
                                     QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")});
    CheckBox5 = new QCheckBox(QStringLiteral("交错："), TabSheetGIF1);
    g->addWidget(label(TabSheetGIF1, "颜色："), 0, 0);
    g->addWidget(ComboBox5, 0, 1);
    g->addWidget(CheckBox5, 1, 1);

    g = page(TabSheetBMP1, "BMP");
    ComboBox7 = Combo(TabSheetBMP1, Colours4() << QStringLiteral("32 位"));
    ComboBox6 = Combo(TabSheetBMP1, {QStringLiteral("不压缩"), QStringLiteral("RLE")});
    g->addWidget(label(TabSheetBMP1, "颜色："), 0, 0);
    g->addWidget(ComboBox7, 0, 1);
    g->addWidget(label(TabSheetBMP1, "压缩："), 1, 0);
    g->addWidget(ComboBox6, 1, 1);

    g = page(TabSheetPCX1, "PCX");
    ComboBox9 = Combo(TabSheetPCX1, Colours4());
    ComboBox8 = Combo(TabSheetPCX1, {QStringLiteral("不压缩"), QStringLiteral("RLE")});
    g->addWidget(label(TabSheetPCX1, "颜色："), 0, 0);
    g->addWidget(ComboBox9, 0, 1);
    g->addWidget(label(TabSheetPCX1, "压缩："), 1, 0);
    g->addWidget(ComboBox8, 1, 1);

    g = page(TabSheetPNG1, "PNG");
    ComboBox10 = Combo(TabSheetPNG1, {QStringLiteral("黑白"), QStringLiteral("256"), QStringLiteral("24 位")});
    CheckBox6 = new QCheckBox(QStringLiteral("交错："), TabSheetPNG1);
    GroupBox3 = new QGroupBox(QStringLiteral("无损压缩"), TabSheetPNG1);
    auto *z = new QGridLayout(GroupBox3);
    z->setContentsMargins(6, 2, 6, 2);
    ComboBox11 = Combo(GroupBox3, {QStringLiteral("无"), QStringLiteral("Sub"), QStringLiteral("Paeth")});
    QStringList levels{QStringLiteral("无")};
    for (int i = 1; i <= 8; ++i)
        levels << QString::number(i);
    levels << QStringLiteral("最大");
    ComboBox12 = Combo(GroupBox3, levels);
    z->addWidget(label(GroupBox3, "过滤："), 0, 0);
    z->addWidget(ComboBox11, 0, 1);
    z->addWidget(label(GroupBox3, "级别："), 1, 0);
    z->addWidget(ComboBox12, 1, 1);
    g->addWidget(label(TabSheetPNG1, "颜色："), 0, 0);
    g->addWidget(ComboBox10, 0, 1);
    g->addWidget(CheckBox6, 1, 1);
    g->addWidget(GroupBox3, 0, 2, 2, 1);

    g = page(TabSheetTGA1, "TGA");
    ComboBox14 = Combo(TabSheetTGA1, {QStringLiteral("黑白"), QStringLiteral("256"), QStringLiteral("24 位")});
    CheckBox1 = new QCheckBox(QStringLiteral("压缩："), TabSheetTGA1);
    g->addWidget(label(TabSheetTGA1, "颜色："), 0, 0);
    g->addWidget(ComboBox14, 0, 1);
    g->addWidget(CheckBox1, 1, 1);

    for (QComboBox *c : {ComboBox13, ComboBox1, ComboBox4, ComboBox2, ComboBox3, ComboBox5, ComboBox7, ComboBox6,
                         ComboBox9, ComboBox8, ComboBox10, ComboBox11, ComboBox12, ComboBox14})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { OptionChanged(c); });
    for (QCheckBox *c : {CheckBox2, CheckBox3, CheckBox5, CheckBox6, CheckBox1})
        connect(c, &QCheckBox::toggled, this, [this, c] { OptionChanged(c); });
    connect(TrackBar13, &QSlider::valueChanged, this, [this] { OptionChanged(TrackBar13); });
    connect(Edit22, &QSpinBox::valueChanged, this, [this](int v) {
        // The edit moves the track bar, which takes the change over.
        if (TrackBar13->value() != v)
            TrackBar13->setValue(v);
    });
}

bool TSaveOptionsForm::SelectPages(int flags)
{
    return SelectPageFlags(flags, IO_.Params.FileType, PageFlags);
}

void TSaveOptionsForm::ApplySimplifiedSizing()
{
    const double ppi = logicalDpiY();
    PageControl1->setFixedHeight(int(std::lround(ppi * 1.2708333)));
    setFixedSize(773, int(std::lround(ppi * 3.75)));
}

TSaveOptionsPage TSaveOptionsForm::ActivePage() const
{
    const int i = PageControl1->currentIndex();
    return TSaveOptionsPage(std::clamp(i, 0, kSaveOptionsPageCount - 1));
}

void TSaveOptionsForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (Shown_)
        return;
    Shown_ = true;
    // Centred on the monitor of the window the dialog belongs to.
    QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    if (QScreen *s = main ? main->screen() : screen()) {
        const QRect r = s->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TSaveOptionsForm::FormActivate()
{
    if (Activated)
        return;
    try {
        Pair->Detach();
        const TIOParams &p = IO_.Params;
        const QString file = QString::fromStdString(p.FileName);
        const bool exists = !file.isEmpty() && QFileInfo(file).isFile();
        SourceSize = exists ? QFileInfo(file).size() : 0;
        const bool jpegFile = exists && DetectFileFormat(p.FileName) == pxftJPEG;
        if (p.FileType == pxftJPEG && jpegFile) {
            OriginalQuality->setText(QStringLiteral("原始品质： ") +
                                     QString::number(EstimateJPEGFileQuality(p.FileName)));
            OriginalQuality->show();
        }
        if (p.EXIFPresent && jpegFile)
            ReadJPEGFileEXIFSegment(p.FileName, ExifSegment_);
        TPreviewPair::ZoomAboutCentre(*Pic1, 100);

        TSaveOptionsPage own = TSaveOptionsPage::JPEG;
        const bool hasOwn = PageOfFileType(p.FileType, own);
        int first = -1;
        for (int i = 0; i < kSaveOptionsPageCount; ++i) {
            const bool shown = (PageFlags & 1) || (PageFlags & PageBit(TSaveOptionsPage(i)));
            PageControl1->setTabVisible(i, shown);
            if (shown && first < 0)
                first = i;
        }
        {
            const QSignalBlocker b(PageControl1);
            if (hasOwn && PageControl1->isTabVisible(int(own)))
                PageControl1->setCurrentIndex(int(own));
            else if (first >= 0)
                PageControl1->setCurrentIndex(first);
        }
        {
            const QSignalBlocker b(ComboBox2);
            ComboBox2->clear();
            ComboBox2->addItems(TiffCompressionItems(bool(DefaultTIFFLZWEncoder())));
        }
        if (ComboBox7->count() > 4) {
            const QSignalBlocker b(ComboBox7);
            ComboBox7->removeItem(4);
        }
        LoadPageSettings();
        ShowPageSettings();
        QApplication::processEvents();
        Activated = true;
        Ready = true;
        Pair->Ready = true;
        Pair->Attach();
        UpdatePreview();
        Pair->UpdateZoomLabel();
    } catch (...) {
        Pair->Attach();
    }
    MouseInteractTimer->start(200);
}

void TSaveOptionsForm::LoadPageSettings()
{
    Work = ::LoadPageSettings(IO_.Params);
}

void TSaveOptionsForm::ShowPageSettings()
{
    SizeBefore->setText(FormatFileSize(SourceSize));
    const bool lzw = ComboBox2->count() == 8;
    switch (ActivePage()) {
    case TSaveOptionsPage::JPEG: {
        const QSignalBlocker b1(TrackBar13), b2(Edit22);
        TrackBar13->setValue(Work.JPEGQuality);
        Edit22->setValue(Work.JPEGQuality);
        SetIndex(ComboBox13, Work.JPEGColorSpace);
        SetIndex(ComboBox1, Work.JPEGSubsampling);
        SetChecked(CheckBox2, Work.JPEGOptimalHuffman);
        SetChecked(CheckBox3, Work.JPEGProgressive);
        ComboBox1->setEnabled(ComboBox13->currentIndex() == 2);
        break;
    }
    case TSaveOptionsPage::TIFF: {
        ShowTiffPageSettings(Work);
        const int item = TiffItemOfCompression(Work.TIFFCompression, lzw);
        SetIndex(ComboBox2, item);
        SetIndex(ComboBox4, Work.TIFFColours);
        SetIndex(ComboBox3, Work.TIFFPhotometric);
        ComboBox4->setEnabled(TiffColoursEnabled(item));
        ComboBox3->setEnabled(TiffColoursEnabled(item));
        break;
    }
    case TSaveOptionsPage::GIF:
        SetIndex(ComboBox5, Work.GIFColours);
        SetChecked(CheckBox5, Work.GIFInterlaced);
        break;
    case TSaveOptionsPage::BMP:
        SetIndex(ComboBox7, Work.BMPColours);
        SetIndex(ComboBox6, Work.BMPCompression ? 1 : 0);
        break;
    case TSaveOptionsPage::PCX:
        SetIndex(ComboBox9, Work.PCXColours);
        SetIndex(ComboBox8, Work.PCXCompression ? 1 : 0);
        break;
    case TSaveOptionsPage::PNG:
        SetIndex(ComboBox10, Work.PNGColours);
        SetChecked(CheckBox6, Work.PNGInterlaced);
        SetIndex(ComboBox11, Work.PNGFilter);
        SetIndex(ComboBox12, Work.PNGLevel);
        ComboBox11->setEnabled(Work.PNGColours == 2);
        break;
    case TSaveOptionsPage::TGA:
        SetIndex(ComboBox14, Work.TGAColours);
        SetChecked(CheckBox1, Work.TGACompressed);
        break;
    }
}

void TSaveOptionsForm::OptionChanged(QObject *sender)
{
    if (!Ready)
        return;
    try {
        bool slow = false;
        switch (ActivePage()) {
        case TSaveOptionsPage::JPEG:
            if (sender == TrackBar13) {
                slow = true;
                Work.JPEGQuality = TrackBar13->value();
                const QSignalBlocker b(Edit22);
                Edit22->setValue(Work.JPEGQuality);
            }
            Work.JPEGColorSpace = ComboBox13->currentIndex();
            Work.JPEGSubsampling = ComboBox1->currentIndex();
            Work.JPEGOptimalHuffman = CheckBox2->isChecked();
            Work.JPEGProgressive = CheckBox3->isChecked();
            ComboBox1->setEnabled(Work.JPEGColorSpace == 2);
            if (sender == ComboBox13 || sender == ComboBox1)
                Pic2->setFocus();
            if (Work.JPEGQuality < 5) {
                SchedulePreview(false, false);
                return;
            }
            break;
        case TSaveOptionsPage::TIFF: {
            const bool lzw = ComboBox2->count() == 8;
            if (sender == ComboBox3)
                TiffPhotometricChosen(Work, ComboBox3->currentIndex());
            else if (sender == ComboBox4)
                TiffColoursChosen(Work, ComboBox4->currentIndex());
            Work.TIFFCompression = TiffCompressionOfItem(ComboBox2->currentIndex(), lzw);
            TiffTakeSamplesAndBits(Work);
            SetIndex(ComboBox4, Work.TIFFColours);
            SetIndex(ComboBox3, Work.TIFFPhotometric);
            const bool on = TiffColoursEnabled(ComboBox2->currentIndex());
            ComboBox4->setEnabled(on);
            ComboBox3->setEnabled(on);
            break;
        }
        case TSaveOptionsPage::GIF:
            Work.GIFColours = ComboBox5->currentIndex();
            Work.GIFInterlaced = CheckBox5->isChecked();
            break;
        case TSaveOptionsPage::BMP:
            Work.BMPColours = ComboBox7->currentIndex();
            Work.BMPCompression = ComboBox6->currentIndex() != 0;
            break;
        case TSaveOptionsPage::PCX:
            Work.PCXColours = ComboBox9->currentIndex();
            Work.PCXCompression = ComboBox8->currentIndex() != 0;
            break;
        case TSaveOptionsPage::PNG:
            Work.PNGColours = ComboBox10->currentIndex();
            Work.PNGInterlaced = CheckBox6->isChecked();
            Work.PNGFilter = ComboBox11->currentIndex();
            Work.PNGLevel = ComboBox12->currentIndex();
            ComboBox11->setEnabled(Work.PNGColours == 2);
            break;
        case TSaveOptionsPage::TGA:
            Work.TGAColours = ComboBox14->currentIndex();
            Work.TGACompressed = CheckBox1->isChecked();
            break;
        }
        SchedulePreview(true, slow);
    } catch (...) {
    }
}

void TSaveOptionsForm::SchedulePreview(bool on, bool slow)
{
    UpdateTimer->stop();
    if (on)
        UpdateTimer->start(slow ? 1000 : 50);
}

void TSaveOptionsForm::UpdatePreview()
{
    if (!Activated)
        return;
    UpdateTimer->stop();
    try {
        TTrialRequest req;
        req.Generation = ++Generation_;
        req.Page = ActivePage();
        req.Params = std::make_unique<TIOParams>();
        req.Params->Assign(IO_.Params);
        ApplyPageSettings(Work, req.Page, *req.Params);
        req.MonoConversion = MonoConversion;
        if (req.Page == TSaveOptionsPage::JPEG)
            req.ExifSegment = ExifSegment_;
        ProgressBar1->setValue(0);
        Worker_->Schedule(std::move(req));
    } catch (...) {
    }
}

void TSaveOptionsForm::TrialFinished(TTrialResult r)
{
    if (r.Generation != Generation_)
        return; // a newer trial is on its way
    ProgressBar1->setValue(0);
    NewSize = r.Size;
    if (r.Ok) {
        LastTrialData = std::move(r.Data);
        const double zoom = Pic1->Zoom();
        const int vx = Pic1->ViewX(), vy = Pic1->ViewY();
        Pic2->SetBitmap(std::move(r.Picture));
        Pic2->SetZoom(zoom);
        Pic2->SetViewXY(vx, vy);
    } else {
        LastTrialData.clear(); // the previous result view stays, with "N/A" beside it
    }
    ShowNewSize();
}

void TSaveOptionsForm::ShowNewSize()
{
    if (ActivePage() == TSaveOptionsPage::TIFF && IO_.Params.TIFFImageCount > 1)
        SizeAfter->setText(QStringLiteral("N/A"));
    else
        SizeAfter->setText(FormatFileSize(NewSize));
}

void TSaveOptionsForm::WaitForTrial()
{
    if (UpdateTimer->isActive())
        UpdatePreview();
    while (Worker_->Busy()) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(5);
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // the result's queued call
}

void TSaveOptionsForm::Button1Click()
{
    try {
        Worker_->Cancel();
        AcceptPageSettings(Work, ActivePage(), IO_.Params);
    } catch (...) {
    }
    accept();
}

void TSaveOptionsForm::BntResetClick()
{
    try {
        Ready = false;
        LoadPageSettings();
        ShowPageSettings();
        Ready = true;
        UpdatePreview();
    } catch (...) {
        Ready = true;
    }
}

void TSaveOptionsForm::SetSpeedButtonsEnabled(bool on)
{
    for (QToolButton *b : {BntOverPreview, BntLargePreview2, BntOriginalSize, BestFit, BntZoomIn, BntZoomOut})
        b->setEnabled(on);
}

void TSaveOptionsForm::BntLargePreview1Click()
{
    WaitForTrial();
    QWidget *main = parentWidget() ? parentWidget()->window() : this;
    const int monitor = std::max<int>(0, QGuiApplication::screens().indexOf(main->screen()));
    TMyFullPreview fp(this, monitor);
    TPreviewPair::CentrePoint(*Pic1, fp.CenterX, fp.CenterY);
    fp.ZoomValue = std::max(Pic1->Zoom(), 100.0);
    fp.SourceSize = SourceSize;
    fp.NewSize = NewSize;
    fp.LeftCaption = Label1Caption_;
    fp.LabelLeft->setText(Label1Caption_);
    fp.LabelRight->setText(Label2->text());
    fp.OpenerLeft = Pic1;
    fp.OpenerRight = Pic2;
    fp.BntOriginalSize->setToolTip(BntOriginalSize->toolTip());
    fp.BestFit->setToolTip(BestFit->toolTip());
    fp.BntOverPreview->setToolTip(BntOverPreview->toolTip());
    fp.Pair->HoldHint = Pair->HoldHint;
    fp.BntZoomIn->setToolTip(BntZoomIn->toolTip());
    fp.BntZoomOut->setToolTip(BntZoomOut->toolTip());
    // The pictures move over for the comparison and back afterwards: no copies.
    fp.Pic1->SetBitmap(std::move(Pic1->Bitmap()));
    fp.Pic2->SetBitmap(std::move(Pic2->Bitmap()));
    Pic1->Clear();
    Pic2->Clear();
    Pair->Detach();
    Pair->SetMouseScrolling(false);
    SetSpeedButtonsEnabled(false);
    // Full screen (_NET_WM_STATE_FULLSCREEN) so that the desktop's panels do not cover it.
    fp.setWindowState(fp.windowState() | Qt::WindowFullScreen);
    fp.exec();
    Pic1->SetBitmap(std::move(fp.Pic1->Bitmap()));
    Pic2->SetBitmap(std::move(fp.Pic2->Bitmap()));
    fp.ApplyToOpener();
    Pair->Attach();
    Pair->UpdateZoomLabel();
    SetSpeedButtonsEnabled(true);
    MouseInteractTimer->start(200);
}

void TSaveOptionsForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Escape && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter &&
        (Pic1->hasFocus() || Pic2->hasFocus()) && Pair->HandleKey(e))
        return;
    QDialog::keyPressEvent(e);
}

void TSaveOptionsForm::done(int r)
{
    UpdateTimer->stop();
    Worker_->Cancel();
    QDialog::done(r);
}

bool RunSaveOptionsDialog(TPicIO &io, int pages)
{
    try {
        QWidget *owner = nullptr;
        if (auto *view = dynamic_cast<TPicView *>(io.AttachedPic()))
            owner = view->window();
        if (!owner)
            owner = QApplication::activeWindow();
        TSaveOptionsForm f(owner, io);
        f.MonoConversion = io.MonoConversionMethod;
        if (!f.SelectPages(pages))
            return false;
        if (io.SimplifiedParamsDialogs)
            f.ApplySimplifiedSizing();
        else
            f.setFixedSize(773, 538);
        return f.exec() == QDialog::Accepted;
    } catch (...) {
        return false;
    }
}

void InstallSaveOptionsDialog()
{
    PxOptionsDialogHook = &RunSaveOptionsDialog;
}
