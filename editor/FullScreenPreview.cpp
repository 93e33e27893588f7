#include "editor/FullScreenPreview.h"

#include "formats/GifLzw.h"
#include "formats/LzwHooks.h"
#include "formats/PicIO.h"
#include "formats/TiffLzw.h"
#include "platform/imaging/Resample.h"
#include "view/PicView.h"
#include "view/ZoomLadder.h"
#include "platform/x11/SyntheticInput.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QBitmap>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Cursor numbers of the panel's cursor table, and a hidden cursor of the viewer's own.
constexpr int crMyOpenHand = 1225;
constexpr int crMyManifier = 1226;
constexpr int crMyZoom = 1228;
constexpr int crMyCross = 1780;
constexpr int crMyCloseHand = 1782;
constexpr int crNone = -1;

constexpr Qt::KeyboardModifiers kShiftStates = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

constexpr int kInfoWidth = 300;
constexpr int kInfoHeight = 500;

int RoundHalfAway(double v) { return int(std::lround(v)); }

QString Num(double v) { return RoundFloatText(10, 2, v); }

QString Text(const std::string &s) { return StripNulChars(QString::fromStdString(s)); }

QString WithGroups(double v, int decimals)
{
    QLocale l = QLocale::c();
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l.toString(v, 'f', decimals);
}

// The monitor that shows the panel (its last place when it is hidden).
QRect PanelMonitorRect(const QWidget *owner)
{
    QScreen *s = nullptr;
    if (owner) {
        s = QGuiApplication::screenAt(owner->geometry().center());
        if (!s)
            s = owner->screen();
    }
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 800, 600);
}

// The lens: a panel over the view that paints itself through the viewer.
class TLensPanel : public QWidget {
public:
    TLensPanel(QWidget *parent, TFullScreenPreview &owner) : QWidget(parent), Owner_(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Owner_.PaintBoxPaint(p);
    }

private:
    TFullScreenPreview &Owner_;
};

// A w x h piece of the bitmap from (x, y), as an opaque picture; transparent pixels are
// shown over the lens's grey.
QImage BitmapPatch(const TPxBitmap &bmp, int x, int y, int w, int h)
{
    QImage out(w, h, QImage::Format_RGB32);
    const TPxMask *alpha = bmp.AlphaChannelPtr();
    for (int r = 0; r < h; ++r) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(r));
        const int sy = y + r;
        const TRGB *row = bmp.PixelFormat() == px24bit ? bmp.Row24(sy) : nullptr;
        const uint8_t *a = alpha ? alpha->Row(sy) : nullptr;
        for (int c = 0; c < w; ++c) {
            const TRGB v = row ? row[x + c] : bmp.GetPixel(x + c, sy);
            if (a && a[x + c] != 255) {
                const int k = a[x + c];
                auto mix = [k](int ch) { return (ch * k + 128 * (255 - k) + 127) / 255; };
                dst[c] = qRgb(mix(v.r), mix(v.g), mix(v.b));
            } else {
                dst[c] = qRgb(v.r, v.g, v.b);
            }
        }
    }
    return out;
}

} // namespace

// ---- Pure parts ------------------------------------------------------------------------

double LensRatioOfSetting(int magnifierRatio)
{
    switch (magnifierRatio) {
    case 0: return 1.5;
    case 1: return 2;
    case 2: return 2.5;
    case 3: return 3;
    default: return 2;
    }
}

int LensSizeOfSetting(int magnifierSize)
{
    static constexpr int kSizes[] = {100, 150, 200, 300, 400, 500, 550, 600, 650};
    return magnifierSize >= 0 && magnifierSize <= 8 ? kSizes[magnifierSize] : 0;
}

double LensScaleFor(int64_t pixels, double lensRatio, double zoom)
{
    double s = 1.5;
    if (pixels >= 6000000)
        s = 1;
    else if (pixels < 3000000)
        s = lensRatio;
    if (s == 1.5 && zoom / 100.0 * 1.5 <= 1)
        s = 1;
    return s;
}

