// Every dialog the panel side opens from a window kept on top (the panel, the settings
// dialog over it) or from an overlay comes up above that window on the test desktop:
// the window manager's stacking list says so for managed windows, the server's own order
// of the root's children for overlays, which the manager does not list.
#include "TestSettingsFolders.h"
#include "capture/CaptureTestEditor.h"
#include "capture/FixedCapture.h"
#include "capture/ScreenRuler.h"
#include "capture/x11/OverlayDriving.h"
#include "platform/x11/WindowInfo.h"
#include "platform/x11/WindowState.h"
#include "shell/DialogWindows.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/SettingsWin.h"
#include "shell/AboutWindow.h"
#include "shell/WindowUtils.h"
#include "platform/x11/TestWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using overlaytest::Pump;

// What the desktop showed while the first dialog that `open` brought up was up.
struct TSeen {
    bool Up = false;
    bool Above = false;     // above the window it was opened from
    bool Transient = false; // WM_TRANSIENT_FOR names that window
    QString Title;
};

int IndexOf(const std::vector<x11::TWindowHandle> &list, x11::TWindowHandle w)
{
    const auto it = std::find(list.begin(), list.end(), w);
    return it == list.end() ? -1 : int(it - list.begin());
}

bool IsNewDialog(QWidget *w, const QSet<QWidget *> &before)
{
    return w->isVisible() && w->isWindow() && w->windowType() == Qt::Dialog && !before.contains(w);
}

// Runs `open`, which returns once its dialogs are closed. The first new dialog is looked at
// as soon as the manager has stacked it (within two seconds) and closed; dialogs that come
// after it are closed as they come.
TSeen WhileFirstDialogUp(const std::function<QWidget *()> &opener, const std::function<void()> &open,
                         bool overlayOpener = false)
{
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.insert(w);
    TSeen seen;
    QPointer<QWidget> dialog;
    QElapsedTimer clock, sinceUp;
    clock.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seen.Up || clock.elapsed() > 8000) {
            if (QWidget *m = QApplication::activeModalWidget(); m && !before.contains(m))
                if (auto *d = qobject_cast<QDialog *>(m))
                    d->reject();
            return;
        }
        if (!dialog) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (IsNewDialog(w, before))
                    dialog = w;
            if (!dialog)
                return;
            sinceUp.start();
        }
        QWidget *from = opener();
        if (!from)
            return;
        const auto own = x11::TWindowHandle(dialog->windowHandle()->winId());
        const auto theirs = x11::TWindowHandle(from->windowHandle()->winId());
        bool above = false;
        if (overlayOpener) {
            const std::vector<x11::TWindowHandle> order = x11::GetRootStackingOrder();
            const x11::TWindowHandle frame = x11::GetFrameWindow(own);
            above = frame && frame != own && IndexOf(order, frame) > IndexOf(order, theirs) && IndexOf(order, theirs) >= 0;
        } else {
            const std::vector<x11::TWindowHandle> order = x11::GetStackedWindows();
            above = IndexOf(order, theirs) >= 0 && IndexOf(order, own) > IndexOf(order, theirs);
        }
        if (!above && sinceUp.elapsed() < 2000)
            return;
        seen.Up = true;
        seen.Above = above;
        seen.Transient = x11::GetTransientFor(own) == theirs;
        seen.Title = dialog->windowTitle();
        if (auto *d = qobject_cast<QDialog *>(dialog.data()))
            d->reject();
    });
    poll.start();
    open();
    // An `open` that only sends a key returns before its dialog has come.
    overlaytest::Until([&] { return seen.Up; }, 5000);
    poll.stop();
    return seen;
}

using TResults = std::vector<std::pair<std::string, TSeen>>;

// Every dialog came up above the window it was opened from and belongs to it.
void ExpectEachAbove(const TResults &results, size_t count, const char *opener)
{
    ASSERT_EQ(results.size(), count);
    for (const auto &[what, seen] : results) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(seen.Up) << "no dialog came up";
        EXPECT_TRUE(seen.Above) << seen.Title.toStdString() << " lies under the " << opener;
        EXPECT_TRUE(seen.Transient) << seen.Title.toStdString();
    }
}

// Runs `close` after `ms` unless the test got there first.
class TCloseLater {
public:
    TCloseLater(int ms, std::function<void()> close)
    {
        Timer_.setSingleShot(true);
        QObject::connect(&Timer_, &QTimer::timeout, std::move(close));
        Timer_.start(ms);
    }

private:
    QTimer Timer_;
};

class DialogWindowsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        InstallDialogWindowRules();
        overlaytest::ReleaseButtons();
        Panel = MakeTestCapturePanel(Rec, Messages);
        Panel->Settings()->IncludeFixed = true;
        Panel->ShowPanel();
        Panel->LayoutButtonBar();
        ASSERT_TRUE(overlaytest::Until([&] { return x11::IsWindowAbove(x11::TWindowHandle(Panel->winId())); }))
            << "the panel rides the manager's top layer";
    }
    void TearDown() override
    {
        overlaytest::ReleaseButtons();
        Panel.reset();
    }
    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    std::shared_ptr<TCaptureTestRecord> Rec = std::make_shared<TCaptureTestRecord>();
    QStringList Messages;
};

TEST_F(DialogWindowsX11, DialogsOfThePanelComeUpAboveIt)
{
    TMainPanel &p = *Panel;
    const struct {
        const char *What;
        std::function<void()> Open;
    } cases[] = {
        {"settings", [&] { p.ShowSettingsDialog(0); }},
        {"about box", [&] { p.AboutMenuClick(); }},
        {"caption settings", [&] { p.CaptionMenuClick(); }},
        {"edge and watermark", [&] { p.EffectsMenuClick(); }},
        {"custom skin colour", [&] { p.SkinMenu5Click(); }},
        {"message box", [&] { p.PanelMessage(QStringLiteral("请首先在“设置”中指定有效的 FTP 服务器。")); }},
    };
    TResults results;
    for (const auto &c : cases)
        results.emplace_back(c.What, WhileFirstDialogUp([&] { return static_cast<QWidget *>(&p); }, c.Open));
    ExpectEachAbove(results, std::size(cases), "panel");
}

// The settings dialog rides the panel's layer; what it opens comes up above it.
TEST_F(DialogWindowsX11, DialogsOfTheSettingsDialogComeUpAboveIt)
{
    QPointer<TSettingsWin> settings;
    TResults results;
    QTimer::singleShot(0, Panel.get(), [&] {
        ASSERT_TRUE(overlaytest::Until([&] {
            settings = qobject_cast<TSettingsWin *>(QApplication::activeModalWidget());
            return settings && x11::IsWindowVisible(x11::TWindowHandle(settings->windowHandle()->winId()));
        })) << "the settings dialog came up";
        TSettingsWin &w = *settings;
        const struct {
            const char *What;
            std::function<void()> Open;
        } cases[] = {
            {"folder chooser", [&] { w.BntOutputFolderClick(); }},
            {"hot-key entry", [&] { w.editHotKeyCode(3); }},
            {"template list", [&] { w.BntTemplateListClick(); }},
            {"program chooser", [&] { w.BntAutoExeFileClick(); }},
            {"background colour", [&] { w.EditorBackgroundColorClick(); }},
            {"PDF page setup", [&] { w.BntPDFSetupClick(); }},
            {"refused template",
             [&] {
                 w.FilenameTemplate->setEditText(QStringLiteral("a/b"));
                 w.BntOKClick();
             }},
        };
        for (const auto &c : cases)
            results.emplace_back(c.What, WhileFirstDialogUp([&] { return static_cast<QWidget *>(settings.data()); }, c.Open));
        settings->reject();
    });
    const TCloseLater watchdog(30000, [&] {
        if (settings)
            settings->reject();
    });
    Panel->ShowSettingsDialog(0);
    ExpectEachAbove(results, 7, "settings dialog");
}

