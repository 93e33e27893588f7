#include "shell/KorvexTrackBar.h"
#include "shell/MyProgressBar.h"
#include "shell/MySpinEdit.h"
#include "shell/MyStringCollection10.h"
#include "shell/MyStringCollection30.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

TEST(ControlsSpinEdit, KeyFilterTable)
{
    struct Case {
        const char *text;
        int selStart, selLength;
        char ch;
        int min, max;
        bool accepted;
    } cases[] = {
        {"", 0, 0, '1', 5, 100, false},    // 1 is below 5 and nothing is selected
        {"7", 0, 1, '1', 5, 100, true},    // replacing a selection does not check the minimum
        {"99", 0, 0, '9', 0, 100, false},  // 999 > 100, wherever the caret is
        {"99", 2, 0, '9', 0, 100, false},
        {"100", 2, 1, '5', 0, 100, false}, // would-be 105
        {"100", 2, 1, '0', 0, 100, true},
        {"10", 2, 0, '0', 0, 100, true},
        {"1", 1, 0, 'a', 0, 100, false},   // letters never
        {"1", 1, 0, '-', -50, 100, false}, // no minus sign
        {"12", 2, 0, '\b', 0, 100, true},  // backspace passes
        {"9999999999", 10, 0, '9', 0, 100, true}, // not a valid integer any more: passes
        {"", 0, 0, '0', 0, 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpinEditKeyAccepted(c.text, c.selStart, c.selLength, QChar(c.ch), c.min, c.max), c.accepted)
            << c.text << " + " << c.ch;
}

void Type(QLineEdit *edit, char ch)
{
    const Qt::Key key = ch >= '0' && ch <= '9' ? Qt::Key(Qt::Key_0 + (ch - '0')) : Qt::Key_A;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(edit, &press);
}

TEST(ControlsSpinEdit, ConstructionSizeAndLayout)
{
    TMySpinEdit s;
    EXPECT_EQ(s.size(), QSize(57, 21));
    EXPECT_EQ(s.Edit->text(), QString("0"));
    EXPECT_EQ(s.MaxValue(), 100);
    EXPECT_EQ(s.MinValue(), 0);
    EXPECT_EQ(s.Value(), 0);
    s.show();
    s.resize(80, 25);
    EXPECT_EQ(s.Edit->geometry(), QRect(0, 0, 65, 25));
    EXPECT_EQ(s.UpDown->geometry(), QRect(66, 0, 14, 25));
    s.resize(10, 25);
    EXPECT_EQ(s.Edit->width(), 0);
    EXPECT_EQ(s.UpDown->x(), 1);
}

TEST(ControlsSpinEdit, TypingArrowsAndCodeRaiseChangeOnlyForTheUser)
{
    TMySpinEdit s;
    int changes = 0;
    s.OnChange = [&] { ++changes; };
    s.SetValue(42);
    EXPECT_EQ(s.Edit->text(), QString("42"));
    EXPECT_EQ(s.Value(), 42);
    EXPECT_EQ(changes, 0);

    s.Edit->setFocus();
    s.Edit->setCursorPosition(2);
    s.Edit->deselect();
    Type(s.Edit, '9'); // 429 > 100: refused
    EXPECT_EQ(s.Edit->text(), QString("42"));
    s.Edit->setText("4");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s.Value(), 4);
    s.Edit->setCursorPosition(1);
    Type(s.Edit, '7');
    EXPECT_EQ(s.Edit->text(), QString("47"));
    EXPECT_EQ(s.Value(), 47);
    EXPECT_EQ(changes, 2);
    Type(s.Edit, 'x');
    EXPECT_EQ(s.Edit->text(), QString("47"));

    s.UpDown->Step(1);
    EXPECT_EQ(s.Value(), 48);
    EXPECT_EQ(s.Edit->text(), QString("48"));
    EXPECT_EQ(changes, 3);
    s.SetValue(100);
    s.UpDown->Step(1); // at the maximum: no change
    EXPECT_EQ(s.Value(), 100);
    EXPECT_EQ(changes, 3);
    s.SetMinValue(-3);
    s.SetValue(-3);
    s.UpDown->Step(-1);
    EXPECT_EQ(s.Value(), -3);
    EXPECT_EQ(changes, 3);
    s.UpDown->Step(1);
    EXPECT_EQ(s.Value(), -2);
    EXPECT_EQ(changes, 4);
}

