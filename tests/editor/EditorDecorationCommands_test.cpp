// The editor's caption and edge commands on the panel's decoration: the band replaced
// rather than stacked, the edge dialog's effects as one step, a transparent shape kept.
#include "EditorFixture.h"

#include "capture/MultilineInput.h"
#include "editor/EdgeSettings.h"
#include "shell/MainPanel.h"
#include "TestSettingsFolders.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class DecorationCmds : public EditorFixture {
protected:
    void SetUp() override
    {
        UseSettingsFoldersIn(Dir);
        Panel = std::make_unique<TMainPanel>();
        EditorFixture::SetUp();
        // The editor works on the panel's settings, as in the program.
        Win = std::make_unique<TMainWin>(*Panel->Settings());
        Frame = Win->EditorFrame;
        S = Panel->Settings();
        S->UseEffects = false;
        S->UseDropShadow = S->UseFrame = S->UseTornEdge = S->UseFadeEdge = S->UseWatermark = false;
        S->CaptionBottom = true;
        ShowAt(800, 600);
    }
    void TearDown() override
    {
        TimgFrame::DialogHook = nullptr;
        Win.reset();
        EditorFixture::TearDown();
        Panel.reset();
    }
    void Answer(const QString &text, bool ok)
    {
        Panel->CaptionInputHook = [=](TMyMultilineInput &dlg) {
            QTimer::singleShot(0, &dlg, [&dlg, text, ok] {
                dlg.CaptionText->setPlainText(text);
                (ok ? dlg.BntOK : dlg.BntCancel)->click();
            });
        };
    }
    std::unique_ptr<TMainPanel> Panel;
    TProgramSettings *S = nullptr;
};

} // namespace

TEST_F(DecorationCmds, ASecondCaptionReplacesTheFirstBand)
{
    const TPxBitmap pic = Picture(240, 120);
    Frame->Pic->SetBitmap(pic);
    Answer(QStringLiteral("first"), false);
    Frame->BntCaptionClick(); // cancelled: nothing
    EXPECT_EQ(Frame->Pic->ImageHeight(), 120);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    Answer(QStringLiteral("first"), true);
    Frame->BntCaptionClick();
    const int once = Frame->Pic->ImageHeight();
    ASSERT_GT(once, 120);
    Answer(QStringLiteral("second"), true);
    Frame->BntCaptionClick();
    EXPECT_EQ(Frame->Pic->ImageHeight(), once); // one band, not two
    EXPECT_EQ(Frame->UndoCaptions(), (QStringList{QStringLiteral("AddCaption"), QStringLiteral("AddCaption")}));
    // The picture's own rows are still on top, unchanged.
    const TPxBitmap &now = Frame->Pic->Bitmap();
    const int off = (now.Width() - 240) / 2;
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 240; x += 5)
            ASSERT_EQ(now.Row24(y)[x + off], pic.Row24(y)[x]) << x << "," << y;
    // After a crop the band is the picture's own: a new caption adds to it.
    Frame->Pic->Proc().Undo();
    Frame->Pic->Proc().Undo();
    EXPECT_EQ(Frame->Pic->ImageHeight(), 120);
}

TEST_F(DecorationCmds, EdgeEffectsAreOneStepAndAShapeAlreadyTransparentOnlyGetsItsShadow)
{
    TimgFrame::DialogHook = [](QDialog &d) {
        auto *e = dynamic_cast<TEdgeSettings *>(&d);
        if (!e)
            return int(QDialog::Rejected);
        e->UseDropShadow->setChecked(true);
        e->UseFrame->setChecked(false);
        e->BntOKClick();
        return int(QDialog::Accepted);
    };
    // A plain picture: the shadow grows it and lays it onto white.
    Frame->Pic->SetBitmap(Picture(100, 80));
    Frame->BntEdgeClick();
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("EdgeEffects")});
    EXPECT_GT(Frame->Pic->ImageWidth(), 100);
    EXPECT_FALSE(Frame->Pic->Bitmap().HasAlphaChannel());
    // A picture whose outside is already transparent keeps it and gains only the shadow.
    TPxBitmap shaped = Picture(100, 80);
    TPxMask &a = shaped.AlphaChannel();
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            a.At(x, y) = (x > 20 && x < 80 && y > 15 && y < 65) ? 255 : 0;
    a.SyncFull();
    Frame->Pic->SetBitmap(shaped);
    Frame->Pic->Proc().ClearAllUndo();
    Frame->BntEdgeClick();
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("EdgeEffects")});
    ASSERT_TRUE(Frame->Pic->Bitmap().HasAlphaChannel());
    const TPxMask &out = *Frame->Pic->Bitmap().AlphaChannelPtr();
    EXPECT_EQ(out.At(0, 0), 0); // the far corner stays transparent
    EXPECT_GE(Frame->Pic->ImageWidth(), 100);
    // Cancel in the dialog changes nothing.
    TimgFrame::DialogHook = [](QDialog &) { return int(QDialog::Rejected); };
    const int w = Frame->Pic->ImageWidth();
    Frame->BntEdgeClick();
    EXPECT_EQ(Frame->Pic->ImageWidth(), w);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

#include "editor/ExpandCanvas.h"

TEST_F(DecorationCmds, ExpandCanvasAppliesTheEdgeEffectsFirstAndCentresOnTheirGrowth)
{
    ASSERT_EQ(MainWin, Win.get());
    S->UseDropShadow = true;
    S->DropShadowSize = 3;
    S->DropShadowBlur = 3;
    S->ExpandCanvasPos = 5;
    S->ExpandCanvasUseEdgeEffects = true;
    const TPxBitmap pic = Picture(100, 80);
    Frame->Pic->SetBitmap(pic);
    TPxBitmap effected = pic;
    Frame->ApplyShadowAndWatermark(effected);
    const int gw = effected.Width() - 100, gh = effected.Height() - 80;
    ASSERT_GT(gw, 0);
    TExpandCanvas d(Win.get(), *S);
    d.TargetView = Frame->Pic;
    d.ExpandMode = true;
    d.show();
    ASSERT_TRUE(d.UseDropShadow->isChecked());
    d.PixelWidth->setText(QStringLiteral("10"));
    d.PixelHeight->setText(QStringLiteral("0"));
    d.Button1Click();
    EXPECT_EQ(Frame->Pic->ImageWidth(), 100 + gw + 10);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 80 + gh);
    EXPECT_EQ(d.OffsetX, (gw - (gw & 1)) / 2 + 5);
    EXPECT_EQ(d.OffsetY, (gh - (gh & 1)) / 2);
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("更改画布大小")});
    // Undo gives the picture back as it was.
    Frame->Pic->Proc().Undo();
    EXPECT_EQ(Frame->Pic->ImageWidth(), 100);
}
