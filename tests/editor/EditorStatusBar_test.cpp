#include "EditorFixture.h"

#include <QFontMetrics>

namespace {

class EditorStatus : public EditorFixture {};

TEST_F(EditorStatus, TextsOfACaptureAFileAndASelection)
{
    ShowAt(900, 600);
    Frame->Pic->SetBitmap(Picture(640, 480));
    Frame->Pic->SetZoom(100);
    Frame->UpdateStatusBar();
    auto &p = Frame->StatusBar->Panels;
    EXPECT_EQ(p[0].Text, QStringLiteral("大小：640 x 480"));
    EXPECT_TRUE(p[0].Hint.isEmpty());
    EXPECT_EQ(p[1].Text, QStringLiteral("缩放：100%"));
    EXPECT_EQ(p[2].Text, QStringLiteral(" "));

    // A file of 2000 bytes: the size in kilobytes after eight spaces, and the hint.
    Frame->FileName = QStringLiteral("/tmp/a.png");
    Frame->FileSize = 2000;
    Frame->UpdateStatusBar();
    EXPECT_EQ(p[0].Text, QStringLiteral("大小：640 x 480        1.95 KB"));
    EXPECT_EQ(p[0].Hint, QStringLiteral("点击打开所在文件夹"));
    // A name without a size (not yet written) shows no size.
    Frame->FileSize = 0;
    Frame->UpdateStatusBar();
    EXPECT_EQ(p[0].Text, QStringLiteral("大小：640 x 480"));
    EXPECT_TRUE(p[0].Hint.isEmpty());

    // Inclusive selection bounds.
    Frame->Pic->Select(10, 20, 110, 70);
    Frame->UpdateStatusBar();
    EXPECT_EQ(p[2].Text, QStringLiteral("选择区域：%1 x %2")
                             .arg(Frame->Pic->SelX2() - Frame->Pic->SelX1() + 1)
                             .arg(Frame->Pic->SelY2() - Frame->Pic->SelY1() + 1));
    EXPECT_EQ(p[2].Text, QStringLiteral("选择区域：100 x 50"));
    Frame->Pic->Deselect();
    Frame->UpdateStatusBar();
    EXPECT_EQ(p[2].Text, QStringLiteral(" "));
}

TEST_F(EditorStatus, ZoomIsRoundedHalvesToEven)
{
    ShowAt(900, 600);
    Frame->Pic->SetBitmap(Picture(64, 48));
    struct Case {
        double Zoom;
        const char *Text;
    };
    const Case cases[] = {{37.4, "缩放：37%"}, {37.5, "缩放：38%"}, {38.5, "缩放：38%"}, {2, "缩放：2%"}, {5000, "缩放：5000%"}};
    for (const Case &c : cases) {
        Frame->Pic->SetZoom(c.Zoom);
        Frame->UpdateStatusBar();
        EXPECT_EQ(Frame->StatusBar->Panels[1].Text, QString::fromUtf8(c.Text)) << c.Zoom;
    }
}

TEST_F(EditorStatus, PanelWidthsFollowTheirTextsAndTheLastTakesTheRest)
{
    ShowAt(900, 600);
    Frame->Pic->SetBitmap(Picture(64, 48));
    Frame->UpdateStatusBar();
    const QFontMetrics fm(Win->font());
    auto &p = Frame->StatusBar->Panels;
    const int minimum[3] = {80, 50, 100};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p[size_t(i)].Width, std::max(minimum[i], fm.horizontalAdvance(p[size_t(i)].Text)) + 20) << i;
    EXPECT_EQ(p[3].Width, std::max(10, Frame->StatusBar->width() - p[0].Width - p[1].Width - p[2].Width - 17));

    // The hand shows over the first panel only while a written file is named.
    Frame->StatusBarMouseMove(5);
    EXPECT_EQ(Frame->StatusBar->cursor().shape(), Qt::ArrowCursor);
    Frame->FileName = QStringLiteral("/tmp/a.png");
    Frame->FileSize = 10;
    Frame->StatusBarMouseMove(5);
    EXPECT_EQ(Frame->StatusBar->cursor().shape(), Qt::PointingHandCursor);
    Frame->StatusBarMouseMove(p[0].Width + 1);
    EXPECT_EQ(Frame->StatusBar->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
