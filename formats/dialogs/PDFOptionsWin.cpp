#include "formats/dialogs/PDFOptionsWin.h"

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "output/PageTools.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/MySpinEdit.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

int Round(double v) { return int(std::nearbyint(v)); }

constexpr int kBarWidth = 16;

// A colour as one packed value, red in the lowest byte.
uint32_t Packed(QRgb c) { return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16); }

QString OneDecimal(double v)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c.toString(v, 'f', 1);
}

} // namespace

TPDFOptionsWin::TPDFOptionsWin(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("PDF 页面设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Tahoma")));
    Stamp = QDateTime::currentDateTime();
    BuildWindow();
    GroupSize_ = PreviewGroup->size();
}

TPDFOptionsWin::~TPDFOptionsWin() = default;

void TPDFOptionsWin::BuildWindow()
{
    auto group = [this](const QString &title, int x, int y, int w, int h) {
        auto *g = new QGroupBox(title, this);
        g->setGeometry(x, y, w, h);
        return g;
    };
    auto *gSize = group(QStringLiteral("页面大小"), 8, 4, 220, 76);
    PageSizeList = new QComboBox(gSize);
    PageSizeList->addItems({QStringLiteral("（图像大小）"), QStringLiteral("A4"), QStringLiteral("信纸")});
    PageSizeList->setGeometry(8, 20, 204, 24);
    PageSizeList->installEventFilter(this);
    connect(PageSizeList, &QComboBox::currentIndexChanged, this, [this] { Changed(50, true); });
    PageSizeTxt = new QLabel(gSize);
    PageSizeTxt->setGeometry(8, 48, 204, 20);

    auto *gQuality = group(QStringLiteral("品质"), 8, 84, 220, 76);
    QualityList = new QComboBox(gQuality);
    QualityList->addItems({QStringLiteral("FlateDecode（无损解码）"), QStringLiteral("JPEG（较高品质）"),
                           QStringLiteral("JPEG（中等品质）"), QStringLiteral("JPEG（较低品质）")});
    QualityList->setGeometry(8, 20, 204, 24);
    connect(QualityList, &QComboBox::currentIndexChanged, this, [this] { Changed(50, true); });
    ImgGray = new QCheckBox(QStringLiteral("灰度"), gQuality);
    ImgGray->setGeometry(8, 48, 200, 20);
    connect(ImgGray, &QCheckBox::toggled, this, [this] { Changed(50, false); });

    auto *gMargins = group(QStringLiteral(" 页边距（英寸） "), 8, 164, 220, 84);
    const char *labels[] = {"上端", "左侧", "右侧", "下端"};
    QLineEdit **edits[] = {&Edit1, &Edit2, &Edit3, &Edit4};
    TUpDown **uds[] = {&UpDown1, &UpDown2, &UpDown3, &UpDown4};
    for (int i = 0; i < 4; ++i) {
        const int x = 8 + (i % 2) * 106, y = 20 + (i / 2) * 30;
        auto *l = new QLabel(QString::fromUtf8(labels[i]), gMargins);
        l->setGeometry(x, y + 2, 30, 20);
        auto *e = new QLineEdit(gMargins);
        e->setGeometry(x + 32, y, 50, 22);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (Ready) {
                UpdatePageSizeText();
                SchedulePreview(500);
            }
        });
        auto *u = new TUpDown(gMargins);
        u->setGeometry(x + 82, y, 16, 22);
        u->Min = -30000;
        u->Max = 30000;
        u->OnClick = [this, u, i] {
            const int dir = u->Position() > 0 ? 1 : -1;
            u->SetPosition(0);
            StepMargin(i + 1, dir);
        };
        *edits[i] = e;
        *uds[i] = u;
    }

    auto *gOrient = group(QStringLiteral("纸张方向"), 8, 252, 106, 70);
    PDF_Portrait = new QRadioButton(QStringLiteral("纵向"), gOrient);
    PDF_Portrait->setGeometry(8, 20, 90, 20);
    PDF_Landscape = new QRadioButton(QStringLiteral("横向"), gOrient);
    PDF_Landscape->setGeometry(8, 42, 90, 20);
    for (QRadioButton *r : {PDF_Portrait, PDF_Landscape})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Changed(50, false);
        });
    auto *gPos = group(QStringLiteral("位置"), 122, 252, 106, 70);
    PosCentered = new QCheckBox(QStringLiteral("居中"), gPos);
    PosCentered->setGeometry(8, 20, 90, 20);
    connect(PosCentered, &QCheckBox::toggled, this, [this] { Changed(50, false); });

    auto *gFooter = group(QStringLiteral("页脚"), 8, 326, 220, 70);
    ChkShowPageN = new QCheckBox(QStringLiteral("页码 / 总页数"), gFooter);
    ChkShowPageN->setGeometry(8, 20, 200, 20);
    ChkShowDate = new QCheckBox(QStringLiteral("日期"), gFooter);
    ChkShowDate->setGeometry(8, 42, 90, 20);
    ChkShowTime = new QCheckBox(QStringLiteral("时间"), gFooter);
    ChkShowTime->setGeometry(110, 42, 90, 20);
    for (QCheckBox *c : {ChkShowPageN, ChkShowDate, ChkShowTime})
        connect(c, &QCheckBox::toggled, this, [this] { Changed(50, false); });

    PreviewGroup = group(QStringLiteral(" 预览 "), 236, 4, 372, 392);
    Pic = new TPicView(PreviewGroup);
    Pic->setGeometry(8, 20, 356, 336);
    Pic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pic->SetBackgroundStyle(bsCropShadow);
    Pic->SetBackgroundColor(palette().color(QPalette::Window));
    Pic->SetZoomFilter(rfFastLinear);
    Pic->SetEnableAlphaChannel(true);
    Pic->SetWheelAction(mwNone);
    Pic->SetCursor(crArrow);
    connect(Pic, &TPicView::OnDrawBackBuffer, this, [this](QImage *b) { DrawMarks(b); });
    NoPreviewTip = new QLabel(QStringLiteral("无预览"), PreviewGroup);
    QFont bold = NoPreviewTip->font();
    bold.setBold(true);
    NoPreviewTip->setFont(bold);
    NoPreviewTip->setAlignment(Qt::AlignCenter);
    NoPreviewTip->setGeometry(8, 20, 356, 336);
    NoPreviewTip->hide();
    BntPrev = new QToolButton(PreviewGroup);
    BntPrev->setArrowType(Qt::LeftArrow);
    BntPrev->setAutoRaise(true);
    BntPrev->setToolTip(QStringLiteral("上一页"));
    BntPrev->setGeometry(8, 360, 24, 24);
    connect(BntPrev, &QToolButton::clicked, this, [this] { GoToPage(1); });
    PageSN = new QLabel(PreviewGroup);
    PageSN->setAlignment(Qt::AlignCenter);
    PageSN->setGeometry(36, 360, 300, 24);
    BntNext = new QToolButton(PreviewGroup);
    BntNext->setArrowType(Qt::RightArrow);
    BntNext->setAutoRaise(true);
    BntNext->setToolTip(QStringLiteral("下一页"));
    BntNext->setGeometry(340, 360, 24, 24);
    connect(BntNext, &QToolButton::clicked, this, [this] { GoToPage(2); });
    PageList = new QScrollBar(Qt::Vertical, this);
    PageList->setRange(0, 0);
    PageList->setPageStep(1);
    PageList->hide();
    connect(PageList, &QScrollBar::valueChanged, this, [this] {
        if (PageListTag_ == 0)
            RefreshPreview();
    });
    ArrangePageList(false);

    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setDefault(true);
    BntOK->setGeometry(236, 406, 110, 30);
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setGeometry(354, 406, 110, 30);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    BntReset = new QPushButton(QStringLiteral("重置"), this);
    BntReset->setGeometry(8, 406, 110, 30);
    connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });

    UpdateTimer = new QTimer(this);
    UpdateTimer->setSingleShot(true);
    connect(UpdateTimer, &QTimer::timeout, this, [this] {
        if (isVisible() && HasPreview)
            RefreshPreview();
    });
}

