#include "shell/WindowUtils.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(EditorDrawingTag, TagIsTheCaptionUpToItsFirstStar)
{
    struct Case {
        const char *Caption, *Tag;
    };
    const Case cases[] = {{"17688_123", "17688_123"},
                          {"17688_123*17688_456", "17688_123"},
                          {"17688_", "17688_"},
                          {"Del*17688_123", ""},
                          {"Del", ""},
                          {"", ""},
                          {"x17688_123", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(GetDrawingTag(QString::fromUtf8(c.Caption)), QString::fromUtf8(c.Tag)) << c.Caption;
}

TEST(EditorDrawingTag, UndoIndexMatchesWholeTagsOnlyFromTheSecondNewest)
{
    struct Case {
        const char *Name;
        QStringList Captions; // newest first
        const char *Tag;
        int Index;
    };
    const Case cases[] = {
        {"found at the second newest", {"17688_12", "Del*17688_12"}, "17688_12", 0},
        {"older step", {"17688_12", "Speia", "Del*17688_12"}, "17688_12", 1},
        {"the newest is not looked at", {"Del*17688_12", "Speia"}, "17688_12", -1},
        {"one step only", {"Del*17688_12"}, "17688_12", -1},
        {"no step", {}, "17688_12", -1},
        {"a longer tag is another drawing", {"17688_12", "Del*17688_123"}, "17688_12", -1},
        {"followed by another tag", {"17688_12", "Del*17688_12*17688_99"}, "17688_12", 0},
        {"second tag of a caption", {"17688_99", "Del*17688_5*17688_99"}, "17688_99", 0},
        {"without its star", {"17688_12", "17688_12"}, "17688_12", -1},
        {"longer tag first, whole one later", {"17688_1", "Del*17688_12*17688_1"}, "17688_1", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindDrawingUndoIndex(c.Captions, QString::fromUtf8(c.Tag)), c.Index) << c.Name;
}

} // namespace
