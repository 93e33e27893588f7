// The full-screen viewer: zoom steps, the lens, the file information and how it closes.

#include "editor/FullScreenPreview.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "platform/bitmap/PxBitmap.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

TPxBitmap Gradient(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
    return b;
}

// A viewer over a 1920 x 1080 monitor holding the picture, shown (it is not run modally).
struct Viewer {
    explicit Viewer(TProgramSettings &s, int w, int h) : V(nullptr, s)
    {
        V.setGeometry(0, 0, 1920, 1080);
        V.show();
        QApplication::processEvents();
        if (w > 0)
            V.Pic->SetBitmap(Gradient(w, h));
    }
    TFullScreenPreview V;
};

TEST(FullScreenPreviewZoom, SmallPictureOpensAtFullSizeAndBigOneStepsThroughItsFitZoom)
{
    TProgramSettings s;
    {
        Viewer v(s, 640, 480);
        EXPECT_DOUBLE_EQ(v.V.GetFitZoom(), 100);
        v.V.ZoomToFit();
        EXPECT_DOUBLE_EQ(v.V.Pic->Zoom(), 100);
        v.V.ZoomInStep();
        EXPECT_DOUBLE_EQ(v.V.Pic->Zoom(), 125);
        // Fill enlarges where fit does not.
        EXPECT_DOUBLE_EQ(v.V.GetFillZoom(), 225);
    }
    Viewer v(s, 4000, 3000);
    v.V.ZoomToFit();
    EXPECT_DOUBLE_EQ(v.V.Pic->Zoom(), 36);
    const std::vector<std::pair<bool, double>> steps = {{true, 50}, {false, 36}, {false, 30}, {false, 20},
                                                        {true, 30}, {true, 36}};
    for (auto [in, want] : steps) {
        if (in)
            v.V.ZoomInStep();
        else
            v.V.ZoomOutStep();
        EXPECT_DOUBLE_EQ(v.V.Pic->Zoom(), want) << (in ? "in" : "out");
    }
}

