#include "output/ScanBoard.h"

#include "SaneCallHold.h"
#include "SaneTestConfig.h"
#include "drawboard/board/TextBoard.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "shell/MainPanel.h"
#include "formats/IOParams.h"
#include "view/PicThumbView.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// ---- Rules --------------------------------------------------------------------------

TEST(ScanBoardRules, ZoomModeWindowSizeFitWidthDigits)
{
    EXPECT_EQ(ScanZoomModeOfSetting(1), 0);
    EXPECT_EQ(ScanZoomModeOfSetting(2), 2);
    EXPECT_EQ(ScanZoomModeOfSetting(0), 0);
    const QRect mon(0, 0, 1920, 1080);
    bool client = false;
    EXPECT_EQ(ScanBoardWindowSize(900, 700, mon, client), QSize(900, 722));
    EXPECT_FALSE(client);
    EXPECT_EQ(ScanBoardWindowSize(600, 800, mon, client), QSize(750, 800));
    // Too big for the monitor, or never stored: 4/5 of the monitor as the client area.
    EXPECT_EQ(ScanBoardWindowSize(2500, 900, mon, client), QSize(1536, 864));
    EXPECT_TRUE(client);
    EXPECT_EQ(ScanBoardWindowSize(0, 0, QRect(0, 0, 800, 600), client), QSize(800, 722));
    EXPECT_TRUE(ScanBoardMaximized(QRect(0, 0, 1000, 700), false));
    EXPECT_FALSE(ScanBoardMaximized(mon, false));
    EXPECT_TRUE(ScanBoardMaximized(mon, true));
    EXPECT_EQ(ScanFitWidthZoom(800, 600), 100);
    EXPECT_DOUBLE_EQ(ScanFitWidthZoom(800, 1598), 50);
    EXPECT_EQ(ScanFitWidthZoom(1000000, 1), 100);
    EXPECT_EQ(ScanDigitZoom(3, 100), 300);
    EXPECT_EQ(ScanDigitZoom(3, 300), 0); // shown already: back to fit
}

TEST(ScanBoardRules, ThumbLabelAndScannerChoice)
{
    const auto px = [](const QString &t) { return int(t.size()) * 10; }; // 10 px a character
    EXPECT_EQ(ScanThumbLabel(2480, 3508, px), "2480 x 3508");           // 110 px
    const QString cut = ScanThumbLabel(123456789, 987654321, px);         // 23 characters: 230 px
    EXPECT_TRUE(cut.endsWith("..."));
    EXPECT_LE(px(cut), 124);
    EXPECT_EQ(cut, "123456789...");
    const QStringList names = {"Noname frontend-tester virtual device (test:0)",
                               "Noname frontend-tester virtual device (test:1)"};
    EXPECT_NE(ScannerNameChecksum(names[0]), ScannerNameChecksum(names[1]));
    EXPECT_EQ(ScannerIndexOfID(names, ScannerNameChecksum(names[1])), 1);
    EXPECT_EQ(ScannerIndexOfID(names, 12345), 0);
    EXPECT_EQ(ScannerNameChecksum(QStringLiteral("é")), 0xC3 + 0xA9); // UTF-8 bytes
}

