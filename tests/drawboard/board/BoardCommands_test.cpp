// The drawing board's commands: object and image pastes, delete, copy, fill, watermark,
// merge, crop and blur, on an offscreen board with the process's own clipboard.
#include "BoardFixture.h"

#include "drawboard/board/ColorPanel.h"
#include "editor/ExpandCanvas.h"
#include "shell/KorvexTrackBar.h"

#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QToolButton>

namespace {

class BoardCommands : public BoardFixture {
protected:
    void TearDown() override
    {
        TTextBoard::WatermarkDialogHook = nullptr;
        TTextBoard::ExpandCanvasHook = nullptr;
        BoardFixture::TearDown();
    }
    static QClipboard *Clip() { return QGuiApplication::clipboard(); }
    static TRGB Grey(uint8_t v) { return TRGB{v, v, v}; }
    // The pasted objects' left edges, in drawing order, from `from` on.
    std::vector<int> LeftsFrom(int from)
    {
        TVectLayer &L = Board->PicV->Layer();
        std::vector<int> r;
        for (int k = from; k < L.ObjectCount(); ++k)
            r.push_back(L.GetObjectLeft(L.GetObjectByOrder(k)));
        return r;
    }
};

TEST_F(BoardCommands, ObjectPastesStepTenPixelsAndStartAgain)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    AddObject(vokBOX); // left 20
    b.CopySelection();
    ASSERT_TRUE(TVectLayer::ClipboardHasObjects());
    for (int k = 0; k < 3; ++k)
        b.PasteFromClipboard();
    EXPECT_EQ(LeftsFrom(1), (std::vector<int>{30, 40, 50}));
    EXPECT_EQ(L.SelectionCount(), 1); // the last paste is selected
    // A copy starts the offsets again.
    b.CopySelection();
    b.PasteFromClipboard();
    EXPECT_EQ(LeftsFrom(4).back(), 60); // the selected copy at 50, plus 10
    // The 21st paste in a row uses 10 again.
    b.PasteCount = 1;
    L.UnselectAllObjects();
    L.AddToSelection(L.GetObjectByOrder(0));
    b.CopySelection();
    for (int k = 0; k < 21; ++k)
        b.PasteFromClipboard();
    const std::vector<int> lefts = LeftsFrom(L.ObjectCount() - 21);
    EXPECT_EQ(lefts[19], 20 + 200);
    EXPECT_EQ(lefts[20], 20 + 10);
    // A cut restarts them too, and removes the originals with an undo step.
    const int before = L.ObjectCount();
    const int steps = b.Undo->Count();
    b.CutSelection();
    EXPECT_EQ(L.ObjectCount(), before - 1);
    EXPECT_GT(b.Undo->Count(), steps);
    EXPECT_EQ(b.PasteCount, 1);
}

TEST_F(BoardCommands, PastedBitmapObjectsShareTheirBitmap)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokBITMAP);
    TPxBitmap pic = Picture(40, 30, 90);
    L.SetObjectBitmap(i, &pic);
    AddObject(vokBOX);
    L.AddToSelection(i);
    b.CopySelection();
    for (int k = 0; k < 3; ++k)
        b.PasteFromClipboard();
    EXPECT_EQ(L.ObjectCount(), 8);
    // The original and its three copies hold one bitmap.
    EXPECT_EQ(L.BitmapRefCount(L.Obj(i)->BitmapIndex), 4);
}