// ---- Show -------------------------------------------------------------------------------------

void TPDFOptionsWin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TPDFOptionsWin::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && Ready) {
        SchedulePreview(50);
        if (HasPreview && Pic->isEnabled())
            SafeSetFocus(Pic);
    }
}

void TPDFOptionsWin::FormShow()
{
    MainPanel ? MainPanel->SetFormClientSize(this, 616, 444) : resize(616, 444);
    setFixedSize(size());
    if (MainPanel)
        MainPanel->CenterFormOnMonitor(this);
    Ready = false;
    PreviewView = nullptr;
    if (Params && Params->OwnerIO && Params->OwnerIO->AttachedPic())
        PreviewView = Params->OwnerIO->AttachedPic();
    HasPreview = PreviewView && PreviewView->ViewBitmap();
    NoPreviewTip->setVisible(!HasPreview);
    Pic->setVisible(HasPreview);
    if (Params) {
        const TIOParams &p = *Params;
        // Out-of-range values are shown corrected; the caller's own stay until "确定".
        PageSizeList->setCurrentIndex(p.PDFPageSize >= 0 && p.PDFPageSize <= 2 ? p.PDFPageSize : 0);
        QualityList->setCurrentIndex(p.PDFQuality >= 0 && p.PDFQuality <= 3 ? p.PDFQuality : 0);
        ImgGray->setChecked(p.PDFGray);
        Edit1->setText(PageNumberText(p.PDFMarginTop / 1000.0));
        Edit4->setText(PageNumberText(p.PDFMarginBottom / 1000.0));
        Edit2->setText(PageNumberText(p.PDFMarginLeft / 1000.0));
        Edit3->setText(PageNumberText(p.PDFMarginRight / 1000.0));
        (p.PDFLandscape ? PDF_Landscape : PDF_Portrait)->setChecked(true);
        PosCentered->setChecked(p.PDFPageCentered);
        ChkShowPageN->setChecked(p.PDFShowPageNumber);
        ChkShowDate->setChecked(p.PDFShowDate);
        ChkShowTime->setChecked(p.PDFShowTime);
    }
    Ready = true;
    UpdatePageSizeText();
    UpdateControlStates();
    SchedulePreview(50);
}

