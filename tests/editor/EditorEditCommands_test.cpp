// The editor's edit commands on a view: undo and redo, turns and flips, delete, crop and
// the clipboard.

#include "EditorFixture.h"

#include "platform/bitmap/qt/PxBitmapQt.h"

#include <QClipboard>
#include <QMimeData>

#include <set>

namespace {

// Same size and the same colours (24-bit pictures).
bool SamePixels(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.Row24(y)[x] == b.Row24(y)[x]))
                return false;
    return true;
}

TRGB C(int i) { return PxRGB(uint8_t(10 + i * 20), uint8_t(200 - i * 10), uint8_t(i * 30)); }

// a b c
// d e f
TPxBitmap ThreeByTwo()
{
    TPxBitmap b(3, 2, px24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            b.Row24(y)[x] = C(y * 3 + x);
    return b;
}

std::vector<int> Layout(const TPxBitmap &b)
{
    // Each pixel's index in the 3 x 2 fixture, row by row.
    std::vector<int> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            for (int i = 0; i < 6; ++i)
                if (b.Row24(y)[x] == C(i))
                    out.push_back(i);
    return out;
}

TPxBitmap Filled(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = c;
    return b;
}

class EditCommands : public EditorFixture {};

TEST_F(EditCommands, QuarterTurnsAndFlipsAreExact)
{
    struct Case {
        char Letter;
        int W, H;
        std::vector<int> Want;
    };
    // a=0 b=1 c=2 / d=3 e=4 f=5
    const Case cases[] = {
        {'R', 2, 3, {3, 0, 4, 1, 5, 2}},
        {'L', 2, 3, {2, 5, 1, 4, 0, 3}},
        {'8', 3, 2, {5, 4, 3, 2, 1, 0}},
        {'H', 3, 2, {2, 1, 0, 5, 4, 3}},
        {'V', 3, 2, {3, 4, 5, 0, 1, 2}},
    };
    for (const Case &c : cases) {
        Frame->Pic->Proc().ClearAllUndo();
        Frame->Pic->SetBitmap(ThreeByTwo());
        Frame->RotateFlip(c.Letter);
        SCOPED_TRACE(std::string(1, c.Letter));
        ASSERT_EQ(Frame->Pic->ImageWidth(), c.W);
        ASSERT_EQ(Frame->Pic->ImageHeight(), c.H);
        EXPECT_EQ(Layout(Frame->Pic->Bitmap()), c.Want);
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
    }
}

TEST_F(EditCommands, CaptionsTravelWithUndoAndRedo)
{
    Frame->Pic->SetBitmap(Picture(40, 30));
    Frame->Pic->Select(0, 0, 10, 10);
    Frame->DeleteMenuClick();
    Frame->RotateFlip('H');
    ASSERT_EQ(Frame->UndoCaptions(), (QStringList{QStringLiteral("Flip"), QStringLiteral("Del")}));
    Frame->MenuUndoClick();
    EXPECT_EQ(Frame->Pic->Proc().RedoCaption(0), "Flip");
    Frame->MenuUndoClick();
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    EXPECT_EQ(Frame->Pic->Proc().RedoCaption(0), "Del");
    EXPECT_TRUE(SamePixels(Frame->Pic->Bitmap(), Picture(40, 30)));
    Frame->MenuRedoClick();
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("Del")});
    EXPECT_EQ(Frame->Pic->Proc().RedoCaption(0), "Flip");
}

TEST_F(EditCommands, UndoAfterACropAtThreeHundredGivesTheLargerPictureAtHundred)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(200, 100));
    Frame->Pic->Select(10, 10, 60, 50);
    Frame->Pic->SetZoom(300);
    Frame->BntCropClick();
    ASSERT_EQ(Frame->Pic->ImageWidth(), 50);
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 300);
    Frame->MenuUndoClick();
    EXPECT_EQ(Frame->Pic->ImageWidth(), 200);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 100);
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 100);
    // Same size back and forth keeps the zoom.
    Frame->Pic->SetZoom(300);
    Frame->RotateFlip('H');
    Frame->MenuUndoClick();
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 300);
}

