#include "capture/AutoFileName.h"
#include "shell/ProgramSettings.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kMoment(QDate(2024, 3, 5), QTime(7, 8, 9));

struct NameCase {
    const char *Template;
    int SerialBefore;
    const char *LastDay;
    bool ResetOnNewDay;
    const char *User;
    const char *Computer;
    const char *Expected;
    int SerialAfter;
};

class AutoFileNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(AutoFileNameTable, Expands)
{
    const NameCase &c = GetParam();
    TAutoSerialState s{c.SerialBefore, QString::fromUtf8(c.LastDay), c.ResetOnNewDay};
    const QString name = ExpandAutoFileName(QString::fromUtf8(c.Template), kMoment,
                                            QString::fromUtf8(c.User),
                                            QString::fromUtf8(c.Computer), s);
    EXPECT_EQ(name, QString::fromUtf8(c.Expected));
    EXPECT_EQ(s.AutoSerial, c.SerialAfter);
}

const QString kLong = QString(120, QLatin1Char('x'));

INSTANTIATE_TEST_SUITE_P(
    Templates, AutoFileNameTable,
    ::testing::Values(
        NameCase{"$Y-$M-$D_$H$N$S", 5, "", false, "u", "c", "2024-03-05_070809", 5},
        NameCase{"$y$m$d$h$n$s", 5, "", false, "u", "c", "20240305070809", 5},
        NameCase{"shot###", 7, "", false, "u", "c", "shot007", 8},
        NameCase{"shot###", 1234, "", false, "u", "c", "shot1234", 1235},
        NameCase{"a#b#", 1, "", false, "u", "c", "a1b#", 2},
        // Lower-case day field and a new day with reset on: the serial restarts.
        NameCase{"$d_##", 17, "20240304", true, "u", "c", "05_01", 2},
        // Same day: no restart.
        NameCase{"$d_##", 17, "20240305", true, "u", "c", "05_17", 18},
        // No "$D": never restarts, whatever the switch says.
        NameCase{"n##", 17, "20240304", true, "u", "c", "n17", 18},
        // Reset off: no restart on a new day.
        NameCase{"$D##", 17, "20240304", false, "u", "c", "0517", 18},
        NameCase{"%username%-%COMPUTERNAME%", 3, "", false, "anna", "box", "anna-box", 3},
        // A "#" in a name is text, never the serial run; the template's own run still counts.
        NameCase{"%USERNAME%_#", 4, "", false, "we#b", "c", "we#b_4", 5},
        NameCase{"%COMPUTERNAME%", 4, "", false, "u", "pc##", "pc##", 4},
        NameCase{"a:b?c", 1, "", false, "u", "c", "abc", 1},
        NameCase{"a\\b/c:d*e?f\"g<h>i|j", 1, "", false, "u", "c", "abcdefghij", 1},
        // Names with characters a file name cannot hold are cleaned too.
        NameCase{"%USERNAME%", 1, "", false, "do/main\\user", "c", "domainuser", 1}));

TEST(AutoFileName, TextAfterRunIsCutTo100TextBeforeIsNot)
{
    TAutoSerialState s;
    const QString before = QString(150, QLatin1Char('b'));
    const QString name = ExpandAutoFileName(before + QLatin1String("#") + kLong, kMoment,
                                            QString(), QString(), s);
    EXPECT_EQ(name, before + QLatin1String("1") + kLong.left(100));
}

TEST(AutoFileName, SerialStampsTheDayItWasHandedOut)
{
    TAutoSerialState s{9, QStringLiteral("20200101"), false};
    EXPECT_EQ(NextAutoSerial(s, QStringLiteral("x#"), QDate(2024, 3, 5)), 9);
    EXPECT_EQ(s.AutoSerial, 10);
    EXPECT_EQ(s.AutoDaTeOfSerial, QStringLiteral("20240305"));
}

TEST(AutoFileName, NoRunUsesNoSerial)
{
    TAutoSerialState s{9, QStringLiteral("20200101"), true};
    ExpandAutoFileName(QStringLiteral("$D$Y"), kMoment, QString(), QString(), s);
    EXPECT_EQ(s.AutoSerial, 9);
    EXPECT_EQ(s.AutoDaTeOfSerial, QStringLiteral("20200101"));
}

TEST(AutoFileName, SettingsKeepTheAdvancedSerial)
{
    TProgramSettings settings;
    settings.FilenameTemplate = QStringLiteral("cap_####");
    settings.AutoSerial = 41;
    EXPECT_EQ(MakeAutoFileName(settings), QStringLiteral("cap_0041"));
    EXPECT_EQ(settings.AutoSerial, 42);
    EXPECT_EQ(MakeAutoFileName(settings), QStringLiteral("cap_0042"));
    EXPECT_FALSE(settings.AutoDaTeOfSerial.isEmpty());
}

} // namespace