TEST(ScanBoardRules, DuplexPlacesTheBacksBetweenTheFronts)
{
    // E1 E2 existing, fronts F1 F2 F3 scanned: 5 pages, the scan began at 2.
    auto run = [](int order, int backs) {
        std::vector<QString> strip = {"E1", "E2", "F1", "F2", "F3"};
        TScanDuplex d;
        d.Begin(order, 2, 5);
        for (int i = 0; i < backs; ++i) {
            const QString name = order == 1 ? QStringLiteral("B%1").arg(i + 1) : QStringLiteral("B%1").arg(backs - i);
            const int a = d.Place(int(strip.size()));
            strip.insert(strip.begin() + std::min<size_t>(size_t(a), strip.size()), name);
        }
        QStringList out;
        for (const auto &s : strip)
            out << s;
        return out.join(' ');
    };
    EXPECT_EQ(run(2, 3), "E1 E2 F1 B1 F2 B2 F3 B3");
    EXPECT_EQ(run(1, 3), "E1 E2 F1 B1 F2 B2 F3 B3");
    // More backs than fronts in reverse: the extra ones go before the first new page,
    // never among the earlier pages.
    EXPECT_EQ(run(2, 5), "E1 E2 B1 B2 F1 B3 F2 B4 F3 B5");
    TScanDuplex off;
    off.Begin(0, 2, 5);
    EXPECT_FALSE(off.Pass);
    EXPECT_EQ(off.Place(5), 5);
}

TEST(ScanBoardRules, LargePagesLiveInATemporaryFile)
{
    TPxBitmap big(1500, 1200, px24bit); // 5 400 000 bytes
    big.Row24(7)[9] = PxRGB(1, 2, 3);
    const TPxBitmap copy = ScanPageCopy(big);
    EXPECT_TRUE(copy.FileBacked());
    EXPECT_EQ(copy.GetPixel(9, 7), PxRGB(1, 2, 3));
    TPxBitmap small(100, 100, px24bit);
    EXPECT_FALSE(ScanPageCopy(small).FileBacked());
    // Copies of a mapped page are ordinary ones; moves keep the mapping.
    TPxBitmap again = copy;
    EXPECT_FALSE(again.FileBacked());
    TPxBitmap moved = ScanPageCopy(big);
    TPxBitmap target = std::move(moved);
    EXPECT_TRUE(target.FileBacked());
    EXPECT_EQ(target.GetPixel(9, 7), PxRGB(1, 2, 3));
}

// ---- The board on the test scanner ---------------------------------------------------

struct TMessage {
    QString Text;
    QMessageBox::Icon Icon;
};

class ScanBoardTest : public ::testing::Test {
protected:
    TSaneTestConfig Config;
    TProgramSettings Settings;
    QTemporaryDir Dir;
    std::vector<TMessage> Messages;
    std::vector<int> Answers; // answered in order; then Ok/Yes
    scan::TOptionValues Options;
    int Duplex = 0;
    std::unique_ptr<TScan_Board> Board;