TLensCopy LensCopyRect(int cx, int cy, double s, int w, int h, int imageWidth, int imageHeight, bool wholeView,
                       double fx, double fy)
{
    TLensCopy r;
    // Where the picture's first pixel lands when the lens reaches past its left or top edge.
    const int startX = int(std::ceil(cx - std::ceil(w / s) * fx));
    const int startY = int(std::ceil(cy - std::ceil(h / s) * fy));
    r.DestX = startX < 0 ? int(std::ceil(-startX * s)) : 0;
    r.DestY = startY < 0 ? int(std::ceil(-startY * s)) : 0;
    const int sw = RoundHalfAway(imageWidth * s), sh = RoundHalfAway(imageHeight * s);
    r.SrcX = std::max(RoundHalfAway(cx * s) - RoundHalfAway(w * fx), 0);
    r.SrcY = std::max(RoundHalfAway(cy * s) - RoundHalfAway(h * fy), 0);
    r.Width = std::min(w, sw - r.SrcX);
    r.Height = std::min(h, sh - r.SrcY);
    if (wholeView) {
        // A lens over the whole view keeps the enlarged picture covering it.
        auto axis = [](int &dest, int &src, int &len, int lens, int enlarged) {
            if (enlarged > lens) {
                if (dest > 0 && src + len < enlarged) {
                    dest = 0;
                } else if (len < lens && src > 0) {
                    const int grow = std::min(lens - len, src);
                    src -= grow;
                    len += grow;
                }
            } else if (src > 0) {
                dest = 0;
                src = 0;
                len = std::min(lens, enlarged);
            } else if (lens - enlarged < dest) {
                dest = lens - enlarged;
            }
        };
        axis(r.DestX, r.SrcX, r.Width, w, sw);
        axis(r.DestY, r.SrcY, r.Height, h, sh);
    }
    return r;
}

const std::array<const char *, kExifRows> &ExifRowNames()
{
    static const std::array<const char *, kExifRows> names = {
        "Make", "Model", "Software", "Date/Time", "Exposure Time", "Exposure Program", "Exposure Bias",
        "F Number", "Max Aperture", "ISO Speed ratings", "Flash", "Focal Length", "Metering Mode"};
    return names;
}

std::array<QString, kExifRows> ExifRowValues(const TIOParams &p)
{
    std::array<QString, kExifRows> v;
    if (!p.EXIFPresent)
        return v;
    v[0] = Text(p.EXIFMake);
    v[1] = Text(p.EXIFModel);
    v[2] = Text(p.EXIFSoftware);
    QString date = Text(p.EXIFDateTimeOriginal);
    if (date.size() > 18 && date[4] == QLatin1Char(':'))
        date = date.mid(0, 4) + QLatin1Char('-') + date.mid(5, 2) + QLatin1Char('-') + date.mid(8, 19);
    v[3] = date;
    const double t = p.EXIFExposureTime;
    if (t > 1)
        v[4] = Num(t) + QStringLiteral(" sec");
    else if (t > 0)
        v[4] = QStringLiteral("1/%1 sec").arg(RoundHalfAway(1 / t));
    static const char *const programs[] = {"Manual", "Normal", "Aperture priority", "Shutter priority",
                                           "Creative", "Action(high speed)", "Portrait", "Landscape"};
    if (p.EXIFExposureProgram >= 1 && p.EXIFExposureProgram <= 8)
        v[5] = QString::fromLatin1(programs[p.EXIFExposureProgram - 1]);
    if (t > 0)
        v[6] = Num(p.EXIFExposureBiasValue) + QStringLiteral(" EV");
    if (p.EXIFFNumber > 0)
        v[7] = QStringLiteral("F ") + Num(p.EXIFFNumber);
    if (t > 0 && p.EXIFMaxApertureValue >= 0)
        v[8] = QStringLiteral("F ") + Num(std::pow(1.4142, p.EXIFMaxApertureValue));
    if (p.EXIFISOSpeedRatings[0] >= 1) {
        v[9] = QStringLiteral("ISO %1").arg(p.EXIFISOSpeedRatings[0]);
    } else if (v[0].toUpper().contains(QLatin1String("CANON")) && p.EXIFMakerNote.GetValueCount(1) >= 33) {
        // Canon keeps the ISO setting as value 16 of its camera-settings tag.
        switch (p.EXIFMakerNote.GetIntegerAt(1, 16)) {
        case 15: v[9] = QStringLiteral("Auto"); break;
        case 16: v[9] = QStringLiteral("50"); break;
        case 17: v[9] = QStringLiteral("100"); break;
        case 18: v[9] = QStringLiteral("200"); break;
        case 19: v[9] = QStringLiteral("400"); break;
        default: break;
        }
    }
    switch (p.EXIFFlash) {
    case 0:
        if (t > 0)
            v[10] = QStringLiteral("Flash did not fire");
        break;
    case 1: v[10] = QStringLiteral("Flash fired"); break;
    case 9:
    case 25:
    case 31: v[10] = QStringLiteral("Flash fired [auto]"); break;
    case 15: v[10] = QStringLiteral("Flash fired [compulsory flash mode]"); break;
    case 16: v[10] = QStringLiteral("Flash did not fire [off]"); break;
    case 24: v[10] = QStringLiteral("Flash did not fire [auto]"); break;
    case 73: v[10] = QStringLiteral("Flash fired [red eye reduction]"); break;
    case 89: v[10] = QStringLiteral("Flash fired [auto, red eye reduction]"); break;
    default: break;
    }
    if (p.EXIFFocalLength > 0)
        v[11] = Num(p.EXIFFocalLength) + QStringLiteral(" mm");
    static const char *const metering[] = {"Average", "Center weighted average", "Spot", " Multi-spot",
                                           "Multi-segment", "Partial"};
    if (p.EXIFMeteringMode >= 1 && p.EXIFMeteringMode <= 6)
        v[12] = QString::fromLatin1(metering[p.EXIFMeteringMode - 1]);
    return v;
}