TEST_F(EditCommands, DeleteClearsTheSelectedShapeOnlyAndStoresOneStep)
{
    const TRGB red = PxRGB(255, 0, 0), white = PxRGB(255, 255, 255);
    // Rectangle: every pixel inside, none outside.
    Frame->Pic->SetBitmap(Filled(40, 30, red));
    Frame->Pic->Select(5, 5, 15, 12);
    Frame->DeleteMenuClick();
    const TPxBitmap &b = Frame->Pic->Bitmap();
    EXPECT_EQ(b.Row24(5)[5], white);
    EXPECT_EQ(b.Row24(11)[14], white);
    EXPECT_EQ(b.Row24(12)[14], red);
    EXPECT_EQ(b.Row24(11)[15], red);
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("Del")});

    // Ellipse: the corners of its bounding rectangle stay.
    Frame->Pic->Proc().ClearAllUndo();
    Frame->Pic->SetBitmap(Filled(40, 30, red));
    Frame->Pic->SelectEllipse(0, 0, 40, 30);
    Frame->DeleteMenuClick();
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(15)[20], white);
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(0)[0], red);
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(29)[39], red);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

TEST_F(EditCommands, DeleteOnATransparentPictureLeavesAlphaZero)
{
    TPxBitmap b = Filled(20, 20, PxRGB(0, 0, 255));
    TPxMask &a = b.AlphaChannel(255);
    a.At(0, 0) = 0; // one transparent pixel makes it a transparent picture
    a.SyncFull();
    Frame->Pic->SetBitmap(b);
    Frame->Pic->Select(4, 4, 10, 10);
    Frame->DeleteMenuClick();
    const TPxMask *r = Frame->Pic->Bitmap().AlphaChannelPtr();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->At(4, 4), 0);
    EXPECT_EQ(r->At(9, 9), 0);
    EXPECT_EQ(r->At(10, 10), 255);
    EXPECT_EQ(r->At(15, 3), 255);
    // An opaque picture keeps its alpha.
    TPxBitmap o = Filled(20, 20, PxRGB(0, 0, 255));
    o.AlphaChannel(255);
    Frame->Pic->SetBitmap(o);
    Frame->Pic->Select(4, 4, 10, 10);
    Frame->DeleteMenuClick();
    EXPECT_EQ(Frame->Pic->Bitmap().AlphaChannelPtr()->At(5, 5), 255);
}

TEST_F(EditCommands, CropOfAnEllipseGivesWhiteCorners)
{
    Frame->Pic->SetBackgroundColor(QColor(10, 20, 30));
    Frame->Pic->SetBitmap(Filled(60, 40, PxRGB(0, 128, 0)));
    Frame->Pic->SelectEllipse(10, 5, 50, 35);
    Frame->BntCropClick();
    const TPxBitmap &b = Frame->Pic->Bitmap();
    ASSERT_EQ(b.Width(), 40);
    ASSERT_EQ(b.Height(), 30);
    EXPECT_EQ(b.Row24(0)[0], PxRGB(255, 255, 255));
    EXPECT_EQ(b.Row24(29)[39], PxRGB(255, 255, 255));
    EXPECT_EQ(b.Row24(15)[20], PxRGB(0, 128, 0));
    // The view's own background is back.
    EXPECT_EQ(Frame->Pic->BackgroundColor(), QColor(10, 20, 30));
}

TEST_F(EditCommands, CropWithoutASelectionAsksForOne)
{
    Frame->Pic->SetBitmap(Picture(30, 20));
    Frame->BntCropClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("请先在图像中选择一定区域！"));
    EXPECT_EQ(Asked[0].Type, QMessageBox::Information);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 30);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    ASSERT_FALSE(Asked.empty());
    EXPECT_TRUE(FlagWhileAsked[0]);
}

TEST_F(EditCommands, SelectAllNoneAndInvert)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(640, 480));
    Frame->MenuSelectAllClick();
    ASSERT_TRUE(Frame->Pic->Selected());
    EXPECT_EQ(Frame->Pic->SelX2(), 639);
    EXPECT_EQ(Frame->Pic->SelY2(), 479);
    EXPECT_EQ(Frame->StatusBar->Panels[2].Text, QStringLiteral("选择区域：640 x 480"));
    Frame->MenuSelectNoneClick();
    EXPECT_FALSE(Frame->Pic->Selected());
    Frame->MenuInvertSelectionClick(); // nothing to invert
    EXPECT_FALSE(Frame->Pic->Selected());
    Frame->Pic->Select(0, 0, 10, 10);
    Frame->MenuInvertSelectionClick();
    EXPECT_FALSE(Frame->Pic->IsPointInsideSelection(5, 5));
    EXPECT_TRUE(Frame->Pic->IsPointInsideSelection(100, 100));
}

// ---- Clipboard ------------------------------------------------------------------------

