// The shadow dialog: the darkness edit and slider follow each other once shown; OK
// returns the values, Cancel and Esc leave the caller's record alone.
#include "drawboard/board/ShadowSettings.h"

#include "shell/KorvexTrackBar.h"
#include "shell/MySpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ShadowSettings, EditAndSliderFollowEachOtherAndOKReturnsThem)
{
    TShadowSettings d(nullptr);
    d.LoadShadowParams(TShadowParams{3, -4, 5, 40});
    // Loaded before show: no fight.
    EXPECT_EQ(d.IntensitySlider->value(), 40);
    EXPECT_EQ(d.IntensityEdit->Value(), 40);
    QTimer::singleShot(0, &d, [&] {
        EXPECT_TRUE(d.Ready);
        d.IntensityEdit->Edit->setText(QStringLiteral("55"));
        EXPECT_EQ(d.IntensitySlider->value(), 55);
        d.IntensitySlider->setValue(20);
        EXPECT_EQ(d.IntensityEdit->Value(), 20);
        EXPECT_EQ(d.IntensityEdit->Edit->text(), QStringLiteral("20"));
        d.HDValue->Edit->setText(QStringLiteral("-7"));
        d.BntOK->click();
    });
    d.exec();
    EXPECT_TRUE(d.Accepted);
    TShadowParams p;
    d.StoreShadowParams(p);
    EXPECT_EQ(p, (TShadowParams{3, -7, 5, 20})); // blur, horizontal, vertical, darkness
}

TEST(ShadowSettings, CancelAndEscapeAreNotAccepted)
{
    for (bool esc : {false, true}) {
        TShadowSettings d(nullptr);
        d.LoadShadowParams(TShadowParams{1, 1, 1, 70});
        QTimer::singleShot(0, &d, [&] {
            d.IntensitySlider->setValue(10);
            if (esc) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&d, &key);
            } else {
                d.BntCancel->click();
            }
        });
        d.exec();
        EXPECT_FALSE(d.Accepted) << esc;
        EXPECT_FALSE(d.isVisible());
    }
}

TEST(ShadowSettings, RangesOfTheControls)
{
    TShadowSettings d(nullptr);
    EXPECT_EQ(d.HDValue->MinValue(), -30);
    EXPECT_EQ(d.HDValue->MaxValue(), 30);
    EXPECT_EQ(d.VDValue->MinValue(), -30);
    EXPECT_EQ(d.BValue->MinValue(), 0);
    EXPECT_EQ(d.BValue->MaxValue(), 30);
    EXPECT_EQ(d.IntensitySlider->maximum(), 100);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("阴影"));
}

} // namespace
