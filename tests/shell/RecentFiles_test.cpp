#include "shell/ProgramSettings.h"
#include "shell/RecentFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

QStringList Numbered(int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QStringLiteral("/p/f%1.png").arg(i);
    return l;
}

struct TAddCase {
    const char *Name;
    QStringList Before;
    QString Path;
    bool Keep;
    QStringList After;
};

// A menu as the panel builds it: open, paste, separator.
std::unique_ptr<QMenu> OpenFileMenu()
{
    auto m = std::make_unique<QMenu>();
    m->addAction(QStringLiteral("打开文件 ..."));
    m->addAction(QStringLiteral("从剪贴板导入"));
    m->addSeparator()->setVisible(false);
    return m;
}

QStringList Captions(const QMenu &m)
{
    QStringList out;
    for (QAction *a : m.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

TEST(RecentFiles, AddKeepsNewestFirstAndAtMostNine)
{
    const TAddCase cases[] = {
        {"empty list", {}, "/a/x.png", true, {"/a/x.png"}},
        {"new goes on top", {"/a/1.png", "/a/2.png"}, "/a/3.png", true, {"/a/3.png", "/a/1.png", "/a/2.png"}},
        {"listed keeps its place", {"/a/1.png", "/a/2.png", "/a/3.png"}, "/a/2.png", true,
         {"/a/1.png", "/a/2.png", "/a/3.png"}},
        {"nine: new drops the oldest", Numbered(1, 9), "/p/new.png", true,
         QStringList{"/p/new.png"} + Numbered(1, 8)},
        {"nine: a listed one keeps the order", Numbered(1, 9), "/p/f9.png", true, Numbered(1, 9)},
        // File names are case-sensitive: another case is another file.
        {"other case is another file", {"/a/Shot.png"}, "/a/shot.png", true, {"/a/shot.png", "/a/Shot.png"}},
        {"not kept empties the list", {"/a/1.png", "/a/2.png"}, "/a/3.png", false, {}},
    };
    for (const TAddCase &c : cases) {
        QStringList list = c.Before;
        AddRecentFileTo(list, c.Path, c.Keep);
        EXPECT_EQ(list, c.After) << c.Name;
    }
}

TEST(RecentFiles, SettingsLoadSkipsEmptyEntriesAndStoreBlanksTheRest)
{
    TProgramSettings s;
    s.RecentFile1 = "/a/1.png";
    s.RecentFile3 = "/a/3.png";
    s.RecentFile9 = "/a/9.png";
    EXPECT_EQ(RecentFilesOf(s), (QStringList{"/a/1.png", "/a/3.png", "/a/9.png"}));

    StoreRecentFilesIn({"/b/x.png", "/b/y.png"}, s);
    EXPECT_EQ(s.RecentFile1, "/b/x.png");
    EXPECT_EQ(s.RecentFile2, "/b/y.png");
    for (const QString *rest : {&s.RecentFile3, &s.RecentFile4, &s.RecentFile5, &s.RecentFile6, &s.RecentFile7,
                                &s.RecentFile8, &s.RecentFile9})
        EXPECT_TRUE(rest->isEmpty());
    // More than nine entries never reach a tenth key.
    StoreRecentFilesIn(Numbered(1, 12), s);
    EXPECT_EQ(RecentFilesOf(s), Numbered(1, 9));
}

TEST(RecentFiles, MenuShowsNumberedNamesAndTheClearItem)
{
    auto menu = OpenFileMenu();
    QString cache = "#";
    // A blank entry is skipped and the numbers run over the items added.
    const QStringList list{"/home/u/Pictures/a.png", "  ", "/tmp/b c.jpg"};
    std::vector<int> clicked;
    ASSERT_TRUE(RebuildRecentMenu(menu.get(), cache, list, true, "清除历史", [&](int t) { clicked.push_back(t); }));
    EXPECT_EQ(Captions(*menu),
              (QStringList{"打开文件 ...", "从剪贴板导入", "-", "1:  a.png", "2:  b c.jpg", "-", "清除历史"}));
    const QList<QAction *> items = menu->actions();
    EXPECT_TRUE(items[2]->isVisible()) << "the separator after paste shows with recent items";
    EXPECT_EQ(items[3]->data().toInt(), 0);
    EXPECT_EQ(items[4]->data().toInt(), 2) << "the tag is the entry's index, not its number";
    EXPECT_EQ(items[6]->data().toInt(), -1);

    // The click reaches the command once the menu has gone, with the tag.
    items[4]->trigger();
    EXPECT_TRUE(clicked.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked, std::vector<int>{2});
}

TEST(RecentFiles, MenuIsRebuiltOnlyWhenTheListChanged)
{
    auto menu = OpenFileMenu();
    QString cache = "#";
    QStringList list{"/a/1.png"};
    ASSERT_TRUE(RebuildRecentMenu(menu.get(), cache, list, true, "清除历史", {}));
    QAction *first = menu->actions()[3];
    EXPECT_FALSE(RebuildRecentMenu(menu.get(), cache, list, true, "清除历史", {}));
    EXPECT_EQ(menu->actions()[3], first) << "the same items stay";

    list.prepend("/a/2.png");
    EXPECT_TRUE(RebuildRecentMenu(menu.get(), cache, list, true, "清除历史", {}));
    EXPECT_EQ(Captions(*menu).mid(3), (QStringList{"1:  2.png", "2:  1.png", "-", "清除历史"}));

    // "#" forces the next build even of the same list.
    cache = "#";
    EXPECT_TRUE(RebuildRecentMenu(menu.get(), cache, list, true, "清除历史", {}));
}

TEST(RecentFiles, EmptyOrNotKeptShowsOnlyOpenAndPaste)
{
    for (bool keep : {true, false}) {
        auto menu = OpenFileMenu();
        QString cache = "#";
        RebuildRecentMenu(menu.get(), cache, {"/a/1.png"}, true, "清除历史", {});
        RebuildRecentMenu(menu.get(), cache, keep ? QStringList{} : QStringList{"/a/1.png"}, keep, "清除历史", {});
        EXPECT_EQ(Captions(*menu), (QStringList{"打开文件 ...", "从剪贴板导入", "-"})) << keep;
        EXPECT_FALSE(menu->actions()[2]->isVisible()) << "no separator without recent items";
    }
}

TEST(RecentFiles, TickFollowsTheShownFileExactly)
{
    auto menu = OpenFileMenu();
    QString cache = "#";
    const QStringList list{"/a/Shot.png", "/a/shot.png"};
    RebuildRecentMenu(menu.get(), cache, list, true, "清除历史", {});
    auto ticks = [&] {
        std::vector<bool> t;
        for (int i = 3; i < 5; ++i)
            t.push_back(menu->actions()[i]->isChecked());
        return t;
    };
    TickRecentItem(menu.get(), list, "/a/shot.png");
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true}));
    TickRecentItem(menu.get(), list, {});
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false})) << "no visible editor clears the ticks";
}
