#include "formats/IOParams.h"
#include "view/PicThumbView.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>

namespace {

TPxBitmap Solid(int w, int h, uint8_t shade)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(PxRGB(shade, shade, shade));
    return b;
}

struct ThumbTest : ::testing::Test {
    TPicThumbView t;
    void SetUp() override
    {
        t.SetThumbSize(100, 80);
        t.SetThumbBorders(5, 3);
        t.SetTextRoom(5, 30);
        t.resize(500, 160);
        t.show();
        QApplication::processEvents();
    }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            const int at = t.AppendImage(Solid(50, 40, uint8_t(i)), QString("/tmp/pics/p%1.png").arg(i));
            t.SetImageTag(at, 100 + i);
        }
    }
    std::string Order() const
    {
        std::string s;
        for (int i = 0; i < t.ImageCount(); ++i)
            s += char('0' + t.ImageTag(i) - 100);
        return s;
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(p), t.viewport()->mapToGlobal(QPointF(p)), b, held, mods);
        QCoreApplication::sendEvent(t.viewport(), &e);
    }
    void DragTo(int from, QPoint drop)
    {
        const QPoint start = t.ThumbRect(from).center();
        Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(ThumbTest, MoveImageTable)
{
    struct Case {
        int from, insertAt;
        const char *order;
        int newPos;
    };
    const Case cases[] = {
        {0, 3, "12034", 2}, {0, 5, "12340", 4}, {4, 0, "40123", 0}, {3, 1, "03124", 1},
        {2, 2, "01234", 2}, {2, 3, "01234", 2}, // in front of itself or the next: no move
        {1, 99, "02341", 4},
    };
    for (const Case &c : cases) {
        t.Clear();
        Fill(5);
        EXPECT_EQ(t.MoveImage(c.from, c.insertAt), c.newPos) << c.from << "->" << c.insertAt;
        EXPECT_EQ(Order(), c.order) << c.from << "->" << c.insertAt;
    }
}

TEST_F(ThumbTest, ParamsTravelWithTheirItem)
{
    Fill(3);
    t.ImageParams(0)->SetDpiX(600);
    t.ImageParams(2)->SetDpiX(150);
    t.MoveImage(0, 3);
    EXPECT_EQ(t.ImageParams(2)->DpiX, 600);
    EXPECT_EQ(t.ImageParams(1)->DpiX, 150);
    EXPECT_EQ(t.ImageParams(3), nullptr);
    t.DeleteImage(1);
    EXPECT_EQ(t.ImageParams(1)->DpiX, 600);
}

TEST_F(ThumbTest, ThumbnailsKeepAspectAndAreNotEnlarged)
{
    t.AppendImage(Solid(400, 100, 10));
    t.AppendImage(Solid(30, 20, 10));
    t.AppendImage(Solid(100, 400, 10));
    EXPECT_EQ(t.Thumbnail(0).size(), QSize(100, 25));
    EXPECT_EQ(t.Thumbnail(1).size(), QSize(30, 20));
    EXPECT_EQ(t.Thumbnail(2).size(), QSize(20, 80));
}

TEST_F(ThumbTest, NamesTagsAndHitTests)
{
    Fill(8);
    EXPECT_EQ(t.ImageFileName(2), "/tmp/pics/p2.png");
    EXPECT_EQ(t.ImageBottomText(2), "p2.png");
    t.SetImageBottomText(2, "第二页");
    EXPECT_EQ(t.ImageBottomText(2), "第二页");
    EXPECT_EQ(t.CellWidth(), 110);
    EXPECT_EQ(t.ThumbRect(1), QRect(115, 8, 100, 80));
    EXPECT_EQ(t.ImageAtPos(QPoint(5, 50)), 0);
    EXPECT_EQ(t.ImageAtPos(QPoint(225, 50)), 2);
    EXPECT_EQ(t.ImageAtPos(QPoint(5, t.CellHeight() + 1)), -1); // below the cells
    EXPECT_EQ(t.ImageAtPos(QPoint(-1, 50)), -1);
    t.SetViewX(100);
    EXPECT_EQ(t.ImageAtPos(QPoint(15, 50)), 1);
    EXPECT_EQ(t.ThumbRect(1).left(), 15);
}

TEST_F(ThumbTest, InsertionIndexFollowsThumbnailMiddles)
{
    Fill(3);
    EXPECT_EQ(t.InsertionIndexAt(QPoint(20, 50)), 0);  // left half of 0
    EXPECT_EQ(t.InsertionIndexAt(QPoint(70, 50)), 1);  // right half of 0
    EXPECT_EQ(t.InsertionIndexAt(QPoint(160, 50)), 1); // left half of 1
    EXPECT_EQ(t.InsertionIndexAt(QPoint(300, 50)), 3); // right half of the last
    EXPECT_EQ(t.InsertionIndexAt(QPoint(400, 50)), 3); // past the end
}

TEST_F(ThumbTest, DraggingReordersAndReports)
{
    Fill(4);
    int moves = 0, from = -1, to = -1;
    QObject::connect(&t, &TPicThumbView::OnImageMoved, &t, [&](int f, int n) {
        ++moves;
        from = f;
        to = n;
    });
    DragTo(0, QPoint(t.ThumbRect(2).center().x() + 10, 50)); // right half of item 2
    EXPECT_EQ(Order(), "1203");
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
    EXPECT_EQ(t.SelectedImage(), 2); // the dragged item stays current
    EXPECT_FALSE(t.Dragging());

    // Less than the drag distance: a plain click, nothing moves.
    const QPoint c = t.ThumbRect(3).center();
    Mouse(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, c + QPoint(-15, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, c + QPoint(-15, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Order(), "1203");
    EXPECT_EQ(t.SelectedImage(), 3);
    EXPECT_EQ(moves, 1);

    t.SetDragReorder(false);
    DragTo(0, QPoint(400, 50));
    EXPECT_EQ(Order(), "1203");
}

TEST_F(ThumbTest, SelectionSingleAndMultiple)
{
    Fill(5);
    int selects = 0;
    QObject::connect(&t, &TPicThumbView::OnImageSelect, &t, [&](int) { ++selects; });
    Mouse(QEvent::MouseButtonPress, t.ThumbRect(1).center(), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, t.ThumbRect(1).center(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(t.SelectedImage(), 1);
    EXPECT_EQ(t.SelectedImages(), std::vector<int>{1});
    // Without multi-select Ctrl does not add.
    Mouse(QEvent::MouseButtonPress, t.ThumbRect(3).center(), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(t.SelectedImages(), std::vector<int>{3});

    t.SetMultiSelect(true);
    Mouse(QEvent::MouseButtonPress, t.ThumbRect(0).center(), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(t.SelectedImages(), (std::vector<int>{0, 3}));
    Mouse(QEvent::MouseButtonPress, t.ThumbRect(2).center(), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(t.SelectedImages(), (std::vector<int>{0, 1, 2}));
    t.SelectAll();
    EXPECT_EQ(t.SelectedImages().size(), 5u);
    t.DeselectAll();
    EXPECT_TRUE(t.SelectedImages().empty());
    EXPECT_EQ(t.SelectedImage(), -1);
    EXPECT_GE(selects, 4);
}

TEST_F(ThumbTest, DeletingKeepsACurrentItem)
{
    Fill(3);
    t.SetSelectedImage(2);
    t.DeleteImage(2);
    EXPECT_EQ(t.SelectedImage(), 1);
    EXPECT_TRUE(t.IsSelected(1));
    EXPECT_EQ(Order(), "01");
    t.SetSelectedImage(0);
    t.DeleteImage(1);
    EXPECT_EQ(t.SelectedImage(), 0);
    t.DeleteImage(0);
    EXPECT_EQ(t.SelectedImage(), -1);
    EXPECT_EQ(t.ImageCount(), 0);
}

TEST_F(ThumbTest, ScrollToImageShowsIt)
{
    Fill(10);
    t.ScrollToImage(9);
    EXPECT_EQ(t.ViewX(), 10 * 110 - t.viewport()->width());
    t.ScrollToImage(1);
    EXPECT_EQ(t.ViewX(), 110);
    t.SetViewX(-50);
    EXPECT_EQ(t.ViewX(), 0);
}

} // namespace
