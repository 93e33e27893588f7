// The editor's menus: the key each item shows and the keys of the colour menu.

#include "EditorFixture.h"

#include "platform/imaging/ColorOps.h"

#include <QMenu>
#include <QMenuBar>

#include <map>

namespace {

class Menus : public EditorFixture {};

// Caption (the text before a tab) and the key the item shows (after it, or its shortcut).
QString Caption(const QAction *a) { return a->text().section(QLatin1Char('\t'), 0, 0); }
QString ShownKey(const QAction *a)
{
    const QString t = a->text();
    if (t.contains(QLatin1Char('\t')))
        return t.section(QLatin1Char('\t'), 1);
    return TimgFrame::ShortcutText(a->shortcut());
}

void Walk(const QMenu *m, std::vector<const QAction *> &out)
{
    for (const QAction *a : m->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            Walk(a->menu(), out);
        else
            out.push_back(a);
    }
}

TEST(ShortcutText, KeysAsTheMenusWriteThem)
{
    struct Case {
        QKeySequence Key;
        const char *Text;
    };
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), "Ctrl+Shift+I"},
        {QKeySequence(Qt::Key_Delete), "Del"},
        {QKeySequence(Qt::ALT | Qt::Key_S), "Alt+S"},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), "Num +"},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), "Num −"},
        {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)), "Ctrl+Num +"},
        {QKeySequence(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimgFrame::ShortcutText(c.Key), QString::fromUtf8(c.Text)) << c.Text;
}

TEST_F(Menus, ZoomItemsShowTheKeypadKeysAndKeepThem)
{
    EXPECT_EQ(ShownKey(Frame->MenuZoomIn), QStringLiteral("Num +"));
    EXPECT_EQ(ShownKey(Frame->MenuZoomOut), QStringLiteral("Num −"));
    EXPECT_EQ(Caption(Frame->MenuZoomIn), QStringLiteral("放大"));
    EXPECT_EQ(Frame->MenuZoomIn->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    EXPECT_EQ(Frame->MenuZoomOut->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
}

TEST_F(Menus, ReduceColoursItemsNameTheirBitsAndHoldCtrlShiftDigits)
{
    const QMenu *reduce = nullptr;
    for (const QAction *a : Frame->MenuColor->actions())
        if (a->menu() && a->text() == QStringLiteral("减少颜色"))
            reduce = a->menu();
    ASSERT_NE(reduce, nullptr);
    const QList<QAction *> items = reduce->actions();
    ASSERT_EQ(items.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const int bits = 8 - i;
        SCOPED_TRACE(bits);
        EXPECT_EQ(items[i]->text(), QStringLiteral("%1 色 (%2 位)").arg(1 << bits).arg(bits));
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_0 + bits)));
        EXPECT_EQ(items[i]->shortcutContext(), Qt::WindowShortcut);
    }
    TPxBitmap pic(96, 64, px24bit);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            pic.Row24(y)[x] = PxRGB(uint8_t(x * 2), uint8_t(y * 4), uint8_t(x + y));
    Frame->Pic->SetBitmap(pic);
    items[4]->trigger(); // 16 色 (4 位)
    EXPECT_LE(PxCountColors(Frame->Pic->Bitmap()), 16);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

TEST_F(Menus, PopUpItemsShowTheKeysOfTheirMainMenuTwins)
{
    // Every main-menu item by caption; the pop-ups name a few of them differently.
    std::map<QString, const QAction *> main;
    for (const QMenu *m : {Frame->MenuFile, Frame->MenuEdit, Frame->MenuColor, Frame->MenuEffects, Frame->MenuView}) {
        std::vector<const QAction *> all;
        Walk(m, all);
        for (const QAction *a : all)
            main.emplace(Caption(a), a);
    }
    const std::map<QString, QString> twin = {
        {QStringLiteral("取消选择"), QStringLiteral("全部不选")},
        {QStringLiteral("Word"), QStringLiteral("发送到 Word")},
        {QStringLiteral("PowerPoint"), QStringLiteral("发送到 PowerPoint")},
        {QStringLiteral("网络 (FTP)"), QStringLiteral("发送到网络 (FTP)")},
    };
    int keyed = 0;
    for (const QMenu *pop : {Frame->PopupMenu1, Frame->SelectionPopUpMenu}) {
        std::vector<const QAction *> items;
        Walk(pop, items);
        ASSERT_FALSE(items.empty());
        for (const QAction *a : items) {
            QString c = Caption(a);
            if (c == QStringLiteral("发送到") && !a->menu())
                continue; // the send-to submenu comes with the output work; here a placeholder
            if (twin.count(c))
                c = twin.at(c);
            SCOPED_TRACE(c.toStdString());
            const auto it = main.find(c);
            ASSERT_NE(it, main.end());
            EXPECT_EQ(ShownKey(a), ShownKey(it->second));
            // The twin holds the key: two holders of one key in a window would make it ambiguous.
            EXPECT_TRUE(a->shortcut().isEmpty());
            keyed += !ShownKey(a).isEmpty();
        }
    }
    EXPECT_GE(keyed, 30);
    // Two that the issue named.
    std::vector<const QAction *> sel;
    Walk(Frame->SelectionPopUpMenu, sel);
    std::map<QString, QString> shown;
    for (const QAction *a : sel)
        shown[Caption(a)] = ShownKey(a);
    EXPECT_EQ(shown[QStringLiteral("取消选择")], QStringLiteral("Ctrl+D"));
    EXPECT_EQ(shown[QStringLiteral("反向选择")], QStringLiteral("Ctrl+Shift+I"));
}

} // namespace