TEST_F(EditCommands, CopyGivesTheBoundingRectangleWhiteUnderTransparency)
{
    TPxBitmap b = Picture(50, 40);
    TPxMask &a = b.AlphaChannel(255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 10; ++x)
            a.At(x, y) = 0;
    a.SyncFull();
    Frame->Pic->SetBitmap(b);
    Frame->Pic->SelectEllipse(5, 5, 25, 35);
    Frame->CopyImageToClipboard(true);
    const QImage img = QGuiApplication::clipboard()->image();
    ASSERT_EQ(img.size(), QSize(20, 30));
    // Transparent part: white; the shape's outside copied as it is.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(10, 0).red(), 10 + 5 + 5);
    EXPECT_EQ(img.pixelColor(19, 29).green(), 34);
    EXPECT_EQ(img.pixelColor(19, 29).alpha(), 255);
}

TEST_F(EditCommands, CopyReducesToAtMost256ColoursWhenAsked)
{
    // 64 x 64 x several values: far more than 256 colours.
    TPxBitmap b(128, 128, px24bit);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 2), uint8_t(y * 2), uint8_t((x + y)));
    Frame->Pic->SetBitmap(b);
    auto colours = [] {
        const QImage img = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        std::set<QRgb> s;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                s.insert(img.pixel(x, y));
        return s.size();
    };
    Settings.ConvertTo256 = false;
    Frame->CopyImageToClipboard(true);
    EXPECT_GT(colours(), 256u);
    Settings.ConvertTo256 = true;
    Frame->CopyImageToClipboard(false);
    EXPECT_GT(colours(), 256u);
    Frame->CopyImageToClipboard(true);
    EXPECT_LE(colours(), 256u);
}

TEST_F(EditCommands, PasteTakesAnImageAndRefusesWhatDoesNotDecode)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(30, 20));
    const TPxBitmap before = Frame->Pic->Bitmap();
    QGuiApplication::clipboard()->clear();
    Frame->BntPasteClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("剪贴板中没有图像可供粘贴。"));

    // Junk offered as a PNG.
    auto *junk = new QMimeData;
    junk->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n not really", 20));
    QGuiApplication::clipboard()->setMimeData(junk);
    Frame->BntPasteClick();
    ASSERT_EQ(Asked.size(), 2u);
    EXPECT_EQ(Asked[1].Text, QStringLiteral("剪贴板中没有图像可供粘贴。"));
    EXPECT_TRUE(SamePixels(Frame->Pic->Bitmap(), before));
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);

    // A real picture, pixel for pixel, at 100 % when the size changes.
    Frame->Pic->SetZoom(300);
    const TPxBitmap pasted = Picture(70, 50);
    QGuiApplication::clipboard()->setImage(PxToQImage(pasted));
    Frame->BntPasteClick();
    EXPECT_TRUE(SamePixels(Frame->Pic->Bitmap(), pasted));
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 100);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

TEST_F(EditCommands, PastedDrawingsTakeTheirOwnSizeAndAnEmptyOneClearsTheView)
{
    Frame->Pic->SetBitmap(Picture(30, 20));
    auto *svg = new QMimeData;
    svg->setData(QStringLiteral("image/svg+xml"),
                 "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='24'>"
                 "<rect x='0' y='0' width='20' height='24' fill='#ff0000'/></svg>");
    QGuiApplication::clipboard()->setMimeData(svg);
    Frame->BntPasteClick();
    ASSERT_EQ(Frame->Pic->ImageWidth(), 40);
    ASSERT_EQ(Frame->Pic->ImageHeight(), 24);
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(10)[5], PxRGB(255, 0, 0));
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(10)[35], PxRGB(255, 255, 255));

    // One larger than a picture file may be is refused, and the picture stays.
    auto *huge = new QMimeData;
    huge->setData(QStringLiteral("image/svg+xml"),
                  "<svg xmlns='http://www.w3.org/2000/svg' width='20000' height='15000'></svg>");
    QGuiApplication::clipboard()->setMimeData(huge);
    Frame->BntPasteClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 40);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
    Asked.clear();

    auto *empty = new QMimeData;
    empty->setData(QStringLiteral("image/svg+xml"),
                   "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='24'></svg>");
    QGuiApplication::clipboard()->setMimeData(empty);
    Frame->BntPasteClick();
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(Frame->Pic->ImageWidth(), 0);
}

TEST_F(EditCommands, CutCopiesThenDeletes)
{
    Frame->Pic->SetBitmap(Filled(20, 20, PxRGB(0, 0, 200)));
    Frame->Pic->Select(2, 2, 8, 6);
    Frame->BntCutClick();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(6, 4));
    EXPECT_EQ(QGuiApplication::clipboard()->image().pixelColor(0, 0), QColor(0, 0, 200));
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(2)[2], PxRGB(255, 255, 255));
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("Del")});
}

} // namespace