    void SetUp() override
    {
        Settings.ScanWinMax = false;
        Settings.ScanFolder = Dir.path();
        TScan_Board::PagePauseMs = 0;
        TScan_Board::MessageHook = [this](const QString &t, QMessageBox::Icon i, QMessageBox::StandardButtons b,
                                          const QString &, bool &checked) {
            checked = false;
            Messages.push_back({t, i});
            if (!Answers.empty()) {
                const int a = Answers.front();
                Answers.erase(Answers.begin());
                return a;
            }
            return int(b & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Yes);
        };
        TScan_Board::SourceDialogHook = [this](TScan_Board &, scan::TOptionValues &v) {
            v = SaneTestDefaults();
            v.insert(v.end(), Options.begin(), Options.end());
            return true;
        };
        TScan_Board::DuplexHook = [this](TScan_Board &) { return Duplex; };
    }
    void TearDown() override
    {
        Board.reset();
        TScan_Board::MessageHook = nullptr;
        TScan_Board::SourceDialogHook = nullptr;
        TScan_Board::DuplexHook = nullptr;
        TScan_Board::SaveDialogHook = nullptr;
    }
    void Open()
    {
        Board = std::make_unique<TScan_Board>(Settings);
        Board->show();
        QElapsedTimer t;
        t.start();
        while (!Board->ScannerList->isVisible() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    void Choose(int device)
    {
        Board->ScannerList->setCurrentIndex(device);
        Board->ScannerListClick();
    }
};

TEST_F(ScanBoardTest, GridScanGivesAPageWithItsDpiShownAndListed)
{
    Open();
    ASSERT_EQ(Board->ScannerList->count(), 2);
    EXPECT_TRUE(Board->BntScan->isEnabled());
    EXPECT_FALSE(Board->Panel6->isVisibleTo(Board.get()));
    Options = {{"test-picture", "Grid"}, {"resolution", "100"}};
    Board->BntScanClick();
    ASSERT_EQ(Board->PageCount(), 1);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Board->MView->ImageParams(0)->DpiX, 100);
    EXPECT_EQ(Board->PageDpi, 100);
    EXPECT_EQ(Board->Pic->ImageWidth(), 314);
    EXPECT_EQ(Board->MView->ImageBottomText(0), "314 x 393");
    EXPECT_TRUE(Board->Panel6->isVisibleTo(Board.get()));
    EXPECT_TRUE(Board->BntSave->isEnabled());
    EXPECT_TRUE(Board->windowTitle().endsWith("  -  1 个图像"));
    EXPECT_TRUE(Board->BntDraw->isEnabled());
}

TEST_F(ScanBoardTest, FeederBatchAndAJamKeepThePagesReceived)
{
    Open();
    Options = {{"source", "Automatic Document Feeder"}, {"resolution", "20"}};
    Board->BntScanClick();
    EXPECT_EQ(Board->PageCount(), 10);
    EXPECT_TRUE(Messages.empty()) << Messages.front().Text.toStdString();
    Options = {{"read-return-value", "SANE_STATUS_JAMMED"}, {"resolution", "20"}};
    Board->BntScanClick();
    EXPECT_EQ(Board->PageCount(), 10);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(Messages[0].Text.contains(QString::fromStdString(scan::ScanStatusText(scan::ssJammed))))
        << Messages[0].Text.toStdString();
    EXPECT_TRUE(Board->BntScan->isEnabled());
}

// A scanner frozen in a call never freezes the board: the board gives it up at the short
// limits below and shows its failure message, and the window goes on working and closes.
class FrozenScannerTest : public ScanBoardTest {
protected:
    void SetUp() override
    {
        ScanBoardTest::SetUp();
        scan::TScanner::AnswerLimitMs = 300;
        scan::TScanner::CancelLimitMs = 300;
        scan::TScanner::EndLimitMs = 300;
    }
    void TearDown() override
    {
        ScanBoardTest::TearDown(); // the board closes while the backend is still frozen
        TSaneCallHold::Release();
        scan::TScanner::AnswerLimitMs = Limits[0];
        scan::TScanner::CancelLimitMs = Limits[1];
        scan::TScanner::EndLimitMs = Limits[2];
    }
    bool SaysGivenUp(size_t k) const
    {
        return k < Messages.size() && Messages[k].Icon == QMessageBox::Critical &&
               Messages[k].Text.contains(QString::fromStdString(scan::ScanStatusText(scan::TScanner::kGivenUp)));
    }
    const int Limits[3] = {scan::TScanner::AnswerLimitMs, scan::TScanner::CancelLimitMs, scan::TScanner::EndLimitMs};
};

TEST_F(FrozenScannerTest, AJamWhoseCancelFreezesIsToldAtOnceAndTheNextOpenIsGivenUp)
{
    Open();
    TSaneCallHold::Hold("sane_cancel");
    Options = {{"read-return-value", "SANE_STATUS_JAMMED"}, {"resolution", "20"}};
    Board->BntScanClick();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.contains(QString::fromStdString(scan::ScanStatusText(scan::ssJammed))))
        << Messages[0].Text.toStdString();
    EXPECT_TRUE(Board->BntScan->isEnabled());
    // The worker is still stopping the device: the next scan's open is given up on.
    Board->BntScanClick();
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_TRUE(SaysGivenUp(1)) << Messages[1].Text.toStdString();
    EXPECT_FALSE(Board->Scanning);
    EXPECT_TRUE(Board->BntScan->isEnabled());
    EXPECT_EQ(Board->PageCount(), 0);
}