QString ImageAttributesText(const TIOParams &p)
{
    if (p.FileType == 0)
        return QStringLiteral("N/A");
    const double mp = double(p.Width) * double(p.Height) / 1000000.0;
    return QStringLiteral("%1 x %2 (%3MP)   %4bit")
        .arg(p.Width)
        .arg(p.Height)
        .arg(WithGroups(mp, 2))
        .arg(p.BitsPerSample * p.SamplesPerPixel);
}

QString ViewerSizeText(int64_t size)
{
    return WithGroups(std::ceil(double(size) / 1024.0), 0) + QStringLiteral("KB");
}

// ---- The window ------------------------------------------------------------------------

TFullScreenPreview::TFullScreenPreview(QWidget *owner, TProgramSettings &settings)
    : QDialog(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), Settings_(settings)
{
    // Without these LZW-coded GIF and TIFF files cannot be read.
    DefaultGIFLZWDecoder() = GIFLZWDecode;
    DefaultGIFLZWEncoder() = GIFLZWEncode;
    DefaultTIFFLZWDecoder() = TIFFLZWStripDecode;
    DefaultTIFFLZWEncoder() = TIFFLZWStripEncode;
    setWindowTitle(QStringLiteral("全屏预览"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(58, 58, 58));
    setPalette(pal);

    Pic = new TPicView(this);
    Pic->setFrameShape(QFrame::NoFrame);
    Pic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pic->SetBackgroundColor(QColor(49, 49, 49));
    Pic->SetZoomFilter(rfFastLinear);
    Pic->SetEnableAlphaChannel(true);
    Pic->SetWheelAction(mwNone);
    Pic->SetMouseInteract(miScroll);

    PaintPanel = new TLensPanel(Pic->viewport(), *this);

    InfoPanel = new QFrame(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setAutoFillBackground(true);
    InfoPanel->resize(kInfoWidth, kInfoHeight);
    InfoPanel->hide();
    auto *infoLayout = new QVBoxLayout(InfoPanel);
    GroupBox1 = new QGroupBox(QStringLiteral("文件信息"), InfoPanel);
    auto *grid = new QGridLayout(GroupBox1);
    const char *const captions[] = {"文件名：", "位置：", "类型：", "大小：", "日期时间：", "属性："};
    QLabel **values[] = {&Info_FileName, &Info_FolderName, &Info_Type, &Info_Size, &Info_DateTime, &Info_Attributes};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), GroupBox1), i, 0, Qt::AlignTop);
        *values[i] = new QLabel(GroupBox1);
        grid->addWidget(*values[i], i, 1);
    }
    Info_FolderName->setWordWrap(true);
    infoLayout->addWidget(GroupBox1);
    PageControl1 = new QTabWidget(InfoPanel);
    Grid = new QTableWidget(kExifRows, 2);
    PageControl1->addTab(Grid, QStringLiteral("EXIF"));
    infoLayout->addWidget(PageControl1, 1);
    InitExifGrid();

    ReadLensSettings();
    for (int id : {crMyOpenHand, crMyManifier, crMyZoom, crMyCross, crMyCloseHand})
        PxSetScreenCursor(id, TMainPanel::CustomCursor(id));
    PxSetScreenCursor(crNone, QCursor(Qt::BlankCursor));
    SetViewCursor(crDefault);

    connect(Pic, &TPicView::OnKeyDown, this, [this](QKeyEvent *e) { PicKeyDown(e->key(), e->modifiers()); });
    connect(Pic, &TPicView::OnKeyUp, this, [this](QKeyEvent *e) { PicKeyUp(e->key(), e->modifiers()); });
    connect(Pic, &TPicView::OnMouseDown, this, [this](QMouseEvent *e) {
        PicMouseDown(e->button(), e->modifiers(), false, e->position().toPoint());
    });
    connect(Pic, &TPicView::OnDblClick, this, [this](QMouseEvent *e) {
        PicMouseDown(e->button(), e->modifiers(), true, e->position().toPoint());
    });
    connect(Pic, &TPicView::OnMouseMove, this, [this](QMouseEvent *e) {
        PicMouseMove(e->buttons(), e->modifiers(), e->position().toPoint());
    });
    connect(Pic, &TPicView::OnMouseUp, this, [this](QMouseEvent *e) {
        PicMouseUp(e->button(), e->modifiers(), e->position().toPoint());
    });
    connect(Pic, &TPicView::OnMouseWheelUp, this,
            [this](Qt::KeyboardModifiers m, QPoint, bool *handled) { *handled = PicMouseWheel(true, m); });
    connect(Pic, &TPicView::OnMouseWheelDown, this,
            [this](Qt::KeyboardModifiers m, QPoint, bool *handled) { *handled = PicMouseWheel(false, m); });
    connect(Pic, &TPicView::OnViewChange, this, [this] { UpdateViewCursor(); });

    // The bounds of the panel's monitor, laid out now so that the fit zoom is known
    // before the window shows.
    setGeometry(PanelMonitorRect(owner));
    Pic->setGeometry(rect());
    QResizeEvent layout(size(), QSize());
    QCoreApplication::sendEvent(Pic, &layout);
    PlaceInfoPanel();
}