TEST_F(BoardCommands, ImagePasteBecomesABitmapObject)
{
    const struct {
        int PicW, PicH;
        QSize Image;
        bool Pasted;
        int Offset;
    } cases[] = {
        {400, 300, {30, 20}, true, 15}, {50, 50, {30, 20}, true, 15}, {40, 40, {30, 20}, true, 0},
        {400, 300, {1, 20}, false, 0},  {400, 300, {20, 1}, false, 0}, {49, 300, {8, 8}, true, 0},
    };
    for (const auto &c : cases) {
        TTextBoard &b = MakeBoard();
        TVectLayer &L = b.PicV->Layer();
        b.PicV->SetBitmap(Picture(c.PicW, c.PicH));
        b.WatermarkShadow->setChecked(true);
        b.WatermarkBackground->setChecked(false);
        b.WatermarkTrans->setValue(50);
        b.Shadows[9] = TShadowParams{6, 7, 8, 90};
        b.ChooseTool(btRectangle1);
        QImage img(c.Image, QImage::Format_RGB32);
        img.fill(QColor(10, 20, 30));
        Clip()->setImage(img);
        b.PasteFromClipboard();
        ASSERT_EQ(L.ObjectCount(), c.Pasted ? 1 : 0) << c.PicW << "x" << c.PicH;
        if (!c.Pasted)
            continue;
        const int i = L.GetObjectByOrder(0);
        EXPECT_EQ(L.GetObjectKind(i), int(vokBITMAP));
        EXPECT_EQ(L.GetObjectStyleText(i), "ClipboardBMP");
        EXPECT_EQ(L.GetObjectLeft(i), c.Offset) << c.PicW << "x" << c.PicH;
        EXPECT_EQ(L.GetObjectTop(i), c.Offset) << c.PicW << "x" << c.PicH;
        EXPECT_EQ(L.GetObjectWidth(i), c.Image.width());
        EXPECT_EQ(L.GetObjectHeight(i), c.Image.height());
        EXPECT_EQ(L.GetObjectAlpha(i), BoardAlphaOfPosition(50));
        EXPECT_EQ(L.GetObjectBrushStyle(i), 1); // no background
        EXPECT_TRUE(L.GetObjectSoftShadow(i)->Enabled);
        EXPECT_EQ(L.GetObjectSoftShadow(i)->Intensity, 90);
        EXPECT_TRUE(L.IsObjectSelected(i));
        EXPECT_EQ(b.CurrentTool, btSelectObject);
        ASSERT_NE(L.GetObjectBitmap(i), nullptr);
        EXPECT_EQ(L.GetObjectBitmap(i)->GetPixel(0, 0), (TRGB{30, 20, 10}));
    }
}

TEST_F(BoardCommands, ImagePasteTakesTheVisibleCornerAndDrawings)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    b.resize(600, 500);
    b.PicV->SetBitmap(Picture(3000, 2000));
    b.PicV->SetZoom(200);
    b.PicV->SetViewXY(400, 300);
    Clip()->setImage(QImage(10, 10, QImage::Format_RGB32));
    b.PasteFromClipboard();
    ASSERT_EQ(L.ObjectCount(), 1);
    EXPECT_EQ(L.GetObjectLeft(L.GetObjectByOrder(0)), 200 + 15);
    EXPECT_EQ(L.GetObjectTop(L.GetObjectByOrder(0)), 150 + 15);
    // A drawing is drawn at its own size on white.
    auto *m = new QMimeData;
    m->setData(QStringLiteral("image/svg+xml"),
               "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
               "<rect x='0' y='0' width='20' height='30' fill='#ff0000'/></svg>");
    Clip()->setMimeData(m);
    b.PasteFromClipboard();
    ASSERT_EQ(L.ObjectCount(), 2);
    const int i = L.GetObjectByOrder(1);
    EXPECT_EQ(L.GetObjectWidth(i), 40);
    const TPxBitmap *bmp = L.GetObjectBitmap(i);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->GetPixel(5, 5), (TRGB{0, 0, 255}));
    EXPECT_EQ(bmp->GetPixel(35, 5), (TRGB{255, 255, 255}));
    // One larger than the image I/O reads is ignored: its size comes from another program.
    for (const char *size : {"width='70000' height='70000'", "width='20000' height='15000'"}) {
        auto *huge = new QMimeData;
        huge->setData(QStringLiteral("image/svg+xml"),
                      QByteArray("<svg xmlns='http://www.w3.org/2000/svg' ") + size + "></svg>");
        Clip()->setMimeData(huge);
        b.PasteFromClipboard();
        EXPECT_EQ(L.ObjectCount(), 2) << size;
    }
}

TEST_F(BoardCommands, DeleteOnTheCanvasLeavesWhiteAndTheGreyBackground)
{
    TTextBoard &b = MakeBoard();
    b.PicV->SetBackgroundColor(QColor(128, 128, 128));
    b.ChooseTool(btSelectImage);
    b.PicV->Select(10, 10, 20, 20);
    const int steps = b.Undo->Count();
    b.BntDeleteClick();
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(10, 10), Grey(255));
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(19, 19), Grey(255));
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(20, 20), Grey(200));
    EXPECT_EQ(b.PicV->BackgroundColor(), QColor(128, 128, 128));
    EXPECT_FALSE(b.PicV->Selected());
    EXPECT_TRUE(b.BitmapChanged);
    EXPECT_GT(b.Undo->Count(), steps);
    b.BntUndoClick();
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(10, 10), Grey(200));
    // Without canvas mode it removes the selected objects, undoably.
    b.ChooseTool(btSelectObject);
    AddObject(vokBOX);
    AddObject(vokELLIPSE);
    b.PicV->Layer().SelectAllObjects();
    b.BntDeleteClick();
    EXPECT_EQ(b.PicV->Layer().ObjectCount(), 0);
    b.BntUndoClick();
    EXPECT_EQ(b.PicV->Layer().ObjectCount(), 2);
}

TEST_F(BoardCommands, CopyingTransparentPixelsGivesAnOpaquePictureWhiteBehind)
{
    TTextBoard &b = MakeBoard();
    TPxBitmap pic = Picture(40, 40, 50);
    TPxMask &a = pic.AlphaChannel(255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            a.At(x, y) = 0;
    a.SyncFull();
    b.PicV->SetBitmap(pic);
    b.ChooseTool(btSelectImage);
    b.PicV->Select(10, 10, 30, 30);
    b.CopySelection();
    const QImage got = Clip()->image();
    ASSERT_EQ(got.size(), QSize(20, 20));
    EXPECT_FALSE(got.hasAlphaChannel() && QColor(got.pixel(0, 0)).alpha() < 255);
    EXPECT_EQ(QColor(got.pixel(2, 2)), QColor(255, 255, 255));   // was transparent
    EXPECT_EQ(QColor(got.pixel(15, 15)), QColor(50, 50, 50));   // opaque stays
}

TEST_F(BoardCommands, CopyingACanvasAreaTakesThePictureAndLeavesTheObjectsToTheirOwnCopy)
{
    // The canvas tool works on the picture under the objects: copy, like delete and blur,
    // takes its pixels; the objects drawn over it go to the clipboard as objects.
    TTextBoard &b = MakeBoard();
    b.PicV->SetBitmap(Picture(100, 80, 50));
    const int box = AddObject(vokBOX, false, true); // a filled box over (20, 30) .. (119, 69)
    b.PicV->Layer().SetObjectBrushColor(box, TColor(0x0000FF));
    b.ChooseTool(btSelectImage);
    b.PicV->Select(10, 20, 60, 60);
    b.CopySelection();
    const QImage got = Clip()->image();
    ASSERT_EQ(got.size(), QSize(50, 40));
    for (QPoint p : {QPoint(2, 2), QPoint(25, 25), QPoint(49, 39)})
        EXPECT_EQ(QColor(got.pixel(p)), QColor(50, 50, 50)) << p.x() << "," << p.y();
    EXPECT_EQ(b.PicV->Layer().ObjectCount(), 1);
}

TEST_F(BoardCommands, FillChangesTheAreaAndOutsideThePictureNothing)
{
    TTextBoard &b = MakeBoard();
    b.resize(900, 700);
    b.PicV->SetBitmap(Picture(100, 80));
    b.ChooseTool(btFloodFill);
    b.FillWithColor->SetColor(0x0000FF); // red
    const int steps = b.Undo->Count();
    // The grey margin around the small picture.
    b.FloodFillAtPoint(b.PicV->XBmp2Scr(150), b.PicV->YBmp2Scr(40));
    EXPECT_EQ(b.Undo->Count(), steps);
    EXPECT_FALSE(b.BitmapChanged);
    b.FloodFillAtPoint(b.PicV->XBmp2Scr(10), b.PicV->YBmp2Scr(10));
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(99, 79), (TRGB{0, 0, 255}));
    EXPECT_TRUE(b.BitmapChanged);
    EXPECT_GT(b.Undo->Count(), steps);
    b.BntUndoClick();
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(99, 79), Grey(200));
}