TEST_F(FrozenScannerTest, AReadThatNeverReturnsEndsSoonAfterEsc)
{
    Open();
    TSaneCallHold::Hold("sane_read");
    Options = {{"resolution", "20"}};
    // The user presses Esc once the scan hangs in its read.
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        if (TSaneCallHold::TimesReached() == 0)
            return;
        esc.stop();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(Board.get(), &key);
    });
    esc.start(10);
    Board->BntScanClick();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(SaysGivenUp(0)) << Messages[0].Text.toStdString();
    EXPECT_FALSE(Board->Scanning);
    EXPECT_EQ(Board->PageCount(), 0);
    EXPECT_TRUE(Board->close());
}

TEST_F(ScanBoardTest, ACancelledOptionsDialogScansNothing)
{
    Open();
    TScan_Board::SourceDialogHook = [](TScan_Board &, scan::TOptionValues &) { return false; };
    Board->BntScanClick();
    EXPECT_EQ(Board->PageCount(), 0);
    EXPECT_TRUE(Messages.empty());
    EXPECT_FALSE(Board->BntSave->isEnabled());
}

TEST_F(ScanBoardTest, DuplexColourFrontsGreyBacksInterleaveAndACancelKeepsTheFronts)
{
    Open();
    Choose(1);
    Board->ChkDuplex->setChecked(true);
    Options = {{"mode", "Color"}, {"test-picture", "Color pattern"}, {"resolution", "20"}};
    Duplex = 2;
    // The backs are scanned grey: the hook is asked again for the second pass.
    int pass = 0;
    TScan_Board::SourceDialogHook = [&](TScan_Board &, scan::TOptionValues &v) {
        v = SaneTestDefaults();
        if (pass++ % 2 == 0)
            v.insert(v.end(), Options.begin(), Options.end());
        else
            v.push_back({"test-picture", "Color pattern"});
        return true;
    };
    Board->BntScanClick();
    Board->BntScanClick();
    ASSERT_EQ(Board->PageCount(), 4);
    auto grey = [&](int pos) {
        const TPxBitmap &b = Board->Record(pos)->Bitmap;
        for (int y = 0; y < b.Height(); y += 3)
            for (int x = 0; x < b.Width(); x += 3) {
                const TRGB c = b.GetPixel(x, y);
                if (c.r != c.g || c.g != c.b)
                    return false;
            }
        return true;
    };
    EXPECT_FALSE(grey(0));
    EXPECT_TRUE(grey(1));
    EXPECT_FALSE(grey(2));
    EXPECT_TRUE(grey(3));
    EXPECT_EQ(Settings.ScannerID, ScannerNameChecksum(Board->ScannerList->itemText(1)));
    // A cancelled question keeps the fronts and scans nothing more.
    Duplex = 0;
    Board->BntScanClick();
    EXPECT_EQ(Board->PageCount(), 5);
    // Reopening chooses the same device.
    Board->Pages.clear();
    Board.reset();
    Open();
    EXPECT_EQ(Board->ScannerList->currentIndex(), 1);
}

