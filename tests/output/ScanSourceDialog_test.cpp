// The scan options dialog: the resolutions it offers and the one it starts with, for
// devices that report odd values (SANE's test backend starts with a resolution of 0.00076).

#include "output/ScanSourceDialog.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

scan::TScanOption Range(double min, double max, double quant, const std::string &value)
{
    scan::TScanOption o;
    o.Name = "resolution";
    o.Type = scan::otFixed;
    o.Unit = 4;
    o.HasRange = true;
    o.Min = min;
    o.Max = max;
    o.Quant = quant;
    o.Value = value;
    return o;
}

scan::TScanOption Words(std::vector<double> words, const std::string &value)
{
    scan::TScanOption o;
    o.Name = "resolution";
    o.Type = scan::otInt;
    o.Unit = 4;
    o.Words = std::move(words);
    o.Value = value;
    return o;
}

} // namespace

TEST(ScanSourceDialog, OnlyResolutionsTheDeviceCanGive)
{
    struct Case {
        const char *name;
        scan::TScanOption option;
        std::vector<int> offered;
    } cases[] = {
        {"SANE's test backend as it starts", Range(1, 1200, 1, "0.000762939"), {75, 100, 150, 200, 300, 400, 600, 1200}},
        {"its own value beside the common ones", Range(1, 1200, 1, "333"), {75, 100, 150, 200, 300, 333, 400, 600, 1200}},
        {"steps of 50 from 50", Range(50, 600, 50, "125"), {100, 150, 200, 300, 400, 600}},
        {"a list holding 0", Words({0, 150, 300, 600}, "0"), {150, 300, 600}},
        {"a value outside the list", Words({75, 150}, "2400"), {75, 150}},
        {"a range that starts above the common values", Range(2000, 4800, 0, "4800"), {2400, 4800}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanResolutionChoices(c.option), c.offered);
    }
}

TEST(ScanSourceDialog, StartsWithAResolutionItOffers)
{
    const std::vector<scan::TScanOption> options = {Range(1, 1200, 1, "0.000762939")};
    // What the device starts with becomes 300 dpi, for the dialog and for a scan without it.
    const scan::TOptionValues start = ScanSourceValues("blc-test-start", options);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0], (std::pair<std::string, std::string>("resolution", "300")));
    struct Case {
        const char *name;
        scan::TOptionValues values;
        const char *shown;
    } cases[] = {
        {"the device's start", start, "300 dpi"},
        {"a kept choice", {{"resolution", "600"}}, "600 dpi"},
        {"a kept value the device cannot give", {{"resolution", "0"}}, "300 dpi"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TScanSourceDialog dlg(QStringLiteral("test:0"), options, c.values);
        ASSERT_NE(dlg.ResolutionList, nullptr);
        for (int i = 0; i < dlg.ResolutionList->count(); ++i)
            EXPECT_GE(dlg.ResolutionList->itemData(i).toInt(), 1) << dlg.ResolutionList->itemText(i).toStdString();
        EXPECT_EQ(dlg.ResolutionList->currentText(), QString::fromUtf8(c.shown));
        const scan::TOptionValues v = dlg.Values();
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v.back().second + " dpi", std::string(c.shown));
    }
    EXPECT_EQ(ScanResolutionPick({}, "300"), -1);
}