// The actions the window manager allows on a window (_NET_WM_ALLOWED_ACTIONS), by name.
QStringList AllowedActions(x11test::TOtherClient &c, xcb_window_t w)
{
    QStringList out;
    auto *r = xcb_get_property_reply(
        c.Conn, xcb_get_property(c.Conn, 0, w, c.Atom("_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (r && r->format == 32) {
        const auto *a = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) {
            auto *n = xcb_get_atom_name_reply(c.Conn, xcb_get_atom_name(c.Conn, a[i]), nullptr);
            if (n)
                out << QString::fromLatin1(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
            std::free(n);
        }
    }
    std::free(r);
    return out;
}

// Message boxes and the about box: a close box alone, which is what the manager allows
// (Openbox lists what its buttons do), and a message box wide enough for its whole title.
TEST_F(DialogWindowsX11, MessageBoxesAndTheAboutBoxShowACloseBoxAlone)
{
    x11test::TOtherClient other;
    bool checked = false;
    const struct {
        const char *What;
        std::function<void()> Open;
    } cases[] = {
        {"message box", [] { ShowMessageBox(QStringLiteral("失败！"), QMessageBox::Critical); }},
        {"message box with a check box",
         [&] {
             MessageDlgWithCheck(QStringLiteral("好"), QStringLiteral("不再显示"), checked, QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No, {}, false, false);
         }},
        {"about box", [&] { Panel->AboutMenuClick(); }},
    };
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The title, the manager's icon and close box, and some room.
    const int titleNeeds = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Brisklane Capture")) + 60;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QStringList actions;
        int width = 0;
        bool box = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            const auto w = xcb_window_t(d->windowHandle()->winId());
            actions = AllowedActions(other, w);
            if (actions.isEmpty())
                return; // not managed yet
            width = d->width();
            box = qobject_cast<QMessageBox *>(d) != nullptr;
            d->reject();
        });
        poll.start();
        c.Open();
        poll.stop();
        ASSERT_FALSE(actions.isEmpty()) << "the box came up and was managed";
        EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.join(' ').toStdString();
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_MINIMIZE")) << actions.join(' ').toStdString();
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ")) << actions.join(' ').toStdString();
        if (box) {
            EXPECT_GE(width, titleNeeds) << "the title is cut";
        }
    }
}

// The ruler kept on top: its colour and calibration dialogs come up above it.
TEST_F(DialogWindowsX11, DialogsOfTheRulerKeptOnTopComeUpAboveIt)
{
    Panel->Settings()->RulerTopMost = true;
    QPointer<TScreenRuler> ruler;
    TResults results;
    QTimer::singleShot(0, Panel.get(), [&] {
        ASSERT_TRUE(overlaytest::Until([&] {
            ruler = dynamic_cast<TScreenRuler *>(Panel->RulerWin.data());
            return ruler && ruler->isVisible() && x11::IsWindowAbove(x11::TWindowHandle(ruler->windowHandle()->winId()));
        })) << "the ruler came up kept on top";
        const struct {
            const char *What;
            QAction *Item;
        } cases[] = {{"colour", ruler->ColorMenu}, {"calibration", ruler->PixelsperInch1}};
        for (const auto &c : cases)
            results.emplace_back(c.What, WhileFirstDialogUp([&] { return static_cast<QWidget *>(ruler.data()); },
                                                            [&] { c.Item->trigger(); }));
        ruler->close();
    });
    const TCloseLater watchdog(20000, [&] {
        if (ruler)
            ruler->close();
    });
    Panel->RulerMenuClick();
    ExpectEachAbove(results, 2, "ruler");
}

// An overlay is above every managed window; its dialogs come up above it all the same,
// and the overlay is on top again once they are gone.
TEST_F(DialogWindowsX11, DialogsOfAnOverlayComeUpAboveIt)
{
    QPointer<QWidget> shown;
    // The selecting overlays fill a window the panel keeps: the stacking is that window's.
    auto overlay = [&] { return shown ? shown->window() : nullptr; };
    auto onTopAgain = [&] {
        const std::vector<x11::TWindowHandle> order = x11::GetRootStackingOrder();
        return shown && !order.empty() && order.back() == x11::TWindowHandle(shown->window()->winId());
    };
    const struct {
        const char *What;
        bool Caption;
        const char *Key;
    } cases[] = {
        {"size dialog (F2)", false, "F2"},
        {"caption question", true, "Return"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Panel->Settings()->UseCaption = c.Caption;
        TSeen seen;
        bool topAgain = false;
        EXPECT_TRUE(overlaytest::RunOverlay<TFixedCapture>([&] { Panel->BntFixed->click(); }, [&](TFixedCapture &o) {
            shown = &o;
            ASSERT_TRUE(overlaytest::MovePointer(900, 500));
            seen = WhileFirstDialogUp(overlay, [&] { overlaytest::XDoTool({"key", c.Key}); }, true);
            if (!c.Caption) {
                topAgain = overlaytest::Until(onTopAgain, 2000);
                overlaytest::XDoTool({"key", "Escape"});
            }
        }));
        ASSERT_TRUE(seen.Up) << "no dialog came up";
        EXPECT_TRUE(seen.Above) << seen.Title.toStdString() << " lies under the overlay";
        if (!c.Caption) {
            EXPECT_TRUE(topAgain) << "the overlay is back on top after the dialog";
        }
    }
}

} // namespace