TEST_F(ScanBoardTest, EditsUndoToThePageAsScannedAndDeletingTheShownPage)
{
    Open();
    Options = {{"test-picture", "Grid"}, {"resolution", "50"}};
    Board->BntScanClick();
    Board->BntScanClick();
    ASSERT_EQ(Board->PageCount(), 2);
    ASSERT_EQ(Board->CurrentPosition, 1);
    const TPxBitmap scanned = Board->Record(1)->Bitmap;
    // Turn right, then crop: the record keeps the page as scanned.
    Board->BntRightClick();
    EXPECT_EQ(Board->Record(1)->Bitmap.Width(), scanned.Height());
    ASSERT_TRUE(Board->Record(1)->Unedited);
    Board->Pic->Select(0, 0, 11, 11);
    Board->BntCropClick();
    EXPECT_EQ(Board->Record(1)->Bitmap.Width(), 11);
    // A crop of 10 pixels does nothing.
    Board->Pic->Select(0, 0, 10, 200);
    Board->BntCropClick();
    EXPECT_EQ(Board->Pic->ImageWidth(), 11);
    while (Board->BntUndo->isEnabled())
        Board->BntUndoClick();
    EXPECT_EQ(Board->Pic->Proc().UndoCount(), 0);
    EXPECT_FALSE(Board->Record(1)->Unedited);
    EXPECT_EQ(Board->Record(1)->Bitmap.Width(), scanned.Width());
    EXPECT_EQ(Board->Record(1)->Bitmap.GetPixel(30, 3), scanned.GetPixel(30, 3));
    // Erase a selection, extract another as a new page with the shown page's DPI.
    Board->Pic->Select(0, 0, 30, 30);
    Board->BntNewClick();
    ASSERT_EQ(Board->PageCount(), 3);
    EXPECT_EQ(Board->Record(2)->Bitmap.Width(), 30);
    EXPECT_EQ(Board->MView->ImageParams(2)->DpiX, 50);
    EXPECT_EQ(Board->CurrentPosition, 1);
    // Deleting the shown page empties the view, then the selected page is shown.
    Board->MView->DeselectAll();
    Board->MView->SetSelectedImage(1);
    Board->BntDeleteClick(true);
    EXPECT_EQ(Board->PageCount(), 2);
    EXPECT_EQ(Board->Pages[1], nullptr); // the record's slot stays empty
    EXPECT_TRUE(Messages.back().Text == Board->MyStringCollection.S04);
    EXPECT_NE(Board->CurrentRecord, 1);
}

TEST_F(ScanBoardTest, ZoomKeysAndDeskewKey)
{
    Open();
    Options = {{"test-picture", "Grid"}, {"resolution", "300"}};
    Board->BntScanClick();
    ASSERT_EQ(Board->PageCount(), 1);
    Board->DigitZoom(1);
    EXPECT_EQ(Board->Pic->Zoom(), 100);
    EXPECT_EQ(Board->ZoomMode, 1);
    Board->DigitZoom(1);
    EXPECT_EQ(Board->ZoomMode, 0);
    EXPECT_LT(Board->Pic->Zoom(), 100);
    Board->BntFitWidthClick();
    EXPECT_EQ(Board->ZoomMode, 2);
    // A straight grid is left as it is: no undo step.
    QKeyEvent w(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
    QCoreApplication::sendEvent(Board->Pic, &w);
    EXPECT_EQ(Board->Pic->Proc().UndoCount(), 0);
}

TEST_F(ScanBoardTest, SaveOnePdfMarksThePagesAndCloseAsksOnlyWhenUnsaved)
{
    Open();
    Options = {{"test-picture", "Grid"}, {"resolution", "30"}};
    Board->BntScanClick();
    Board->BntScanClick();
    // The close box asks while pages are unsaved; Cancel keeps the window.
    Answers = {QMessageBox::Cancel};
    Board->close();
    EXPECT_TRUE(Board->isVisible());
    EXPECT_EQ(Messages.back().Text, Board->MyStringCollection.S22);
    TScan_Board::SaveDialogHook = [](TScan_Board &b) {
        b.FormatList->setCurrentIndex(sfPDF);
        b.ChkMultiPage->setChecked(true);
        b.FilenameEd->setText("Pages");
        b.BntOKClick();
    };
    Messages.clear();
    Board->BntSaveClick();
    ASSERT_EQ(Board->LastSave.SavedFiles.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath("Pages001.pdf")));
    ASSERT_FALSE(Messages.empty());
    EXPECT_TRUE(Messages.back().Text.startsWith("2 个图像已成功保存到：")) << Messages.back().Text.toStdString();
    EXPECT_FALSE(Board->HasUnsavedPages());
    Messages.clear();
    Board->close();
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Settings.ScanStart, 2);
    EXPECT_EQ(Settings.ScanFN, "Pages");
    // An empty name is refused with its message; the dialog stays.
    Board.reset();
    Open();
    Board->BntScanClick();
    TScan_Board::SaveDialogHook = [](TScan_Board &b) {
        b.FilenameEd->setText("   ");
        b.BntOKClick();
        b.BntCancelClick();
    };
    Messages.clear();
    Board->BntSaveClick();
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages[0].Text, "文件名不能为空！.");
    EXPECT_FALSE(Board->SaveConfirmed);
    Board->Pages.clear();
}

