// Where a finished capture goes: the destination table, the previews, the corner click
// and the automatic-save folder rule.
#include "capture/CaptureRouting.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using O = TCaptureOutput;

struct TRouteCase {
    int Destination;
    bool Preview;
    bool WithoutOverlay;
    bool FolderUsable;
    std::set<O> Available;
    O Output;
    int PreviewDestination;
    bool BringForward;
    bool Switch;
};

const std::set<O> kAll = {O::Clipboard, O::SaveAs, O::AutoSave, O::Print, O::Email, O::Word, O::PowerPoint, O::FTP};
const std::set<O> kAllDraw = {O::Clipboard, O::SaveAs, O::AutoSave, O::Print, O::Email,
                              O::Word,      O::PowerPoint, O::FTP, O::Draw};
const std::set<O> kNow = {O::Clipboard, O::AutoSave};

TEST(CaptureRouting, DestinationTable)
{
    const TRouteCase cases[] = {
        {0, false, true, true, kAll, O::Editor, 0, false, false},
        {0, true, true, true, kAll, O::Editor, 0, false, false},
        {1, false, true, true, kAll, O::Clipboard, 0, false, false},
        {2, false, true, true, kAll, O::SaveAs, 0, true, false},
        {2, false, false, true, kAll, O::SaveAs, 0, false, false},
        {3, false, true, true, kAll, O::AutoSave, 0, true, false},
        {4, false, true, true, kAll, O::Print, 0, true, false},
        {5, false, true, true, kAll, O::Email, 0, false, false},
        {6, false, true, true, kAll, O::Word, 0, true, false},
        {7, false, false, true, kAll, O::PowerPoint, 0, false, false},
        {8, false, true, true, kAll, O::FTP, 0, true, false},
        // Previews: the editor with the output's done button.
        {1, true, true, true, kAll, O::Editor, 4, false, false},
        {2, true, true, true, kAll, O::Editor, 5, false, false},
        {3, true, true, true, kAll, O::Editor, 6, false, false},
        {4, true, true, true, kAll, O::Editor, 7, false, false},
        {5, true, true, true, kAll, O::Editor, 8, false, false},
        {6, true, true, true, kAll, O::Editor, 1, false, false},
        {7, true, true, true, kAll, O::Editor, 2, false, false},
        {8, true, true, true, kAll, O::Editor, 3, false, false},
        // No usable automatic-save folder: the editor, for good.
        {3, false, true, false, kAll, O::Editor, 0, false, true},
        {3, true, true, false, kAll, O::Editor, 0, false, true},
        // The folder matters only to the automatic save.
        {1, false, true, false, kAll, O::Clipboard, 0, false, false},
        // Outputs the program does not have yet go to the editor, previews plainly.
        {4, false, true, true, kNow, O::Editor, 0, false, false},
        {8, false, true, true, kNow, O::Editor, 0, false, false},
        {3, false, true, true, kNow, O::AutoSave, 0, true, false},
        {4, true, true, true, kNow, O::Editor, 0, false, false},
        {-1, false, true, true, kAll, O::Editor, 0, false, false},
        // The drawing board: never a preview; without the board the editor.
        {9, false, true, true, kAllDraw, O::Draw, 0, true, false},
        {9, true, true, true, kAllDraw, O::Draw, 0, true, false},
        {9, false, false, true, kAllDraw, O::Draw, 0, false, false},
        {9, false, true, true, kAll, O::Editor, 0, false, false},
    };
    for (const TRouteCase &c : cases) {
        const TCaptureRoute r = RouteCapture(c.Destination, c.Preview, c.WithoutOverlay, c.FolderUsable,
                                             [&](O o) { return c.Available.count(o) > 0; });
        SCOPED_TRACE(testing::Message() << "destination " << c.Destination << " preview " << c.Preview
                                        << " folder " << c.FolderUsable);
        EXPECT_EQ(r.Output, c.Output);
        EXPECT_EQ(r.Preview, c.PreviewDestination);
        EXPECT_EQ(r.BringForward, c.BringForward);
        EXPECT_EQ(r.SwitchToEditor, c.Switch);
    }
}

TEST(CaptureRouting, CornerClickOnlyWithoutOverlayAndForWindowsOfOurs)
{
    for (int d = 0; d <= 8; ++d) {
        const bool expected = d == 0 || d == 2 || d == 4 || d == 5;
        EXPECT_EQ(NeedsCornerClick(true, d), expected) << d;
        EXPECT_FALSE(NeedsCornerClick(false, d)) << d;
    }
}

TEST(CaptureRouting, AutoSaveFolderMustExist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(AutoOutputFolderUsable(dir.path()));
    EXPECT_TRUE(AutoOutputFolderUsable(dir.path() + "/"));
    EXPECT_FALSE(AutoOutputFolderUsable(dir.path() + "/gone"));
    EXPECT_FALSE(AutoOutputFolderUsable(""));
    EXPECT_FALSE(AutoOutputFolderUsable("   "));
    QFile file(dir.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(AutoOutputFolderUsable(dir.filePath("plain"))) << "a file is no folder";
}

TEST(CaptureRouting, AutoOutputFormats)
{
    const struct {
        int Code;
        const char *Ext;
        int Type;
    } cases[] = {{0, ".bmp", 5}, {1, ".gif", 2}, {2, ".jpg", 3}, {3, ".png", 8},
                 {4, ".tif", 1}, {5, ".pdf", 18}, {6, ".png", 8}, {-1, ".png", 8}};
    for (const auto &c : cases) {
        EXPECT_STREQ(AutoOutputFormatOf(c.Code).Ext, c.Ext) << c.Code;
        EXPECT_EQ(AutoOutputFormatOf(c.Code).FileType, c.Type) << c.Code;
    }
}

} // namespace