// ---- Texts and states ---------------------------------------------------------------------------

void TPDFOptionsWin::UpdatePageSizeText()
{
    const int size = PageSizeList->currentIndex();
    bool land = PDF_Landscape->isChecked();
    double w = 0, h = 0;
    if (size == 1) {
        w = 8.3;
        h = 11.7;
    } else if (size == 2) {
        w = 8.5;
        h = 11;
    } else if (HasPreview) {
        const TPxBitmap *b = PreviewView->ViewBitmap();
        w = b->Width() / 96.0;
        h = b->Height() / 96.0;
        land = false;
    }
    if (size != 0 && land)
        std::swap(w, h);
    if (size == 0 && !HasPreview)
        PageSizeTxt->clear();
    else
        PageSizeTxt->setText(OneDecimal(w) + QStringLiteral(" x ") + OneDecimal(h) + QStringLiteral(" 英寸"));
}

void TPDFOptionsWin::UpdateControlStates()
{
    const bool sheet = PageSizeList->currentIndex() != 0;
    for (QWidget *w : std::initializer_list<QWidget *>{PosCentered, ChkShowPageN, ChkShowDate, ChkShowTime, Edit1,
                                                       Edit2, Edit3, Edit4, UpDown1, UpDown2, UpDown3, UpDown4,
                                                       PDF_Portrait, PDF_Landscape})
        w->setEnabled(sheet);
}

void TPDFOptionsWin::Changed(int ms, bool states)
{
    if (!Ready)
        return;
    UpdatePageSizeText();
    if (states)
        UpdateControlStates();
    SchedulePreview(ms);
}

void TPDFOptionsWin::SchedulePreview(int ms)
{
    UpdateTimer->stop();
    UpdateTimer->start(ms);
}

void TPDFOptionsWin::StepMargin(int which, int dir)
{
    QLineEdit *edits[] = {nullptr, Edit1, Edit2, Edit3, Edit4};
    if (which < 1 || which > 4)
        return;
    const double v = std::max(0.0, ReadPageNumber(edits[which]->text(), 0) + 0.01 * dir);
    edits[which]->setText(PageNumberText(v));
}

TPdfPageOptions TPDFOptionsWin::ReadOptions() const
{
    TPdfPageOptions o;
    o.PageSize = PageSizeList->currentIndex();
    o.Quality = std::clamp(QualityList->currentIndex(), 0, 3);
    o.Gray = ImgGray->isChecked();
    auto margin = [](const QLineEdit *e) { return Round(ReadPageNumber(e->text(), 0) * 1000); };
    o.Top = margin(Edit1);
    o.Left = margin(Edit2);
    o.Right = margin(Edit3);
    o.Bottom = margin(Edit4);
    o.Landscape = PDF_Landscape->isChecked();
    o.Centered = PosCentered->isChecked();
    o.ShowPageNumber = ChkShowPageN->isChecked();
    o.ShowDate = ChkShowDate->isChecked();
    o.ShowTime = ChkShowTime->isChecked();
    return o;
}

// ---- Preview -------------------------------------------------------------------------------------