// The drawing board on the shown page: OK burns the drawing in as a tagged undo step that
// the page keeps, and the drawing is kept for reopening until another page is shown.
TEST_F(ScanBoardTest, DrawingBoardOnTheShownPage)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    QDir().mkpath(home.filePath("config"));
    QDir().mkpath(home.filePath("data"));
    auto panel = std::make_unique<TMainPanel>();
    Open();
    EXPECT_FALSE(Board->BntDraw->isEnabled()); // no page yet
    Options = {{"test-picture", "Solid white"}, {"mode", "Color"}, {"resolution", "50"}};
    Board->BntScanClick();
    Board->BntScanClick();
    ASSERT_EQ(Board->CurrentPosition, 1);
    EXPECT_TRUE(Board->BntDraw->isEnabled());
    bool ran = false;
    QTimer::singleShot(150, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<TTextBoard *>(w); b && b->isVisible()) {
                ran = true;
                EXPECT_TRUE(Board->DialogUp);
                b->ChooseTool(btRectangle1);
                TPicVect &v = *b->PicV;
                auto at = [&](int x, int y) { return TVectMouse{vbLeft, 0, v.XBmp2Scr(x), v.YBmp2Scr(y)}; };
                v.Tools().MouseDown(at(20, 20));
                v.Tools().MouseMove(at(50, 50));
                v.Tools().MouseMove(at(80, 90));
                v.Tools().MouseUp(at(80, 90));
                b->BntOKClick();
                if (b->isVisible())
                    QTimer::singleShot(0, b, [b] { b->close(); });
                return;
            }
    });
    QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QCoreApplication::sendEvent(Board->Pic, &d);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(Board->DialogUp);
    EXPECT_EQ(Board->Drawings.size(), 1u);
    EXPECT_TRUE(Board->PendingEdit);
    EXPECT_EQ(Board->Pic->Proc().UndoCount(), 1);
    // The drawn frame is in the page once stored; the scanned page stays for undo.
    Board->StorePendingEdit();
    const TPxBitmap &page = Board->Record(1)->Bitmap;
    EXPECT_NE(page.GetPixel(20, 50), PxRGB(255, 255, 255));
    EXPECT_EQ(page.GetPixel(50, 50), PxRGB(255, 255, 255));
    ASSERT_TRUE(Board->Record(1)->Unedited);
    // Another page shown: the kept drawings go.
    Board->ShowPage(0, true, false);
    EXPECT_TRUE(Board->Drawings.empty());
    Board->Pages.clear();
    Board.reset();
    panel.reset();
}

// SANE reads its configuration once per process: the board without any scanner runs in a
// process of its own.
TEST(ScanBoardAlone, NoScannerShowsTheTextAndDisablesScanning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TSaneTestConfig config;
            config.ListNoBackend();
            TProgramSettings s;
            s.ScanWinMax = false;
            TScan_Board b(s);
            b.show();
            for (int i = 0; i < 100 && !b.ScannerList->isVisible(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const bool ok = b.ScannerList->currentText() == "（找不到扫描仪）" && !b.ScannerList->isEnabled() &&
                            !b.BntScan->isEnabled() && !b.ChkDuplex->isEnabled();
            std::_Exit(ok ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace
