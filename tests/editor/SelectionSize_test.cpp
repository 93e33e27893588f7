// The selection-size dialog.

#include "EditorFixture.h"

#include "editor/SelectionSize.h"

#include <QComboBox>

namespace {

class SelSize : public EditorFixture {
protected:
    std::unique_ptr<TSelectionSize> Open()
    {
        auto d = std::make_unique<TSelectionSize>(Win.get(), *Frame->Pic, Settings);
        d->show();
        return d;
    }
    QRect Sel() const
    {
        return QRect(QPoint(Frame->Pic->SelX1(), Frame->Pic->SelY1()), QPoint(Frame->Pic->SelX2(), Frame->Pic->SelY2()));
    }
};

TEST_F(SelSize, KeepsTheCornerUnlessTheSizeWouldLeaveThePicture)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(640, 480));
    struct Case {
        QRect Start;
        int W, H;
        QRect Want;
    };
    const Case cases[] = {
        {QRect(100, 50, 20, 20), 600, 400, QRect(QPoint(40, 50), QPoint(639, 449))},
        {QRect(100, 50, 20, 20), 30, 10, QRect(QPoint(100, 50), QPoint(129, 59))},
        {QRect(10, 10, 5, 5), 640, 480, QRect(QPoint(0, 0), QPoint(639, 479))},
    };
    for (const Case &c : cases) {
        Frame->Pic->Select(c.Start.left(), c.Start.top(), c.Start.right() + 1, c.Start.bottom() + 1);
        auto d = Open();
        EXPECT_EQ(d->PixelWidth->text(), QString::number(c.Start.width()));
        d->PixelWidth->setText(QString::number(c.W));
        d->PixelHeight->setText(QString::number(c.H));
        d->Button1Click();
        EXPECT_EQ(Sel(), c.Want);
        EXPECT_EQ(Settings.LastSelectionW, c.W);
        EXPECT_EQ(Settings.LastSelectionH, c.H);
    }
}

TEST_F(SelSize, WithoutASelectionTheLastSizeIsOfferedAndCentred)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(640, 480));
    Frame->Pic->SetZoom(100);
    Settings.LastSelectionW = 320;
    Settings.LastSelectionH = 240;
    auto d = Open();
    EXPECT_EQ(d->PixelWidth->text(), QStringLiteral("320"));
    EXPECT_EQ(d->PixelHeight->text(), QStringLiteral("240"));
    EXPECT_EQ(d->StandardSize->itemText(1), QStringLiteral("320 x 240 (上次使用)"));
    const int cx = Frame->Pic->XScr2Bmp(Frame->Pic->ClientWidth() / 2);
    const int cy = Frame->Pic->YScr2Bmp(Frame->Pic->ClientHeight() / 2);
    d->Button1Click();
    EXPECT_EQ(Sel(), QRect(cx - 160, cy - 120, 320, 240));

    // The item chosen gives its size; the last-used item too.
    Frame->Pic->Deselect();
    auto d2 = Open();
    d2->StandardSize->setCurrentIndex(d2->StandardSize->findText(QStringLiteral("800 x 600")));
    d2->StandardSizeChange();
    EXPECT_EQ(d2->PixelWidth->text(), QStringLiteral("640")); // the up-down's maximum
    EXPECT_EQ(d2->PixelHeight->text(), QStringLiteral("480"));
    d2->StandardSize->setCurrentIndex(1);
    d2->StandardSizeChange();
    EXPECT_EQ(d2->PixelWidth->text(), QStringLiteral("320"));
    EXPECT_EQ(d2->StandardSize->currentIndex(), 0);
}

TEST_F(SelSize, NearTheEdgeOnlyThePartInsideIsSelected)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(100, 80));
    auto d = Open();
    d->PixelWidth->setText(QStringLiteral("100"));
    d->PixelHeight->setText(QStringLiteral("80"));
    d->Button1Click();
    EXPECT_EQ(Sel(), QRect(0, 0, 100, 80));
}

TEST_F(SelSize, BadSizesAreRefused)
{
    Frame->Pic->SetBitmap(Picture(100, 80));
    auto d = Open();
    for (const char *w : {"0", "x", ""}) {
        Asked.clear();
        d->PixelWidth->setText(QString::fromUtf8(w));
        d->PixelHeight->setText(QStringLiteral("5"));
        d->Button1Click();
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].Text, QStringLiteral("宽度无效！"));
    }
    Asked.clear();
    d->PixelWidth->setText(QStringLiteral("5"));
    d->PixelHeight->setText(QStringLiteral("-3"));
    d->Button1Click();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("高度无效！"));
    EXPECT_FALSE(Frame->Pic->Selected());
}

TEST(StandardSizeText, ParsesBothSidesWithDefaults)
{
    struct Case {
        const char *Text;
        bool Ok;
        int W, H;
    };
    const Case cases[] = {{"320 x 240 (上次使用)", true, 320, 240}, {"1024 x 768", true, 1024, 768},
                          {"abc x 5", true, 800, 5},              {"12 x", true, 12, 600},
                          {"<选取一个标准大小>", false, 0, 0}};
    for (const Case &c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(ParseStandardSize(QString::fromUtf8(c.Text), 800, 600, w, h), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(w, c.W) << c.Text;
            EXPECT_EQ(h, c.H) << c.Text;
        }
    }
}

} // namespace