TFullScreenPreview::~TFullScreenPreview()
{
    if (CursorClipped_)
        x11::ClipCursor(nullptr);
}

void TFullScreenPreview::ReadLensSettings()
{
    LensRatio = LensRatioOfSetting(Settings_.MagnifierRatio);
    LensSize = LensSizeOfSetting(Settings_.MagnifierSize);
}

bool TFullScreenPreview::LoadImage()
{
    bool ok = true;
    try {
        TPicViewLock lock(*Pic);
        TPicIO &io = Pic->GetIO();
        io.Params.SetDefaultParams();
        io.Params.TIFFApplyOrientation = true;
        io.Params.JPEGApplyOrientation = true;
        io.Aborting = false;
        if (MainPanel && MainPanel->DroppedStream) {
            MainPanel->DroppedStream->Seek(0, TPxSeekOrigin::Begin);
            io.LoadFromStream(*MainPanel->DroppedStream);
        } else {
            io.LoadFromFileAutoDetect(FileName.toStdString());
        }
        if (io.Aborting || io.Params.FileType == 0) {
            ok = !io.Aborting;
            Pic->Clear();
        }
        // BMP and TGA keep their colours as stored; their fourth channel is not alpha.
        if ((io.Params.FileType == pxftBMP || io.Params.FileType == pxftTGA) && Pic->Bitmap().HasAlphaChannel()) {
            Pic->Bitmap().RemoveAlphaChannel();
            Pic->Update();
        }
        LensPrepared = false;
        LensImage.Free();
        FillImageInfo();
    } catch (...) {
        Pic->Clear();
        ok = false;
    }
    return ok;
}

// ---- Zoom ------------------------------------------------------------------------------

double TFullScreenPreview::GetFitZoom() const
{
    const int w = Pic->ImageWidth(), h = Pic->ImageHeight();
    const int cw = Pic->ClientWidth(), ch = Pic->ClientHeight();
    if (Pic->IsEmpty() || w <= 0 || h <= 0 || (w <= cw && h <= ch))
        return 100;
    return std::min(100.0 * std::min(double(cw) / w, double(ch) / h), 5000.0);
}

