// The canvas dialog in both modes, for the editor and for the drawing board.

#include "EditorFixture.h"
#include "ImageCompare.h"

#include "editor/EdgeSettings.h"
#include "editor/ExpandCanvas.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

class Canvas : public EditorFixture {
protected:
    std::unique_ptr<TExpandCanvas> Open(bool expand, int w, int h, int button = 5)
    {
        Frame->Pic->SetBitmap(Picture(w, h));
        auto d = std::make_unique<TExpandCanvas>(Win.get(), Settings);
        d->TargetView = Frame->Pic;
        d->ExpandMode = expand;
        Settings.ExpandCanvasPos = button;
        d->show();
        return d;
    }
};

TEST_F(Canvas, GridButtonsMapToAlignments)
{
    const int horz[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    const int vert[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (int b = 1; b <= 9; ++b) {
        EXPECT_EQ(CanvasAlignOfButton(b).Horz, horz[b - 1]) << b;
        EXPECT_EQ(CanvasAlignOfButton(b).Vert, vert[b - 1]) << b;
    }
}

TEST_F(Canvas, NoControlOfTheBottomRowCoversAnother)
{
    // The editor's dialog and the board's (which has no owner), in both modes.
    for (bool board : {false, true})
        for (bool expand : {true, false}) {
            SCOPED_TRACE(std::string(board ? "board " : "editor ") + (expand ? "expand" : "canvas size"));
            Frame->Pic->SetBitmap(Picture(20, 10));
            TExpandCanvas d(board ? nullptr : Win.get(), Settings);
            d.TargetView = Frame->Pic;
            d.ExpandMode = expand;
            d.show();
            std::vector<QWidget *> row;
            for (QWidget *w : {static_cast<QWidget *>(d.UseDropShadow), static_cast<QWidget *>(d.Button3),
                               static_cast<QWidget *>(d.Button1), static_cast<QWidget *>(d.Button2)})
                if (w->isVisible())
                    row.push_back(w);
            ASSERT_EQ(row.size(), expand ? 4u : 2u);
            // The box is as wide as its text needs, so the "..." button does not cover it either.
            if (expand) {
                EXPECT_GE(d.UseDropShadow->width(), d.UseDropShadow->sizeHint().width());
            }
            for (size_t i = 0; i < row.size(); ++i) {
                EXPECT_TRUE(d.rect().contains(row[i]->geometry())) << row[i]->objectName().toStdString();
                for (size_t j = i + 1; j < row.size(); ++j) {
                    EXPECT_FALSE(row[i]->geometry().intersects(row[j]->geometry()))
                        << row[i]->objectName().toStdString() << " / " << row[j]->objectName().toStdString();
                }
            }
        }
}

TEST_F(Canvas, InvalidNumbersAreRefusedAndTheDialogStays)
{
    auto d = Open(true, 20, 10);
    struct Case {
        const char *W, *H, *Message;
    };
    const Case cases[] = {
        {"-5", "3", "宽度无效！"},
        {"abc", "3", "宽度无效！"},
        {"20001", "3", "宽度无效！"},
        {"3", "-1", "高度无效！"},
        {"3", "1.5", "高度无效！"},
    };
    for (const Case &c : cases) {
        Asked.clear();
        d->PixelWidth->setText(QString::fromUtf8(c.W));
        d->PixelHeight->setText(QString::fromUtf8(c.H));
        d->Button1Click();
        ASSERT_EQ(Asked.size(), 1u) << c.W << " " << c.H;
        EXPECT_EQ(Asked[0].Text, QString::fromUtf8(c.Message));
        EXPECT_TRUE(d->isVisible());
    }
    EXPECT_EQ(Frame->Pic->ImageWidth(), 20);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
}

TEST_F(Canvas, NothingToDoClosesWithoutAStepButStillRunsTheAfterHook)
{
    auto d = Open(true, 20, 10);
    int before = 0, after = 0;
    d->OnBeforeResize = [&] { ++before; };
    d->OnAfterResize = [&] { ++after; };
    d->PixelWidth->setText(QString());
    d->PixelHeight->setText(QStringLiteral("0"));
    d->Button1Click();
    EXPECT_EQ(d->PixelWidth->text(), QStringLiteral("0"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 20);
}

TEST_F(Canvas, ExpandAtTheCentreAndInTheRightColumn)
{
    struct Case {
        int Button, W, H, OffX, OffY;
    };
    const Case cases[] = {{5, 11, 7, 5, 3}, {3, 11, 7, 11, 0}, {9, 4, 6, 4, 6}, {1, 4, 6, 0, 0}, {8, 5, 5, 2, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Button);
        Frame->Pic->Proc().ClearAllUndo();
        auto d = Open(true, 20, 10, c.Button);
        d->SetCanvasColor(QColor(0, 0, 255));
        d->PixelWidth->setText(QString::number(c.W));
        d->PixelHeight->setText(QString::number(c.H));
        d->Button1Click();
        ASSERT_EQ(Frame->Pic->ImageWidth(), 20 + c.W);
        ASSERT_EQ(Frame->Pic->ImageHeight(), 10 + c.H);
        EXPECT_EQ(d->OffsetX, c.OffX);
        EXPECT_EQ(d->OffsetY, c.OffY);
        // The old picture lies at the offsets, new pixels in the colour.
        EXPECT_EQ(Frame->Pic->Bitmap().Row24(c.OffY + 2)[c.OffX + 3], Picture(20, 10).Row24(2)[3]);
        const int freeX = c.OffX > 0 ? 0 : 20 + c.W - 1, freeY = c.OffY > 0 ? 0 : 10 + c.H - 1;
        EXPECT_EQ(Frame->Pic->Bitmap().Row24(freeY)[freeX], PxRGB(0, 0, 255));
        EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("更改画布大小")});
        EXPECT_TRUE(Frame->Pic->Proc().AutoUndo());
        // The settings remember the choice.
        EXPECT_EQ(Settings.ExpandCanvasPos, c.Button);
        EXPECT_EQ(Settings.ExpandCanvasW, c.W);
        EXPECT_EQ(Settings.ExpandCanvasH, c.H);
        EXPECT_EQ(Settings.ExpandCanvasColor, TColor(0xFF0000));
    }
}

TEST_F(Canvas, CanvasSizeModeCropsOrPads)
{
    auto d = Open(false, 40, 30, 1);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("画布大小"));
    EXPECT_EQ(d->PixelWidth->text(), QStringLiteral("40"));
    EXPECT_EQ(d->SizeLabel->text(), QStringLiteral("40 x 30"));
    EXPECT_FALSE(d->UseDropShadow->isVisible());
    d->PixelWidth->setText(QStringLiteral("25"));
    d->PixelHeight->setText(QStringLiteral("12"));
    d->Button1Click();
    ASSERT_EQ(Frame->Pic->ImageWidth(), 25);
    ASSERT_EQ(Frame->Pic->ImageHeight(), 12);
    // The top-left part stays.
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(11)[24], Picture(40, 30).Row24(11)[24]);
    EXPECT_EQ(d->OffsetX, 0);
    // The expand amounts are not touched by this mode.
    EXPECT_EQ(Settings.ExpandCanvasW, 0);

    // One side 0: the step is stored, nothing is resized.
    Frame->Pic->Proc().ClearAllUndo();
    auto d2 = Open(false, 40, 30);
    d2->PixelWidth->setText(QStringLiteral("0"));
    d2->Button1Click();
    EXPECT_EQ(Frame->Pic->ImageWidth(), 40);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