void TPDFOptionsWin::ArrangePageList(bool shown)
{
    if (shown) {
        PreviewGroup->resize(GroupSize_.width() - (kBarWidth + 2), GroupSize_.height());
        PageList->setGeometry(PreviewGroup->x() + PreviewGroup->width() + 1, PreviewGroup->y() + 6, kBarWidth,
                              GroupSize_.height() - 7);
        PageList->show();
    } else {
        if (!GroupSize_.isEmpty())
            PreviewGroup->resize(GroupSize_);
        PageList->hide();
    }
    const int w = PreviewGroup->width();
    Pic->setGeometry(8, 20, w - 16, PreviewGroup->height() - 56);
    NoPreviewTip->setGeometry(Pic->geometry());
    PageSN->setGeometry(36, PreviewGroup->height() - 32, w - 72, 24);
    BntPrev->setGeometry(8, PreviewGroup->height() - 32, 24, 24);
    BntNext->setGeometry(w - 32, PreviewGroup->height() - 32, 24, 24);
    PageSN->setVisible(shown);
    BntPrev->setVisible(shown);
    BntNext->setVisible(shown);
}

void TPDFOptionsWin::RefreshPreview()
{
    if (!Ready || !HasPreview)
        return;
    UpdateTimer->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const TPxBitmap &img = *PreviewView->ViewBitmap();
        const TPdfPageOptions o = ReadOptions();
        TPxBitmap page;
        PageCount = 1;
        if (o.PageSize == 0) {
            ArrangePageList(false);
            page = ComposePdfOwnSizePage(img, o);
            MarginBox = QRect(0, 0, page.Width(), page.Height());
        } else {
            Sheet_ = PdfSheet(o);
            const TPdfTiling t = PdfTiling(Sheet_, img.Width(), img.Height(), TallestMonitorHeight());
            if (t.Split && t.PageCount >= 2) {
                PageCount = t.PageCount;
                if (PageList->maximum() != t.PageCount - 1) {
                    ++PageListTag_;
                    PageList->setMaximum(t.PageCount - 1);
                    --PageListTag_;
                }
                ArrangePageList(true);
                const int n = PageList->value() + 1;
                PageSN->setText(QStringLiteral("页码：%1 / %2").arg(n).arg(t.PageCount));
                page = ComposePdfTilePage(img, Sheet_, o, t, n);
            } else {
                ArrangePageList(false);
                page = ComposePdfOnePage(img, Sheet_, o);
            }
            const int bw = page.Width(), bh = page.Height();
            auto px = [&](int pt) { return Round(bw * (pt / 72.0) / Sheet_.WidthIn); };
            MarginBox = QRect(QPoint(px(Sheet_.Left), px(Sheet_.Top)),
                              QPoint(bw - px(Sheet_.Right), bh - px(Sheet_.Bottom)));
        }
        if (!page.Empty()) {
            Pic->SetBitmap(std::move(page));
            Pic->Fit();
            Pic->Update();
        }
    } catch (...) {
        // The previous preview stays.
    }
    QApplication::restoreOverrideCursor();
}

void TPDFOptionsWin::DrawMarks(QImage *buffer)
{
    if (!Ready || !HasPreview || Pic->IsEmpty() || !buffer)
        return;
    const TPdfPageOptions o = ReadOptions();
    const int bw = Pic->ImageWidth(), bh = Pic->ImageHeight();
    const int px0 = Pic->XBmp2Scr(0), py0 = Pic->YBmp2Scr(0), px1 = Pic->XBmp2Scr(bw), py1 = Pic->YBmp2Scr(bh);
    const bool whole = o.PageSize == 0 ||
                       (Sheet_.Top == 0 && Sheet_.Bottom == 0 && Sheet_.Left == 0 && Sheet_.Right == 0);
    int l, t, r, b;
    if (whole) {
        l = px0;
        t = py0;
        r = px1;
        b = py1;
    } else {
        l = Pic->XBmp2Scr(MarginBox.left());
        t = Pic->YBmp2Scr(MarginBox.top());
        // The right and bottom boundaries plus one pixel, as an outline drawn up to them.
        r = Pic->XBmp2Scr(MarginBox.right()) + 1;
        b = Pic->YBmp2Scr(MarginBox.bottom()) + 1;
    }
    const int vw = buffer->width(), vh = buffer->height();
    // No margin on a side: that side follows the page outward while the pixels are page-white.
    if (whole || Sheet_.Right == 0)
        while (r < vw - 2 && r >= 0 && Packed(buffer->pixel(r, vh / 2)) > Packed(qRgb(250, 250, 250)))
            ++r;
    if (whole || Sheet_.Bottom == 0)
        while (b < vh - 2 && b >= 0 && Packed(buffer->pixel(vw / 2, b)) > Packed(qRgb(250, 250, 250)))
            ++b;
    QPainter p(buffer);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DashLine);
    pen.setWidth(0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    LastBox = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
    p.drawRect(LastBox);
    LastMockTexts.clear();
    if (o.PageSize == 0)
        return;
    const QFont font = MockFont();
    const QFontMetrics fm(font);
    const int top = py1 - fm.height() - 1;
    if (o.ShowPageNumber) {
        const int n = PageCount > 1 ? PageList->value() + 1 : 1;
        const QString text = PageCount > 1 ? QStringLiteral("%1/%2").arg(n).arg(PageCount) : QStringLiteral("1/1");
        LastMockTexts << text;
        const QString mock = QString(text.size(), QLatin1Char('K'));
        DrawTextAt(p, font, (px0 + px1) / 2 - fm.horizontalAdvance(mock) / 2, top, mock);
    }
    if (o.ShowDate || o.ShowTime) {
        const QString text = StampText(Stamp, o.ShowDate, o.ShowTime);
        LastMockTexts << text;
        const QString mock = QString(text.size(), QLatin1Char('K'));
        const int right = std::min(r, px1 - 3);
        DrawTextAt(p, font, right - fm.horizontalAdvance(mock), top, mock);
    }
}