double TFullScreenPreview::GetFillZoom() const
{
    const int w = Pic->ImageWidth(), h = Pic->ImageHeight();
    if (w <= 0 || h <= 0)
        return 0;
    return std::min(100.0 * std::min(double(Pic->ClientWidth()) / w, double(Pic->ClientHeight()) / h), 5000.0);
}

double TFullScreenPreview::NextZoomUp(double fit, double current) const
{
    return NextZoomIn(kPreviewZoomLadder, fit, current);
}

double TFullScreenPreview::NextZoomDown(double fit, double current) const
{
    return NextZoomOut(kPreviewZoomLadder, fit, current);
}

void TFullScreenPreview::ZoomAboutCentre(double zoom)
{
    if (zoom == Pic->Zoom())
        return;
    {
        TPicViewLock lock(*Pic);
        Pic->SetZoom(zoom);
    }
    UpdateViewCursor();
}

void TFullScreenPreview::ZoomInStep()
{
    ZoomAboutCentre(NextZoomUp(GetFitZoom(), Pic->Zoom()));
}

void TFullScreenPreview::ZoomOutStep()
{
    ZoomAboutCentre(NextZoomDown(GetFitZoom(), Pic->Zoom()));
}

void TFullScreenPreview::ZoomToPercent(double percent)
{
    ZoomAboutCentre(percent);
}

void TFullScreenPreview::ZoomToFit()
{
    try {
        Pic->SetZoom(GetFitZoom());
        Pic->SetMouseInteract(miScroll);
        UpdateViewCursor();
    } catch (...) {
    }
}

// ---- Cursor ----------------------------------------------------------------------------

void TFullScreenPreview::SetViewCursor(int cursor)
{
    if (Pic->Cursor() != cursor)
        Pic->SetCursor(cursor);
}

void TFullScreenPreview::UpdateViewCursor()
{
    if (!Pic->hasFocus())
        return;
    if (Pic->IsEmpty()) {
        SetViewCursor(crDefault);
        return;
    }
    if ((Pic->MouseInteract() & miSelectZoom) && MouseIsDown)
        return;
    const int c = Pic->Cursor();
    if (GetFillZoom() + 0.00001 >= Pic->Zoom()) {
        if (c == crDefault || c == crMyOpenHand || c == crMyZoom || c == crMyCross || c == crHourGlass || c == crNone)
            SetViewCursor(crMyManifier);
    } else if (c == crDefault || c == crMyManifier || c == crMyZoom || c == crMyCross || c == crHourGlass ||
               c == crNone || (c == crMyCloseHand && !MouseIsDown)) {
        SetViewCursor(crMyOpenHand);
    }
}

void TFullScreenPreview::ClipCursorToImage(bool on)
{
    // Only the X11 desktop has a pointer to confine.
    if (on && QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (!on || Pic->IsEmpty()) {
        if (CursorClipped_)
            x11::ClipCursor(nullptr);
        CursorClipped_ = false;
        return;
    }
    const QPoint a = Pic->viewport()->mapToGlobal(QPoint(Pic->XBmp2Scr(0), Pic->YBmp2Scr(0)));
    const QPoint b = Pic->viewport()->mapToGlobal(
        QPoint(Pic->XBmp2Scr(Pic->ImageWidth() - 1), Pic->YBmp2Scr(Pic->ImageHeight() - 1)));
    const x11::TRect r{a.x(), a.y(), b.x() + 1, b.y() + 1};
    CursorClipped_ = x11::ClipCursor(&r);
}

// ---- Lens ------------------------------------------------------------------------------

double TFullScreenPreview::GetLensScale() const
{
    return LensScaleFor(int64_t(Pic->ImageWidth()) * Pic->ImageHeight(), LensRatio, Pic->Zoom());
}

void TFullScreenPreview::PrepareLens()
{
    const double s = GetLensScale();
    if (LensPrepared && LensImageScale_ == s)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const TPxBitmap &src = Pic->Bitmap();
        if (s > 1) {
            LensImage = PxResample(src, RoundHalfAway(src.Width() * s), RoundHalfAway(src.Height() * s),
                                   Settings_.SmoothMagnifier ? rfFastLinear : rfNone);
        } else if (src.HasAlphaChannel()) {
            LensImage = src;
        } else {
            LensImage.Free();
        }
    } catch (...) {
        LensImage.Free();
    }
    QApplication::restoreOverrideCursor();
    LensImageScale_ = s;
    LensPrepared = true;
}