TEST_F(Canvas, TheBoardsUseKeepsNoStepAndCallsTheHooksAroundTheChange)
{
    auto d = Open(true, 20, 10, 5);
    d->SaveUndo = false;
    std::vector<std::string> order;
    d->OnBeforeResize = [&] { order.push_back("before " + std::to_string(Frame->Pic->ImageWidth())); };
    d->OnAfterResize = [&] { order.push_back("after " + std::to_string(Frame->Pic->ImageWidth())); };
    d->PixelWidth->setText(QStringLiteral("6"));
    d->PixelHeight->setText(QStringLiteral("2"));
    d->Button1Click();
    EXPECT_EQ(order, (std::vector<std::string>{"before 20", "after 26"}));
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    EXPECT_EQ(d->OffsetX, 3);
    EXPECT_EQ(d->OffsetY, 1);
}

TEST_F(Canvas, OpensFromTheSettingsWithTheEdgeChoiceKept)
{
    Settings.ExpandCanvasW = -4;
    Settings.ExpandCanvasH = 9;
    Settings.ExpandCanvasColor = TColor(0x00FF00);
    Settings.ExpandCanvasUseEdgeEffects = true;
    auto d = Open(true, 20, 10, 7);
    EXPECT_EQ(d->PixelWidth->text(), QStringLiteral("0"));
    EXPECT_EQ(d->PixelHeight->text(), QStringLiteral("9"));
    EXPECT_EQ(d->SizeLabel->text(), QStringLiteral("20 x 19"));
    EXPECT_EQ(d->PressedButton(), 7);
    EXPECT_EQ(d->CanvasColor(), QColor(0, 255, 0));
    EXPECT_TRUE(d->UseDropShadow->isEnabled());
    EXPECT_TRUE(d->UseDropShadow->isChecked());
    EXPECT_TRUE(d->Button3->isEnabled());
    EXPECT_TRUE(d->SpeedButton10->isEnabled()) << "picks from the screen";
    d->PixelWidth->setText(QStringLiteral("3"));
    EXPECT_EQ(d->SizeLabel->text(), QStringLiteral("23 x 19"));
    d->Button1Click();
    EXPECT_TRUE(Settings.ExpandCanvasUseEdgeEffects);
}

