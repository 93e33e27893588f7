#include "formats/PicIO.h"
#include "view/PicView.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PicViewIO, EachViewMakesOneComponentOnFirstUse)
{
    TPicView a, b;
    TPicIO &io = a.GetIO();
    EXPECT_EQ(&io, &a.GetIO());
    EXPECT_NE(&io, &b.GetIO());
    EXPECT_EQ(io.AttachedPic(), static_cast<TPxView *>(&a));
    EXPECT_EQ(io.GetTBitmap(), &a.Bitmap());
    // The bitmap stays the same object when the picture is replaced.
    a.SetBitmap(TPxBitmap(30, 20, px24bit));
    EXPECT_EQ(io.GetTBitmap(), &a.Bitmap());
    EXPECT_EQ(io.GetTBitmap()->Width(), 30);
}

TEST(PicViewIO, ResolutionAndBackgroundPassBetweenParamsAndView)
{
    TPicView v;
    TPicIO &io = v.GetIO();
    io.Params.SetDpiX(150);
    io.Params.SetDpiY(75);
    EXPECT_EQ(v.DpiX(), 150);
    EXPECT_EQ(v.DpiY(), 75);
    v.SetBackgroundColor(QColor(10, 20, 30));
    EXPECT_EQ(io.Background(), PxRGB(10, 20, 30));
    // The component's own colour never reaches the view.
    io.SetBackground(PxRGB(1, 2, 3));
    EXPECT_EQ(v.BackgroundColor(), QColor(10, 20, 30));
    EXPECT_EQ(io.Background(), PxRGB(10, 20, 30));
}

TEST(PicViewIO, ComponentOutlivingItsViewLetsGo)
{
    auto io = std::make_unique<TPicIO>();
    {
        TPicView v;
        v.SetBitmap(TPxBitmap(8, 8, px24bit));
        io->SetAttachedPic(&v);
        EXPECT_EQ(io->GetTBitmap(), &v.Bitmap());
    }
    EXPECT_EQ(io->AttachedPic(), nullptr);
    ASSERT_NE(io->GetTBitmap(), nullptr);
    EXPECT_TRUE(io->GetTBitmap()->Empty()); // its own bitmap now, not the freed one
}

TEST(PicViewIO, ViewOutlivingAComponentForgetsIt)
{
    TPicView v;
    {
        TPicIO io;
        io.SetAttachedPic(&v);
    }
    // The view must not call the freed component when it goes; ASan checks that here.
    v.SetBitmap(TPxBitmap(4, 4, px24bit));
    SUCCEED();
}

} // namespace