bool TFullScreenPreview::LensShown() const
{
    return PaintPanel->isVisible();
}

void TFullScreenPreview::PaintBoxPaint(QPainter &p)
{
    const int w = PaintPanel->width(), h = PaintPanel->height();
    p.fillRect(0, 0, w, h, QColor(128, 128, 128));
    try {
        if (Pic->IsEmpty())
            return;
        const double s = GetLensScale();
        const bool fromPicture = s == 1 && !Pic->Bitmap().HasAlphaChannel();
        if (!fromPicture && (!LensPrepared || LensImageScale_ != s))
            PrepareLens();
        const TPxBitmap &src = fromPicture ? Pic->Bitmap() : LensImage;
        if (src.Empty())
            return;
        const bool whole = LensSize == 0;
        const double fx = whole ? double(LensPos.x()) / std::max(1, Pic->ClientWidth()) : 0.5;
        const double fy = whole ? double(LensPos.y()) / std::max(1, Pic->ClientHeight()) : 0.5;
        const TLensCopy c = LensCopyRect(Pic->XScr2Bmp(LensPos.x()), Pic->YScr2Bmp(LensPos.y()), s, w, h,
                                         Pic->ImageWidth(), Pic->ImageHeight(), whole, fx, fy);
        // The enlarged picture may come out a pixel off its computed size.
        const int cw = std::min({c.Width, src.Width() - c.SrcX, w - c.DestX});
        const int ch = std::min({c.Height, src.Height() - c.SrcY, h - c.DestY});
        if (cw <= 0 || ch <= 0 || c.SrcX < 0 || c.SrcY < 0)
            return;
        p.drawImage(c.DestX, c.DestY, BitmapPatch(src, c.SrcX, c.SrcY, cw, ch));
    } catch (...) {
    }
}

void TFullScreenPreview::ShowLensAt(QPoint at)
{
    if (LensSize > 0)
        PaintPanel->move(at.x() - (LensSize + 1) / 2, at.y() - (LensSize + 1) / 2);
    if (!PaintPanel->isVisible()) {
        PaintPanel->show();
        PaintPanel->raise();
    }
    PaintPanel->update();
}

void TFullScreenPreview::HideLens()
{
    PaintPanel->hide();
}

// ---- Information panel -----------------------------------------------------------------

void TFullScreenPreview::PlaceInfoPanel()
{
    InfoPanel->move(width() - InfoPanel->width(), (height() - InfoPanel->height()) / 2);
}

void TFullScreenPreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Pic->setGeometry(rect());
    PlaceInfoPanel();
}

void TFullScreenPreview::InitExifGrid()
{
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(0, 100);
    Grid->setColumnWidth(1, 187);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < kExifRows; ++r) {
        Grid->setRowHeight(r, 22);
        Grid->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(ExifRowNames()[std::size_t(r)])));
        Grid->setItem(r, 1, new QTableWidgetItem());
    }
}

void TFullScreenPreview::FillImageInfo()
{
    try {
        const TIOParams &p = Pic->GetIO().Params;
        const std::array<QString, kExifRows> values = ExifRowValues(p);
        for (int r = 0; r < kExifRows; ++r)
            Grid->item(r, 1)->setText(values[std::size_t(r)]);
        const QFileInfo fi(FileName);
        Info_FileName->setText(fi.fileName());
        QString folder = fi.path();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        Info_FolderName->setText(FileName.isEmpty() ? QString() : folder);
        Info.FileType = p.FileType;
        Info.TypeDescription = QString::fromStdString(p.GetFormatDescription());
        Info.Width = p.Width;
        Info.Height = p.Height;
        if (MainPanel && MainPanel->DroppedStream) {
            Info.FileSize = MainPanel->DroppedFileSize;
            Info.FileDate = MainPanel->DroppedFileDate;
        } else {
            Info.FileSize = GetFileSizeByName(FileName);
            Info.FileDate = GetFileDateTime(FileName);
        }
        Info.DateText = Info.FileDate.isValid() ? Info.FileDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
        Info_Type->setText(Info.TypeDescription);
        Info_Attributes->setText(ImageAttributesText(p));
        if (Info.FileSize > 0) {
            Info_Size->setText(ViewerSizeText(Info.FileSize));
            Info_DateTime->setText(Info.DateText);
        } else {
            Info_Size->setText(QStringLiteral("N/A"));
            Info_DateTime->setText(QStringLiteral("N/A"));
        }
    } catch (...) {
    }
}

