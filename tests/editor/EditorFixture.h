#pragma once
// An editor window on a made-up desktop, with the message boxes and the save chooser
// answered by the test.

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/bitmap/PxBitmap.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QAction>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

struct TAskedBox {
    QString Text;
    QMessageBox::Icon Type;
    QMessageBox::StandardButtons Buttons;
};

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings.Maximized = false;
        TMainWin::ScreensHook = [] {
            TEditorScreens s;
            s.Monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
            s.VirtualDesktop = QRect(0, 0, 3200, 1080);
            s.PanelMonitor = s.Monitors[0];
            s.PrimaryWidth = 1920;
            return s;
        };
        TimgFrame::MessageBoxHook = [this](QWidget *, const QString &text, QMessageBox::Icon type,
                                           QMessageBox::StandardButtons buttons) {
            Asked.push_back({text, type, buttons});
            // The dialog flag is up while a box is shown.
            FlagWhileAsked.push_back(MainWin && MainWin->ModalDialogUp);
            if (Answers.empty())
                return int(QMessageBox::Cancel);
            const int a = Answers.front();
            Answers.pop_front();
            return a;
        };
        TimgFrame::SaveDialogHook = [this](QWidget *, const QString &suggested) {
            Suggested.push_back(suggested);
            return SaveAnswer;
        };
        Win = std::make_unique<TMainWin>(Settings);
        Frame = Win->EditorFrame;
    }

    void TearDown() override
    {
        Win.reset();
        TimgFrame::MessageBoxHook = nullptr;
        TimgFrame::SaveDialogHook = nullptr;
        TMainWin::ScreensHook = nullptr;
    }

    // A picture with a colour gradient, so that a written file can be told apart.
    static TPxBitmap Picture(int w, int h)
    {
        TPxBitmap b(w, h, px24bit);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t *p = b.Scanline(y) + 3 * x;
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t(x + y);
            }
        return b;
    }

    // Shown at a known size so that the view has real measures.
    void ShowAt(int w, int h)
    {
        Win->setGeometry(100, 100, w, h);
        Win->show();
        QApplication::processEvents();
    }

    TProgramSettings Settings;
    std::unique_ptr<TMainWin> Win;
    TimgFrame *Frame = nullptr;
    std::vector<TAskedBox> Asked;
    std::vector<bool> FlagWhileAsked;
    std::deque<int> Answers;
    std::vector<QString> Suggested;
    QString SaveAnswer; // empty: the chooser is cancelled
    QTemporaryDir Dir;
};