TEST_F(BoardCommands, WatermarkFromAFile)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    const QString small = Dir.filePath(QStringLiteral("small.png")), mark = Dir.filePath(QStringLiteral("mark.png"));
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.fill(Qt::blue);
    ASSERT_TRUE(tiny.save(small));
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int x = 5; x < 15; ++x)
        img.setPixel(x, 10, qRgb(0, 0, 0));
    ASSERT_TRUE(img.save(mark));
    QString file;
    TTextBoard::WatermarkDialogHook = [&](TTextBoard &, const QString &) { return file; };

    // Cancelled: back on the select tool.
    b.ChooseTool(btRectangle1);
    b.BntWatermarkClick();
    EXPECT_EQ(b.CurrentTool, btSelectObject);
    // A picture under 3 pixels gets 50 x 50.
    file = small;
    b.BntWatermarkClick();
    EXPECT_EQ(b.PicV->GetVectorTool(), 32u);
    EXPECT_TRUE(b.BntWatermark->isChecked());
    EXPECT_EQ(L.GetObjectWidth(kPxVTemplate), 50);
    EXPECT_EQ(L.GetObjectHeight(kPxVTemplate), 50);
    EXPECT_EQ(QString::fromStdString(L.GetObjectStyleText(kPxVTemplate)), small);
    EXPECT_EQ(b.PicV->Cursor(), 1780);
    // Without its background the corner colour turns transparent.
    b.WatermarkBackground->setChecked(false);
    file = mark;
    b.BntWatermarkClick();
    EXPECT_EQ(L.GetObjectWidth(kPxVTemplate), 30);
    const TPxBitmap *t = L.GetObjectBitmap(kPxVTemplate);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->HasAlphaChannel());
    EXPECT_EQ(t->AlphaChannelPtr()->At(0, 0), 0);
    EXPECT_EQ(t->AlphaChannelPtr()->At(29, 19), 0);
    EXPECT_EQ(t->AlphaChannelPtr()->At(5, 10), 255);
    EXPECT_EQ(L.GetObjectBrushStyle(kPxVTemplate), 1);
    // The next dialog starts at the last file.
    QString started;
    TTextBoard::WatermarkDialogHook = [&](TTextBoard &, const QString &s) {
        started = s;
        return QString();
    };
    b.BntWatermarkClick();
    EXPECT_EQ(started, mark);
    // A file that does not load is ignored.
    const QString bad = Dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    file = bad;
    TTextBoard::WatermarkDialogHook = [&](TTextBoard &, const QString &) { return file; };
    b.BntWatermarkClick();
    EXPECT_EQ(b.CurrentTool, btSelectObject);
    EXPECT_EQ(L.ObjectCount(), 0);
}

TEST_F(BoardCommands, MergeAllBurnsOnlyInsideAndUndoBringsBothBack)
{
    TTextBoard &b = MakeBoard(); // 400 x 300, grey 200
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokBOX, false, true); // filled
    L.SetObjectBounds(i, 350, 100, 450, 150);     // half outside on the right
    L.SetObjectBrushColor(i, 0x0000FF);
    L.SetObjectPenColor(i, 0x0000FF);
    b.Flatten1Click();
    EXPECT_EQ(L.ObjectCount(), 0);
    EXPECT_EQ(b.PicV->ImageWidth(), 400);
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(380, 125), (TRGB{0, 0, 255}));
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(340, 125), Grey(200));
    EXPECT_TRUE(b.ObjectsChanged && b.BitmapChanged);
    b.BntUndoClick();
    EXPECT_EQ(L.ObjectCount(), 1);
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(380, 125), Grey(200));
    // Merging the one selected object leaves the others.
    const int other = AddObject(vokELLIPSE);
    L.UnselectAllObjects();
    L.AddToSelection(L.GetObjectByOrder(0));
    b.Flatten2Click();
    EXPECT_EQ(L.ObjectCount(), 1);
    EXPECT_EQ(L.GetObjectByOrder(0), other);
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(380, 125), (TRGB{0, 0, 255}));
}