// ---- Showing ---------------------------------------------------------------------------

void TFullScreenPreview::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    try {
        raise();
        Pic->setFocus();
        if (MainPanel)
            MainPanel->LoadCustomCursors();
        // Bringing it forward serves events; inside the show of a modal run a key or click
        // that closes the window would come before the modal loop and leave it waiting.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible())
                return;
            ForceForegroundWindow(this);
            Pic->setFocus();
            UpdateViewCursor();
        });
    } catch (...) {
    }
}

void TFullScreenPreview::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- Keys ------------------------------------------------------------------------------

void TFullScreenPreview::PicKeyDown(int key, Qt::KeyboardModifiers shift)
{
    try {
        const Qt::KeyboardModifiers mods = shift & kShiftStates;
        switch (key) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Plus:
        case Qt::Key_Equal: // the plus key without Shift
            ZoomInStep();
            return;
        case Qt::Key_Minus:
            ZoomOutStep();
            return;
        case Qt::Key_Asterisk: // numeric * and Shift+8
        case Qt::Key_Space:
        case Qt::Key_B:
            ZoomToFit();
            return;
        case Qt::Key_A:
        case Qt::Key_Slash:
            ZoomToPercent(100);
            return;
        case Qt::Key_PageUp:
            Pic->SetViewY(Pic->ViewY() - 500);
            return;
        case Qt::Key_PageDown:
            Pic->SetViewY(Pic->ViewY() + 500);
            return;
        case Qt::Key_Up:
            Pic->SetViewY(Pic->ViewY() - 60);
            return;
        case Qt::Key_Down:
            Pic->SetViewY(Pic->ViewY() + 60);
            return;
        case Qt::Key_Left:
            Pic->SetViewX(Pic->ViewX() - 60);
            return;
        case Qt::Key_Right:
            Pic->SetViewX(Pic->ViewX() + 60);
            return;
        case Qt::Key_Home:
            Pic->SetViewXY(0, 0);
            return;
        case Qt::Key_End:
            Pic->SetViewXY(Pic->MaxViewX(), Pic->MaxViewY());
            return;
        case Qt::Key_F12: {
            if (!MainPanel)
                return;
            const double ratio = LensRatio;
            const bool smooth = Settings_.SmoothMagnifier;
            MainPanel->SettingsMenuClick();
            ReadLensSettings();
            if (LensRatio != ratio || Settings_.SmoothMagnifier != smooth)
                LensPrepared = false;
            return;
        }
        case Qt::Key_Control:
            Pic->SetMouseInteract(miSelectZoom);
            SetViewCursor(crMyCross);
            return;
        default:
            break;
        }
        if (key == Qt::Key_0) {
            ZoomToFit();
            return;
        }
        // 1..9 on the main keys or the keypad, without Shift, Ctrl or Alt: n x 100 %.
        if (key >= Qt::Key_1 && key <= Qt::Key_9 &&
            !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            ZoomToPercent((key - Qt::Key_0) * 100.0);
    } catch (...) {
    }
}

void TFullScreenPreview::PicKeyUp(int key, Qt::KeyboardModifiers)
{
    try {
        if (key != Qt::Key_Control || LensShown())
            return;
        Pic->SetMouseInteract(miNone);
        SetViewCursor(GetFillZoom() >= Pic->Zoom() ? crMyManifier : crMyOpenHand);
    } catch (...) {
    }
}

// ---- Mouse -----------------------------------------------------------------------------

bool TFullScreenPreview::PicMouseWheel(bool up, Qt::KeyboardModifiers shift)
{
    try {
        if (shift.testFlag(Qt::ControlModifier) || Settings_.MouseWheelZoom) {
            if (up)
                ZoomInStep();
            else
                ZoomOutStep();
        } else {
            Pic->SetViewY(Pic->ViewY() + (up ? -100 : 100));
        }
    } catch (...) {
    }
    return true;
}