TEST(FullScreenPreviewZoom, KeysZoomAndScroll)
{
    TProgramSettings s;
    Viewer v(s, 4000, 3000);
    v.V.ZoomToFit();
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        double zoom;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Plus, Qt::KeypadModifier, 50}, {Qt::Key_Minus, Qt::NoModifier, 36},
        {Qt::Key_3, Qt::NoModifier, 300},       {Qt::Key_Space, Qt::NoModifier, 36},
        {Qt::Key_A, Qt::NoModifier, 100},       {Qt::Key_0, Qt::KeypadModifier, 36},
        {Qt::Key_Slash, Qt::KeypadModifier, 100}, {Qt::Key_Asterisk, Qt::ShiftModifier, 36},
        {Qt::Key_2, Qt::AltModifier, 36},       {Qt::Key_Equal, Qt::NoModifier, 50},
        {Qt::Key_B, Qt::NoModifier, 36},
    };
    for (const Case &c : cases) {
        v.V.PicKeyDown(c.key, c.mods);
        EXPECT_DOUBLE_EQ(v.V.Pic->Zoom(), c.zoom) << c.key;
    }
    v.V.PicKeyDown(Qt::Key_A, Qt::NoModifier);
    v.V.PicKeyDown(Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(v.V.Pic->ViewX(), 4000 - 1920);
    EXPECT_EQ(v.V.Pic->ViewY(), 3000 - 1080);
    v.V.PicKeyDown(Qt::Key_PageUp, Qt::NoModifier);
    v.V.PicKeyDown(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(v.V.Pic->ViewY(), 3000 - 1080 - 500);
    EXPECT_EQ(v.V.Pic->ViewX(), 4000 - 1920 - 60);
    v.V.PicKeyDown(Qt::Key_Home, Qt::NoModifier);
    EXPECT_EQ(v.V.Pic->ViewX(), 0);
    EXPECT_EQ(v.V.Pic->ViewY(), 0);
    // The wheel scrolls, or zooms with Ctrl or when the setting asks.
    v.V.PicMouseWheel(false, Qt::NoModifier);
    EXPECT_EQ(v.V.Pic->ViewY(), 100);
    v.V.PicMouseWheel(false, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(v.V.Pic->Zoom(), 80);
    s.MouseWheelZoom = true;
    v.V.PicMouseWheel(true, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(v.V.Pic->Zoom(), 100);
}

TEST(FullScreenPreviewLens, SettingsMapToRatioAndSize)
{
    const std::vector<std::pair<int, double>> ratios = {{0, 1.5}, {1, 2}, {2, 2.5}, {3, 3}, {4, 2}, {-1, 2}};
    for (auto [setting, want] : ratios)
        EXPECT_DOUBLE_EQ(LensRatioOfSetting(setting), want) << setting;
    const std::vector<std::pair<int, int>> sizes = {{0, 100}, {1, 150}, {2, 200}, {3, 300}, {4, 400}, {5, 500},
                                                    {6, 550}, {7, 600}, {8, 650}, {9, 0}, {-1, 0}};
    for (auto [setting, want] : sizes)
        EXPECT_EQ(LensSizeOfSetting(setting), want) << setting;
}

TEST(FullScreenPreviewLens, ScaleFollowsPictureSizeAndZoom)
{
    struct Case {
        int64_t pixels;
        double zoom, want;
    };
    const std::vector<Case> cases = {
        {6000000, 100, 1},   // big pictures are shown 1:1
        {2999999, 100, 2.5}, // small ones at the ratio
        {2999999, 20, 2.5},  {3000000, 100, 1.5}, {4000000, 70, 1.5},
        {4000000, 66, 1},    // 1.5 x 0.66 < 1: the lens would shrink
        {5999999, 20, 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LensScaleFor(c.pixels, 2.5, c.zoom), c.want) << c.pixels << " at " << c.zoom;
}

TEST(FullScreenPreviewLens, SourceRectangleAtTheEdges)
{
    struct Case {
        const char *what;
        int cx, cy;
        double s;
        int w, h, iw, ih;
        bool whole;
        double fx, fy;
        TLensCopy want;
    };
    const std::vector<Case> cases = {
        {"inside", 100, 80, 2, 200, 200, 400, 300, false, .5, .5, {0, 0, 100, 60, 200, 200}},
        {"top left: the picture starts inside the lens", 10, 5, 2, 200, 200, 400, 300, false, .5, .5,
         {80, 90, 0, 0, 200, 200}},
        {"bottom right: only what is left", 395, 299, 2, 200, 200, 400, 300, false, .5, .5, {0, 0, 690, 498, 110, 102}},
        {"whole view, centred", 320, 240, 2, 1920, 1080, 640, 480, true, .5, .5, {320, 60, 0, 0, 1280, 960}},
        {"whole view, mouse left of the picture: kept inside", -440, 240, 2, 1920, 1080, 640, 480, true, 200.0 / 1920,
         .5, {640, 60, 0, 0, 1280, 960}},
        {"whole view, wider than the lens, at the left", 10, 540, 1, 1920, 1080, 2000, 1500, true, .5, .5,
         {0, 0, 0, 0, 1920, 1080}},
        {"whole view, wider than the lens, at the right: grows left", 1990, 540, 1, 1920, 1080, 2000, 1500, true, .5,
         .5, {0, 0, 80, 0, 1920, 1080}},
    };
    for (const Case &c : cases) {
        const TLensCopy r = LensCopyRect(c.cx, c.cy, c.s, c.w, c.h, c.iw, c.ih, c.whole, c.fx, c.fy);
        EXPECT_EQ(r.DestX, c.want.DestX) << c.what;
        EXPECT_EQ(r.DestY, c.want.DestY) << c.what;
        EXPECT_EQ(r.SrcX, c.want.SrcX) << c.what;
        EXPECT_EQ(r.SrcY, c.want.SrcY) << c.what;
        EXPECT_EQ(r.Width, c.want.Width) << c.what;
        EXPECT_EQ(r.Height, c.want.Height) << c.what;
    }
}

QPoint ViewPointOf(TFullScreenPreview &v, int bx, int by) { return {v.Pic->XBmp2Scr(bx), v.Pic->YBmp2Scr(by)}; }

TEST(FullScreenPreviewLens, HeldButtonShowsTheEnlargedPictureInShapedLens)
{
    TProgramSettings s;
    s.MagnifierRatio = 1; // 2 x
    s.MagnifierSize = 2;  // 200 pixels
    s.MagnifierShape = 3; // ellipse
    s.SmoothMagnifier = false;
    Viewer v(s, 640, 480);
    v.V.ZoomToFit();
    const QPoint at = ViewPointOf(v.V, 100, 100);
    v.V.PicMouseDown(Qt::LeftButton, Qt::NoModifier, false, at);
    ASSERT_TRUE(v.V.LensShown());
    EXPECT_EQ(v.V.PaintPanel->size(), QSize(200, 200));
    EXPECT_EQ(v.V.PaintPanel->geometry().center(), at - QPoint(1, 1));
    EXPECT_EQ(v.V.Pic->Cursor(), -1) << "the cursor hides under the lens";
    EXPECT_FALSE(v.V.PaintPanel->mask().isEmpty());
    EXPECT_FALSE(v.V.PaintPanel->mask().contains(QPoint(2, 2))) << "an ellipse leaves the corners out";
    EXPECT_EQ(v.V.LensImage.Width(), 1280);
    // The lens centre shows picture pixel (100, 100), its corner (50, 50): 2 x.
    QImage lens(200, 200, QImage::Format_RGB32);
    {
        QPainter p(&lens);
        v.V.PaintBoxPaint(p);
    }
    EXPECT_EQ(QColor(lens.pixel(100, 100)), QColor(100, 100, 0));
    EXPECT_EQ(QColor(lens.pixel(0, 0)), QColor(50, 50, 0));
    EXPECT_EQ(QColor(lens.pixel(1, 1)), QColor(50, 50, 0));
    // Moving off the picture hides it; back on shows it again; the release ends it.
    v.V.PicMouseMove(Qt::LeftButton, Qt::NoModifier, ViewPointOf(v.V, -20, 100));
    EXPECT_FALSE(v.V.LensShown());
    v.V.PicMouseMove(Qt::LeftButton, Qt::NoModifier, ViewPointOf(v.V, 640, 480));
    EXPECT_TRUE(v.V.LensShown()) << "the far edges count as inside";
    v.V.PicMouseUp(Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(v.V.LensShown());
    EXPECT_FALSE(v.V.LensActive);
}

TEST(FullScreenPreviewLens, WholeViewLensAndNoLensWhenZoomedPastTheWindow)
{
    TProgramSettings s;
    s.MagnifierSize = 9;
    s.MagnifierShape = 1;
    Viewer v(s, 640, 480);
    v.V.ZoomToFit();
    v.V.PicMouseDown(Qt::LeftButton, Qt::NoModifier, false, QPoint(960, 540));
    ASSERT_TRUE(v.V.LensShown());
    EXPECT_EQ(v.V.PaintPanel->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(v.V.PaintPanel->mask().isEmpty()) << "a whole-view lens has no shape";
    v.V.PicMouseUp(Qt::LeftButton, Qt::NoModifier, QPoint(960, 540));
    // Zoomed in so that the picture passes the window: the button scrolls instead.
    v.V.ZoomToPercent(300);
    v.V.PicMouseDown(Qt::LeftButton, Qt::NoModifier, false, QPoint(960, 540));
    EXPECT_FALSE(v.V.LensShown());
    EXPECT_EQ(v.V.Pic->MouseInteract(), unsigned(miScroll));
    v.V.PicMouseUp(Qt::LeftButton, Qt::NoModifier, QPoint(960, 540));
    // A sized lens of shape 1 has rounded corners.
    s.MagnifierSize = 3;
    Viewer rounded(s, 640, 480);
    rounded.V.ZoomToFit();
    rounded.V.PicMouseDown(Qt::LeftButton, Qt::NoModifier, false, QPoint(960, 540));
    ASSERT_TRUE(rounded.V.LensShown());
    EXPECT_FALSE(rounded.V.PaintPanel->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(rounded.V.PaintPanel->mask().contains(QPoint(150, 1)));
    EXPECT_TRUE(rounded.V.PaintPanel->mask().contains(QPoint(1, 150)));
}

TEST(FullScreenPreviewInfo, ExifTextsFromParams)
{
    TIOParams p(nullptr);
    EXPECT_TRUE(ExifRowValues(p)[0].isEmpty());
    p.EXIFPresent = true;
    p.EXIFMake = std::string("Canon\0\0", 7);
    p.EXIFDateTimeOriginal = "2024:05:06 07:08:09";
    p.EXIFExposureTime = 1.0 / 125;
    p.EXIFExposureProgram = 7;
    p.EXIFExposureBiasValue = -0.5;
    p.EXIFFNumber = 5.6;
    p.EXIFMaxApertureValue = 4;
    p.EXIFFlash = 0;
    p.EXIFFocalLength = 35;
    p.EXIFMeteringMode = 4;
    // Canon's camera settings: tag 1 with 40 values, the ISO setting at value 16.
    {
        std::vector<uint8_t> d(2 + 12 + 80);
        d[0] = 1;
        d[2] = 1;      // tag 1
        d[4] = 3;      // SHORT
        d[6] = 40;     // count
        d[10] = 14;    // values right behind the directory
        d[14 + 32] = 17; // value 16: "100"
        p.EXIFMakerNote.Data.Data() = d;
        p.EXIFMakerNote.LoadTagDirectory();
    }
    auto v = ExifRowValues(p);
    EXPECT_EQ(v[0], "Canon");
    EXPECT_EQ(v[3], "2024-05-06 07:08:09");
    EXPECT_EQ(v[4], "1/125 sec");
    EXPECT_EQ(v[5], "Portrait");
    EXPECT_EQ(v[6], "-0.5 EV");
    EXPECT_EQ(v[7], "F 5.6");
    EXPECT_EQ(v[8], "F 4");
    EXPECT_EQ(v[9], "100");
    EXPECT_EQ(v[10], "Flash did not fire");
    EXPECT_EQ(v[11], "35 mm");
    EXPECT_EQ(v[12], " Multi-spot");
    p.EXIFISOSpeedRatings[0] = 400;
    p.EXIFExposureTime = 2;
    p.EXIFFlash = 89;
    p.EXIFDateTimeOriginal = "2024-05-06";
    p.EXIFExposureProgram = 9;
    p.EXIFMeteringMode = 255;
    v = ExifRowValues(p);
    EXPECT_EQ(v[4], "2 sec");
    EXPECT_EQ(v[9], "ISO 400");
    EXPECT_EQ(v[10], "Flash fired [auto, red eye reduction]");
    EXPECT_EQ(v[3], "2024-05-06");
    EXPECT_TRUE(v[5].isEmpty());
    EXPECT_TRUE(v[12].isEmpty());
    // Without an exposure time, no bias, no aperture and no "did not fire".
    p.EXIFExposureTime = 0;
    p.EXIFFlash = 0;
    v = ExifRowValues(p);
    EXPECT_TRUE(v[4].isEmpty());
    EXPECT_TRUE(v[6].isEmpty());
    EXPECT_TRUE(v[8].isEmpty());
    EXPECT_TRUE(v[10].isEmpty());
    // Another maker's note is not read as Canon's.
    p.EXIFISOSpeedRatings[0] = 0;
    p.EXIFMake = "Nikon";
    EXPECT_TRUE(ExifRowValues(p)[9].isEmpty());

    TIOParams unknown(nullptr);
    EXPECT_EQ(ImageAttributesText(unknown), "N/A");
    unknown.FileType = pxftJPEG;
    unknown.Width = 6000;
    unknown.Height = 4000;
    EXPECT_EQ(ImageAttributesText(unknown), "6000 x 4000 (24.00MP)   24bit");
    EXPECT_EQ(ViewerSizeText(1025), "2KB");
    EXPECT_EQ(ViewerSizeText(5 * 1024 * 1024), "5,120KB");
}

bool RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(FullScreenPreviewInfo, PhotographWrittenByExiftoolFillsThePanel)
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath("photo.jpg");
    {
        TPxBitmap b = Gradient(320, 200);
        TPicIO io(&b);
        io.SaveToFile(jpg.toStdString());
        ASSERT_FALSE(io.Aborting);
    }
    if (!RunTool("exiftool", {"-overwrite_original", "-EXIF:Make=Canon", "-EXIF:Model=Test EOS", "-EXIF:ExposureTime=1/125",
                          "-EXIF:MeteringMode#=4", "-EXIF:DateTimeOriginal=2024:05:06 07:08:09", "-EXIF:FNumber=8",
                          "-EXIF:ISO=200", "-EXIF:Flash#=16", jpg}))
        GTEST_SKIP() << "exiftool is not installed";
    TProgramSettings s;
    TFullScreenPreview v(nullptr, s);
    v.FileName = jpg;
    ASSERT_TRUE(v.LoadImage());
    ASSERT_FALSE(v.Pic->IsEmpty());
    auto cell = [&](int r) { return v.Grid->item(r, 1)->text(); };
    EXPECT_EQ(v.Grid->item(4, 0)->text(), "Exposure Time");
    EXPECT_EQ(cell(0), "Canon");
    EXPECT_EQ(cell(1), "Test EOS");
    EXPECT_EQ(cell(3), "2024-05-06 07:08:09");
    EXPECT_EQ(cell(4), "1/125 sec");
    EXPECT_EQ(cell(7), "F 8");
    EXPECT_EQ(cell(9), "ISO 200");
    EXPECT_EQ(cell(10), "Flash did not fire [off]");
    EXPECT_EQ(cell(12), " Multi-spot");
    EXPECT_EQ(v.Info_FileName->text(), "photo.jpg");
    EXPECT_EQ(v.Info_FolderName->text(), dir.path() + "/");
    EXPECT_EQ(v.Info_Attributes->text(), "320 x 200 (0.06MP)   24bit");
    EXPECT_TRUE(v.Info_Size->text().endsWith("KB"));
    EXPECT_EQ(v.Info_DateTime->text().size(), 19);

    // A photograph without EXIF leaves the values empty; an unreadable file shows N/A.
    const QString plain = dir.filePath("plain.jpg");
    {
        TPxBitmap b = Gradient(32, 20);
        TPicIO io(&b);
        io.SaveToFile(plain.toStdString());
    }
    v.FileName = plain;
    ASSERT_TRUE(v.LoadImage());
    EXPECT_TRUE(cell(0).isEmpty());
    EXPECT_TRUE(cell(4).isEmpty());
    const QString junk = dir.filePath("junk.png");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    v.FileName = junk;
    v.LoadImage();
    EXPECT_TRUE(v.Pic->IsEmpty());
    EXPECT_EQ(v.Info_Attributes->text(), "N/A");
}

TEST(FullScreenPreviewInfo, PanelAppearsAtTheRightEdge)
{
    TProgramSettings s;
    Viewer v(s, 640, 480);
    v.V.Pic->setFocus();
    EXPECT_EQ(v.V.InfoPanel->geometry(), QRect(1920 - 300, (1080 - 500) / 2, 300, 500));
    v.V.PicMouseMove(Qt::NoButton, Qt::NoModifier, QPoint(1918, 540));
    EXPECT_TRUE(v.V.InfoPanel->isVisible());
    v.V.PicMouseMove(Qt::NoButton, Qt::NoModifier, QPoint(1918, 290)); // its top edge: outside
    EXPECT_FALSE(v.V.InfoPanel->isVisible());
    v.V.PicMouseMove(Qt::NoButton, Qt::NoModifier, QPoint(1918, 291));
    EXPECT_TRUE(v.V.InfoPanel->isVisible());
    v.V.PicMouseMove(Qt::NoButton, Qt::NoModifier, QPoint(1900, 540));
    EXPECT_FALSE(v.V.InfoPanel->isVisible());
}

// Runs `act` once the modal window is up (showing it serves events already).
void WhenShown(QDialog &d, std::function<void()> act)
{
    auto *t = new QTimer(&d);
    QObject::connect(t, &QTimer::timeout, &d, [&d, t, act] {
        if (!d.isVisible())
            return;
        t->stop();
        act();
    });
    t->start(10);
}

TEST(FullScreenPreviewClose, EscMiddlePressRightReleaseAndDoubleClickClose)
{
    TProgramSettings s;
    struct Case {
        const char *what;
        std::function<void(TFullScreenPreview &)> act;
    };
    auto mouse = [](QEvent::Type t, Qt::MouseButton b) {
        return [t, b](TFullScreenPreview &v) {
            QMouseEvent e(t, QPointF(500, 500), v.Pic->viewport()->mapToGlobal(QPointF(500, 500)), b,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
            QApplication::sendEvent(v.Pic->viewport(), &e);
        };
    };
    const std::vector<Case> cases = {
        {"Esc", [](TFullScreenPreview &v) {
             QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(v.Pic, &e);
         }},
        {"middle press", mouse(QEvent::MouseButtonPress, Qt::MiddleButton)},
        {"right release", mouse(QEvent::MouseButtonRelease, Qt::RightButton)},
        {"double click", mouse(QEvent::MouseButtonDblClick, Qt::LeftButton)},
    };
    for (const Case &c : cases) {
        TFullScreenPreview v(nullptr, s);
        v.Pic->SetBitmap(Gradient(64, 64));
        bool closedByAct = false;
        WhenShown(v, [&] {
            c.act(v);
            closedByAct = !v.isVisible();
            if (!closedByAct)
                v.reject();
        });
        v.exec();
        EXPECT_TRUE(closedByAct) << c.what;
    }
    // A left press and release or a right press leave it open.
    TFullScreenPreview v(nullptr, s);
    v.Pic->SetBitmap(Gradient(64, 64));
    bool open = false;
    WhenShown(v, [&] {
        mouse(QEvent::MouseButtonPress, Qt::RightButton)(v);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton)(v);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton)(v);
        open = v.isVisible();
        v.reject();
    });
    v.exec();
    EXPECT_TRUE(open);
}

} // namespace