// ---- Navigation and keys ------------------------------------------------------------------------

void TPDFOptionsWin::GoToPage(int how)
{
    if (!HasPreview || PageCount <= 1)
        return;
    const int v = how == 0 ? 0 : how == 1 ? PageList->value() - 1 : how == 2 ? PageList->value() + 1 : PageList->maximum();
    PageList->setValue(std::clamp(v, 0, PageList->maximum()));
}

void TPDFOptionsWin::keyPressEvent(QKeyEvent *e)
{
    const bool editing = Edit1->hasFocus() || Edit2->hasFocus() || Edit3->hasFocus() || Edit4->hasFocus() ||
                         PageSizeList->hasFocus();
    if (!editing) {
        if (const int step = PageStepOfKey(e->key()); step >= 0) {
            GoToPage(step);
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool TPDFOptionsWin::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            const QObject *edits[] = {Edit1, Edit2, Edit3, Edit4};
            for (int i = 0; i < 4; ++i)
                if (watched == edits[i]) {
                    StepMargin(i + 1, k->key() == Qt::Key_Up ? 1 : -1);
                    return true;
                }
        }
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Buttons -------------------------------------------------------------------------------------

void TPDFOptionsWin::BntOKClick()
{
    if (Params) {
        const TPdfPageOptions o = ReadOptions();
        TIOParams &p = *Params;
        if (PageSizeList->currentIndex() >= 0)
            p.PDFPageSize = PageSizeList->currentIndex();
        p.PDFQuality = o.Quality;
        p.PDFGray = o.Gray;
        p.PDFMarginTop = o.Top;
        p.PDFMarginBottom = o.Bottom;
        p.PDFMarginLeft = o.Left;
        p.PDFMarginRight = o.Right;
        p.PDFLandscape = o.Landscape;
        p.PDFPageCentered = o.Centered;
        p.PDFShowPageNumber = o.ShowPageNumber;
        p.PDFShowDate = o.ShowDate;
        p.PDFShowTime = o.ShowTime;
    }
    Accepted = true;
    accept();
}

void TPDFOptionsWin::BntResetClick()
{
    Ready = false;
    PageSizeList->setCurrentIndex(2);
    QualityList->setCurrentIndex(0);
    ImgGray->setChecked(false);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setText(QStringLiteral("0.30"));
    PDF_Landscape->setChecked(true);
    PosCentered->setChecked(true);
    ChkShowPageN->setChecked(false);
    ChkShowDate->setChecked(false);
    ChkShowTime->setChecked(false);
    Ready = true;
    UpdatePageSizeText();
    UpdateControlStates();
    SchedulePreview(50);
}

// ---- The component's road -------------------------------------------------------------------------

void ShowPDFOptionsForIO(TPicIO &io)
{
    QWidget *owner = MainPanel ? MainPanel->DialogOwner() : nullptr;
    TPDFOptionsWin w(owner);
    w.Params = &io.Params;
    w.exec();
}

void InstallPDFSetupHook()
{
    PxPDFSetupHook = &ShowPDFOptionsForIO;
}