void TFullScreenPreview::PicMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, bool doubleClick, QPoint at)
{
    try {
        if (doubleClick || button == Qt::MiddleButton) {
            close();
            return;
        }
        if (button != Qt::LeftButton)
            return;
        MouseIsDown = true;
        const unsigned mode = Pic->MouseInteract();
        if (mode != miNone && mode != miScroll)
            return;
        const bool inSelection = Pic->Selected() && QRect(QPoint(Pic->XBmp2Scr(Pic->SelX1()), Pic->YBmp2Scr(Pic->SelY1())),
                                                          QPoint(Pic->XBmp2Scr(Pic->SelX2() + 1), Pic->YBmp2Scr(Pic->SelY2() + 1)))
                                                        .contains(at);
        if (!Pic->IsEmpty() && Pic->Zoom() <= LensRatio * 100 && GetFillZoom() + 0.00001 >= Pic->Zoom() && !inSelection) {
            SetViewCursor(crNone);
            Pic->SetMouseInteract(miNone);
            LensActive = true;
            LensPos = at;
            if (LensSize > 0)
                PaintPanel->resize(LensSize, LensSize);
            else
                PaintPanel->setGeometry(0, 0, Pic->ClientWidth(), Pic->ClientHeight());
            const double s = GetLensScale();
            if ((!LensPrepared || LensImageScale_ != s) && (s > 1 || Pic->Bitmap().HasAlphaChannel()))
                PrepareLens();
            const int shape = Settings_.MagnifierShape;
            const QRect r(0, 0, PaintPanel->width(), PaintPanel->height());
            if (LensSize == 0 || shape == 0) {
                PaintPanel->clearMask();
            } else if (shape == 1) {
                QPainterPath path;
                path.addRoundedRect(QRectF(r), 9, 9);
                PaintPanel->setMask(QRegion(path.toFillPolygon().toPolygon()));
            } else {
                PaintPanel->setMask(QRegion(r, QRegion::Ellipse));
            }
            ShowLensAt(at);
            ClipCursorToImage(true);
        } else {
            Pic->SetMouseInteract(miScroll);
        }
    } catch (...) {
    }
}

void TFullScreenPreview::PicMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint at)
{
    try {
        if (QApplication::activeWindow() == this && !Pic->hasFocus())
            Pic->setFocus();
        if (!shift.testFlag(Qt::ControlModifier) &&
            ((Pic->MouseInteract() & (miAnySelect | miSelectZoom)) || Pic->Cursor() == crMyCross) && !LensActive)
            Pic->SetMouseInteract(miScroll);
        if (buttons == Qt::NoButton && (shift & kShiftStates) == Qt::NoModifier) {
            UpdateViewCursor();
            const bool show = at.x() > Pic->ClientWidth() - 5 && at.y() > InfoPanel->y() &&
                              at.y() < InfoPanel->y() + InfoPanel->height();
            if (show != InfoPanel->isVisible()) {
                InfoPanel->setVisible(show);
                if (show)
                    InfoPanel->raise();
            }
        }
        if (LensActive && Pic->MouseInteract() == miNone) {
            LensPos = at;
            const int bx = Pic->XScr2Bmp(at.x()), by = Pic->YScr2Bmp(at.y());
            if (bx >= 0 && bx <= Pic->ImageWidth() && by >= 0 && by <= Pic->ImageHeight()) {
                ShowLensAt(at);
                if (!CursorClipped_)
                    ClipCursorToImage(true);
                SetViewCursor(crNone);
            } else {
                HideLens();
                ClipCursorToImage(false);
                SetViewCursor(crDefault);
            }
        }
    } catch (...) {
    }
}

void TFullScreenPreview::PicMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint)
{
    try {
        if (button == Qt::RightButton) {
            close();
            return;
        }
        MouseIsDown = false;
        if (!shift.testFlag(Qt::ShiftModifier) && !shift.testFlag(Qt::ControlModifier))
            Pic->SetMouseInteract(miNone);
        UpdateViewCursor();
        LensActive = false;
        if (LensShown()) {
            HideLens();
            if (Pic->MouseInteract() == miNone)
                SetViewCursor(crMyManifier);
        }
        ClipCursorToImage(false);
    } catch (...) {
    }
}
