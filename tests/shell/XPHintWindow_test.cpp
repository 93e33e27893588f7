#include "shell/XPHintWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(PanelHint, PlacementOnTheDesktop)
{
    const TEdgeRect desk{0, 0, 3200, 1080};
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QList<QRect> one{QRect(0, 0, 3200, 1080)};
    struct Case {
        TEdgeRect in;
        const QList<QRect> *monitors;
        TEdgeRect want;
    } cases[] = {
        {{100, 100, 200, 120}, &one, {100, 100, 200, 124}},       // only 4 px taller
        {{100, 1070, 200, 1082}, &one, {100, 1032, 200, 1048}},   // passes the bottom by 6 after growing
        {{100, 1060, 200, 1077}, &one, {100, 1060, 200, 1081}},   // by 1: stays
        {{100, 1075, 200, 1095}, &one, {100, 1024, 200, 1048}},   // up to bottom - height - 32
        {{3150, 100, 3250, 120}, &one, {3095, 100, 3195, 124}},   // in from the desktop's right
        {{3096, 100, 3196, 120}, &one, {3095, 100, 3195, 124}},
        {{3095, 100, 3195, 120}, &one, {3095, 100, 3195, 124}},
        {{-30, 100, 70, 120}, &one, {0, 100, 100, 124}},          // a left beyond the desktop's
        {{1850, 100, 1950, 120}, &two, {1815, 100, 1915, 124}},   // kept inside the first monitor
        {{1850, 100, 1950, 120}, &one, {1850, 100, 1950, 124}},   // one monitor: no such rule
        {{1950, 100, 2050, 120}, &two, {1950, 100, 2050, 124}},
    };
    for (const Case &c : cases) {
        const TEdgeRect got = PlaceHintRect(c.in, desk, *c.monitors);
        EXPECT_EQ(got, c.want) << c.in.Left << "," << c.in.Top << " -> " << got.Left << "," << got.Top << ","
                               << got.Right << "," << got.Bottom;
    }
}

TEST(PanelHint, ControlsShowTheirHintInTheProgramsWindowUntilTheUserMovesOn)
{
    TXPHintWindow::Install();
    TXPHintWindow *hint = TXPHintWindow::Instance();
    ASSERT_NE(hint, nullptr);
    QToolButton button;
    button.setToolTip("捕捉矩形区域");
    button.setGeometry(100, 100, 23, 22);
    button.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), QPoint(105, 105));
    QApplication::sendEvent(&button, &help);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QString("捕捉矩形区域"));
    EXPECT_EQ(hint->pos(), QPoint(107, 123));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(105, 105), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    EXPECT_FALSE(hint->isVisible());
    // A control without a hint shows none.
    QToolButton plain;
    plain.show();
    QApplication::sendEvent(&plain, &help);
    EXPECT_FALSE(hint->isVisible());
}

} // namespace
