// The drawing board on the test desktop: objects another program offers on the clipboard,
// pasted with Ctrl+V as a user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "drawboard/board/BoardFixture.h"
#include "drawboard/vector/VectTestUtil.h"
#include "drawboard/vector/x11/XclipOwner.h"
#include "shell/HotKeyFreeSettings.h"

namespace {

class BoardDesktop : public BoardFixture {
protected:
    // The window manager holds Print and Alt+Print: the panel takes no hot keys.
    void SetUp() override
    {
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Dir.filePath(QStringLiteral("config")), Dir.filePath(QStringLiteral("data"))));
        BoardFixture::SetUp();
    }
    static void Pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Ctrl+V to the focused window, once the board is that window.
    void PressCtrlV()
    {
        Board->activateWindow();
        Board->raise();
        QElapsedTimer t;
        t.start();
        while (!Board->isActiveWindow() && t.elapsed() < 5000)
            Pump(20);
        ASSERT_TRUE(Board->isActiveWindow()) << "the board did not get the focus in 5 s";
        QProcess xdo;
        xdo.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+v")});
        ASSERT_TRUE(xdo.waitForFinished(10000)) << "xdotool did not end in 10 s";
        Pump(300);
    }
    static bool MessageBoxShown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                return true;
        return false;
    }
    static QByteArray Block(int pictures)
    {
        TVectLayer src;
        AddDistinctPictures(src, pictures);
        const std::vector<uint8_t> b = src.BuildClipboardBlock();
        return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
    }
};

} // namespace

// Six pictures, each within the cap, together beyond it: the paste adds nothing and says
// nothing, and the board's objects stay. One picture pastes.
TEST_F(BoardDesktop, CtrlVOfPicturesBeyondTheBudgetAddsNothingAndSaysNothing)
{
    const TPixelCapForTest cap(50000); // two of the 20,000-pixel pictures
    MakeBoard();
    TVectLayer &L = Board->PicV->Layer();
    const int keep = AddObject(vokBOX);
    {
        const XclipOwner owner(Block(6));
        PressCtrlV();
        ASSERT_EQ(L.ObjectCount(), 1);
        EXPECT_EQ(L.Obj(keep)->Kind, vokBOX);
        EXPECT_FALSE(MessageBoxShown());
        EXPECT_TRUE(Questions.empty());
    }
    {
        const XclipOwner owner(Block(1));
        PressCtrlV();
        ASSERT_EQ(L.ObjectCount(), 2);
        ASSERT_EQ(L.SelectionCount(), 1);
        EXPECT_EQ(L.Obj(L.GetSelectedObject(0))->Kind, vokBITMAP);
    }
}