TEST_F(Canvas, EdgeOptionsOpenTheEdgeDialogFromTheExpandCanvas)
{
    Settings.UseFrame = false;
    auto d = Open(true, 20, 10, 5);
    bool seen = false;
    d->EdgeSettingsHook = [&](TEdgeSettings &e) {
        seen = true;
        EXPECT_TRUE(e.FromEditor);
        EXPECT_TRUE(e.FromExpandCanvas);
        QTimer::singleShot(0, &e, [&e] {
            EXPECT_EQ(e.BntOK->text(), QStringLiteral("确定"));
            e.UseFrame->setChecked(true);
            e.BntOKClick();
        });
    };
    d->Button3->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Settings.UseFrame);
}

TEST_F(Canvas, CornersMatchImageMagickExtent)
{
    const TPxBitmap pic = Picture(37, 23);
    struct Case {
        int Button;
        const char *Gravity;
    };
    for (const Case &c : {Case{1, "NorthWest"}, Case{9, "SouthEast"}}) {
        SCOPED_TRACE(c.Gravity);
        auto d = Open(true, 37, 23, c.Button);
        d->SetCanvasColor(QColor(200, 30, 90));
        d->PixelWidth->setText(QStringLiteral("13"));
        d->PixelHeight->setText(QStringLiteral("8"));
        d->Button1Click();
        const QImage want = RunConvert(pic, {QStringLiteral("-background"), QStringLiteral("rgb(200,30,90)"),
                                             QStringLiteral("-gravity"), QString::fromLatin1(c.Gravity),
                                             QStringLiteral("-extent"), QStringLiteral("50x31")});
        ASSERT_FALSE(want.isNull());
        EXPECT_EQ(Psnr(PxToQImage(Frame->Pic->Bitmap()), want), std::numeric_limits<double>::infinity());
    }
}

} // namespace