TEST_F(BoardCommands, CropMovesTheObjectsAndBlurChangesOnlyTheSelection)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokBOX); // 20, 30
    b.ChooseTool(btSelectImage);
    b.PicV->Select(5, 7, 205, 157);
    b.Crop1Click();
    EXPECT_EQ(b.PicV->ImageWidth(), 200);
    EXPECT_EQ(b.PicV->ImageHeight(), 150);
    EXPECT_EQ(L.GetObjectLeft(i), 15);
    EXPECT_EQ(L.GetObjectTop(i), 23);
    b.BntUndoClick();
    EXPECT_EQ(b.PicV->ImageWidth(), 400);
    EXPECT_EQ(L.GetObjectLeft(i), 20);

    // A sharp edge through the picture: only the selected part softens.
    TPxBitmap pic = Picture(100, 60, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 50; x < 100; ++x)
            pic.SetPixel(x, y, Grey(255));
    b.PicV->SetBitmap(pic);
    b.ChooseTool(btSelectImage);
    b.PicV->Select(40, 0, 60, 30);
    b.Blur1Click();
    const TPxBitmap &now = b.PicV->Bitmap();
    EXPECT_NE(now.GetPixel(50, 10), Grey(255)); // softened inside
    EXPECT_NE(now.GetPixel(49, 10), Grey(0));
    EXPECT_EQ(now.GetPixel(50, 40), Grey(255)); // below the selection: unchanged
    EXPECT_EQ(now.GetPixel(49, 40), Grey(0));
    EXPECT_EQ(now.GetPixel(39, 10), Grey(0));
    EXPECT_FALSE(b.PicV->Selected());
}

TEST_F(BoardCommands, ExpandingTheCanvasKeepsObjectsOverTheirPicture)
{
    TTextBoard &b = MakeBoard(); // 400 x 300
    TVectLayer &L = b.PicV->Layer();
    TPxBitmap pic = Picture(400, 300);
    pic.SetPixel(20, 30, TRGB{1, 2, 3}); // under the object's corner
    b.PicV->SetBitmap(pic);
    const int i = AddObject(vokBOX); // 20, 30
    bool ran = false;
    TTextBoard::ExpandCanvasHook = [&](QDialog &d) {
        auto &c = static_cast<TExpandCanvas &>(d);
        c.PixelWidth->setText(QStringLiteral("40"));
        c.PixelHeight->setText(QStringLiteral("40"));
        c.SpeedButtons[4]->setChecked(true); // centred: 20 on each side
        c.Button1Click();
        ran = true;
        return true;
    };
    // Without an editor window the button is hidden and the command does nothing.
    b.BntExpandCanvas->hide();
    b.BntExpandCanvasClick();
    EXPECT_FALSE(ran);
    b.BntExpandCanvas->show();
    const int steps = b.Undo->Count();
    b.BntExpandCanvasClick();
    ASSERT_TRUE(ran);
    EXPECT_EQ(b.PicV->ImageWidth(), 440);
    EXPECT_EQ(b.PicV->ImageHeight(), 340);
    EXPECT_EQ(L.GetObjectLeft(i), 40);
    EXPECT_EQ(L.GetObjectTop(i), 50);
    EXPECT_EQ(b.PicV->Bitmap().GetPixel(40, 50), (TRGB{1, 2, 3}));
    EXPECT_TRUE(b.BitmapChanged && b.ObjectsChanged);
    EXPECT_GT(b.Undo->Count(), steps);
    EXPECT_EQ(b.PicV->Proc().UndoCount(), 0); // the board's own history only
    b.BntUndoClick();
    EXPECT_EQ(b.PicV->ImageWidth(), 400);
    EXPECT_EQ(L.GetObjectLeft(i), 20);
}

} // namespace
