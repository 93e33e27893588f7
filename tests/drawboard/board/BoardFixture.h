#pragma once
// A drawing board over a picture, with a panel whose settings live in a scratch folder
// and the board's questions and dialogs answered by the test.

#include "drawboard/board/BoardUndo.h"
#include "drawboard/board/TextBoard.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "TestSettingsFolders.h"

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseSettingsFoldersIn(Dir);
        Panel = std::make_unique<TMainPanel>();
        TTextBoard::QuestionHook = [this](const QString &text) {
            Questions.push_back(text);
            return Answer;
        };
    }
    void TearDown() override
    {
        Board.reset();
        TTextBoard::QuestionHook = nullptr;
        TTextBoard::ShadowDialogHook = nullptr;
        TTextBoard::StandAloneSaveHook = nullptr;
        Panel.reset();
    }

    static TPxBitmap Picture(int w, int h, uint8_t grey = 200)
    {
        TPxBitmap b(w, h, px24bit);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * 3; ++x)
                b.Scanline(y)[x] = grey;
        return b;
    }

    // A board with a 400 x 300 picture, shown.
    TTextBoard &MakeBoard(QWidget *owner = nullptr)
    {
        Board = std::make_unique<TTextBoard>(owner);
        Board->PicV->SetBitmap(Picture(400, 300));
        Board->setWindowState(Qt::WindowNoState);
        Board->show();
        QApplication::processEvents();
        return *Board;
    }

    // An object of the kind made as the layer makes it from the template, selected.
    int AddObject(int kind, bool highlight = false, bool filled = false)
    {
        TVectLayer &L = Board->PicV->Layer();
        TPxVObject o;
        o.Kind = uint8_t(kind);
        o.X1 = 20;
        o.Y1 = 30;
        o.X2 = 119;
        o.Y2 = 69;
        o.HighlightLayer = highlight;
        o.BrushStyle = filled ? 0 : 1;
        if (kind == vokMEMO)
            o.Text = std::string("ab");
        if (kind == vokPOLYLINE)
            o.Points = {{0, 0}, {10, 10}};
        const int i = L.AddObject(o);
        L.UnselectAllObjects();
        L.AddToSelection(i);
        return i;
    }

    QTemporaryDir Dir;
    std::unique_ptr<TMainPanel> Panel;
    std::unique_ptr<TTextBoard> Board;
    std::vector<QString> Questions;
    bool Answer = false;
};