TEST(ControlsSpinEdit, BoundSettersPullTheNumberInWithoutChange)
{
    TMySpinEdit s;
    int changes = 0;
    s.OnChange = [&] { ++changes; };
    s.SetValue(80);
    s.SetMaxValue(50);
    EXPECT_EQ(s.Edit->text(), QString("50"));
    EXPECT_EQ(s.Value(), 50);
    s.SetMinValue(60);
    EXPECT_EQ(s.Edit->text(), QString("60"));
    EXPECT_EQ(s.Value(), 60);
    EXPECT_EQ(changes, 0);
    // The arrows with a maximum of 0 work on 0..100.
    TMySpinEdit z;
    z.SetMaxValue(0);
    z.UpDown->Step(1);
    EXPECT_EQ(z.MaxValue(), 100);
    z.UpDown->Step(1);
    EXPECT_EQ(z.Value(), 1);
    // Positions are 16-bit.
    z.SetValue(40000);
    z.Edit->setText("40001");
    EXPECT_EQ(z.Value(), int(int16_t(40001)));
}

QImage Render(int w, int h, int min, int max, int pos)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintProgressBar(p, w, h, min, max, pos, QColor(212, 208, 200));
    return img;
}

TEST(ControlsProgressBar, PixelsOfFrameBevelAndBar)
{
    const QColor face(212, 208, 200), green(46, 211, 49);
    const QImage half = Render(106, 12, 0, 100, 50); // x = round(100 / 100 * 50) + 3 = 53
    EXPECT_EQ(half.pixelColor(3, 0), QColor(104, 104, 104));
    EXPECT_EQ(half.pixelColor(2, 0), QColor(127, 126, 125));
    EXPECT_EQ(half.pixelColor(1, 0), QColor(172, 171, 167));
    EXPECT_EQ(half.pixelColor(1, 1), QColor(119, 119, 119));
    EXPECT_EQ(half.pixelColor(0, 0), face);
    EXPECT_EQ(half.pixelColor(105, 11), face);
    EXPECT_EQ(half.pixelColor(102, 0), QColor(104, 104, 104)); // the frame line stops before (W-3, 0)
    EXPECT_EQ(half.pixelColor(103, 0), QColor(127, 126, 125));
    EXPECT_EQ(half.pixelColor(103, 5), QColor(255, 255, 255));  // (W-3, y) white line
    EXPECT_EQ(half.pixelColor(4, 5), green);
    EXPECT_EQ(half.pixelColor(52, 5), green);
    EXPECT_EQ(half.pixelColor(53, 5), face);
    EXPECT_EQ(half.pixelColor(102, 8), face);
    const QImage full = Render(106, 12, 0, 100, 100);
    EXPECT_EQ(full.pixelColor(102, 8), green);
    const QImage empty = Render(106, 12, 0, 100, 0);
    EXPECT_EQ(empty.pixelColor(4, 5), face);
    // Too small, or no range: nothing is drawn.
    for (const QImage &img : {Render(6, 12, 0, 100, 50), Render(50, 6, 0, 100, 50), Render(50, 12, 5, 5, 5)})
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y), 0u);
}

TEST(ControlsProgressBar, PositionIsClamped)
{
    TMyProgressBar bar;
    bar.SetMin(10);
    bar.SetMax(20);
    bar.SetPosition(30);
    EXPECT_EQ(bar.Position(), 20);
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 10);
    bar.SetPosition(15);
    EXPECT_EQ(bar.Position(), 15);
}

TEST(ControlsTrackBar, WheelTurnsAreReported)
{
    TKorvexTrackBar t;
    int up = 0, down = 0;
    QObject::connect(&t, &TKorvexTrackBar::MouseWheelUp, [&] { ++up; });
    QObject::connect(&t, &TKorvexTrackBar::MouseWheelDown, [&] { ++down; });
    QWheelEvent wu(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QWheelEvent wd(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&t, &wu);
    QApplication::sendEvent(&t, &wd);
    QApplication::sendEvent(&t, &wd);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 2);
    EXPECT_EQ(t.orientation(), Qt::Horizontal);
}

TEST(ControlsStringCollection, TextsByNumber)
{
    TMyStringCollection30 c;
    c.S01 = "one";
    c.SetText(30, "thirty");
    EXPECT_EQ(c.Text(1), QString("one"));
    EXPECT_EQ(c.S30, QString("thirty"));
    EXPECT_TRUE(c.Text(31).isEmpty());
    EXPECT_TRUE(c.Text(0).isEmpty());
    TMyStringCollection10 d;
    d.SetText(10, "ten");
    d.SetText(11, "lost");
    EXPECT_EQ(d.S10, QString("ten"));
    EXPECT_TRUE(d.Text(11).isEmpty());
}

} // namespace
