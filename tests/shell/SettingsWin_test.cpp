// The settings dialog over a real panel and its settings file: each control writes
// exactly its setting, every setting comes back through OK and the file, the checks of
// OK with their page, what shows for a template and a format, and the FTP test.
#include "TestSettingsFolders.h"
#include "formats/IOParams.h"
#include "shell/ForegroundKeeper.h"
#include "shell/HotKeyText.h"
#include "shell/MainPanel.h"
#include "shell/MySpinEdit.h"
#include "shell/ProgramSettings.h"
#include "shell/SettingsStore.h"
#include "shell/SettingsWin.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QStringList Differences(const TProgramSettings &a, const TProgramSettings &b)
{
    QStringList out;
#define BLC_DIFF(kind, name, def, repair) \
    if (!(a.name == b.name))              \
        out << QStringLiteral(#name);
    BLC_PROGRAM_SETTINGS(BLC_DIFF)
#undef BLC_DIFF
    // Written by every save of the settings, not by the dialog.
    for (const char *place : {"LastMainX", "LastMainY", "LastDeskWidth", "LastDeskHeight"})
        out.removeAll(QString::fromLatin1(place));
    return out;
}

void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class SettingsWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        QDir().mkpath(Home.filePath("out"));
        Panel = std::make_unique<TMainPanel>();
        Panel->hide();
        Panel->Settings()->AutoOutputFolder = Home.filePath("out") + "/";
        // Boxes are answered as they come up and their texts kept.
        Answerer.setInterval(30);
        QObject::connect(&Answerer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    Boxes << box->text();
                    QAbstractButton *b = box->button(Answer);
                    if (!b)
                        b = box->buttons().value(0);
                    b->click();
                }
        });
        Answerer.start();
    }
    void TearDown() override
    {
        TSettingsWin::HotKeyEntryHook = nullptr;
        TSettingsWin::ColorHook = nullptr;
        TSettingsWin::BrowseFolderHook = nullptr;
        TSettingsWin::ChooseProgramHook = nullptr;
        TSettingsWin::PdfSetupHook = nullptr;
        Win.reset();
        Panel.reset();
    }
    TSettingsWin &Open()
    {
        Win = std::make_unique<TSettingsWin>(*Panel);
        Win->show();
        return *Win;
    }
    std::unique_ptr<TProgramSettings> ReadBack()
    {
        TSettingsStore store;
        store.ChooseSettingsFolders(DefaultSettingsFolderSources());
        store.LoadSettings(DefaultRepairContext());
        return std::move(store.Settings);
    }

    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    std::unique_ptr<TSettingsWin> Win;
    QTimer Answerer;
    QMessageBox::StandardButton Answer = QMessageBox::Ok;
    QStringList Boxes;
};

TEST_F(SettingsWinTest, EachControlWritesExactlyItsSetting)
{
    using W = TSettingsWin;
    struct {
        const char *Name;
        std::function<void(W &)> Change;
        QStringList Settings;
    } cases[] = {
        {"delay", [](W &w) { w.DelayBeforeCapture->setCurrentIndex(3); }, {"DelayBeforeCapture"}},
        {"scroll delay", [](W &w) { w.DelayBeforeScroll->setCurrentIndex(7); }, {"DelayBeforeScroll"}},
        {"close button", [](W &w) { w.CloseButtonList->setCurrentIndex(1 - w.CloseButtonList->currentIndex()); },
         {"CloseButtonOnly"}},
        {"drop", [](W &w) { w.DropToFullScreenViewer->setCurrentIndex(1); }, {"DropToFullScreenViewer"}},
        {"ruler button", [](W &w) { w.ChkIncludeRuler->toggle(); }, {"IncludeRuler"}},
        {"a picture toggles its box",
         [](W &w) {
             QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(w.Image[4], &press);
         },
         {"IncludeRecorder"}},
        {"pointer", [](W &w) { w.ChkDisplayMouseCursor->toggle(); }, {"DisplayMouseCursor"}},
        {"sound", [](W &w) { w.ChkAudioNotification->toggle(); }, {"AudioNotification"}},
        {"DPI mode", [](W &w) { w.DPIList->setCurrentIndex(1 - w.DPIList->currentIndex()); }, {"UseScreenDPI"}},
        {"DPI", [](W &w) { w.DPIValue->setEditText("300"); }, {"DPI"}},
        {"monitors", [](W &w) { w.CaptureMultiScreens->setCurrentIndex(1); }, {"CaptureMultiScreens"}},
        {"fixed width", [](W &w) { w.FixedSizeW->SetValue(640); }, {"FixedSizeW"}},
        {"fixed height", [](W &w) { w.FixedSizeH->SetValue(3); }, {"FixedSizeH"}},
        {"a hot key",
         [](W &w) {
             TSettingsWin::HotKeyEntryHook = [](QWidget *, int slot, int &m, int &k) {
                 EXPECT_EQ(slot, 3);
                 m = kHotKeyCtrl | kHotKeyAlt;
                 k = 120;
                 return true;
             };
             w.editHotKeyCode(3);
         },
         {"HotkeyCtrl3", "HotkeyCode3"}},
        {"template", [](W &w) { w.FilenameTemplate->setEditText("Shot#####"); }, {"FilenameTemplate"}},
        {"serial", [](W &w) { w.SNEdit->setText("5"); }, {"AutoSerial", "AutoDaTeOfSerial"}},
        {"daily reset", [](W &w) { w.ChkAutoReset->toggle(); }, {"AutoResetOnNewDay"}},
        {"format", [](W &w) { w.OutputFormat->setCurrentIndex(2); }, {"AutoOutputFormat"}},
        {"JPEG quality", [](W &w) { w.JpegQualityList->setEditText("70"); }, {"AutoJPEGQuality"}},
        {"GIF colours", [](W &w) { w.GifQualityList->setCurrentIndex(2); }, {"AutoGIFColor"}},
        {"PNG colours", [](W &w) { w.PngQualityList->setCurrentIndex(0); }, {"AutoPNG16M"}},
        {"TIF colours", [](W &w) { w.TIFQualityList->setCurrentIndex(0); }, {"AutoTIFF16M"}},
        {"BMP colours", [](W &w) { w.BMPQualityList->setCurrentIndex(0); }, {"AutoBMP16M"}},
        {"subsampling", [](W &w) { w.ColorSubsampling->setCurrentIndex(2); }, {"AutoSubSampling"}},
        {"grey", [](W &w) { w.AutoGray->toggle(); }, {"AutoGray"}},
        {"message", [](W &w) { w.AutoDisplayMessage->toggle(); }, {"AutoDisplayMessage"}},
        {"clipboard", [](W &w) { w.AutoToClipboard->toggle(); }, {"AutoToClipboard"}},
        {"open folder", [](W &w) { w.AutoOutputOpen->toggle(); }, {"AutoOutputOpen"}},
        {"program path", [](W &w) { w.AutoExeFile->setText("/usr/bin/true "); }, {"AutoExeFile"}},
        {"FTP server", [](W &w) { w.FTPServer->setText("host"); }, {"FTPServer"}},
        {"FTP port", [](W &w) { w.FTPPort->setText("2121"); }, {"FTPPort"}},
        {"FTP folder", [](W &w) { w.FTPFolder->setText("/pub"); }, {"FTPFolder"}},
        {"FTP root folder", [](W &w) { w.FTPFolder->setText("/"); }, {"FTPFolder"}},
        {"FTP user", [](W &w) { w.FTPUser->setText("me"); }, {"FTPUser"}},
        {"FTP password", [](W &w) { w.FTPPW->setText("pw"); }, {"FTPPW"}},
        {"passive", [](W &w) { w.FTPPassive->toggle(); }, {"FTPPassive"}},
        {"copy address", [](W &w) { w.FTPCopyURL->toggle(); }, {"FTPCopyURL"}},
        {"open address", [](W &w) { w.FTPOpenURL->toggle(); }, {"FTPOpenURL"}},
        {"address", [](W &w) { w.FTPURL->setText("http://host/pub/"); }, {"FTPURL"}},
        {"background",
         [](W &w) {
             TSettingsWin::ColorHook = [](QWidget *, TColor &c) {
                 c = 0x123456;
                 return true;
             };
             w.EditorBackgroundColorClick();
         },
         {"EditorBackgroundColor"}},
        {"chessboard", [](W &w) { w.ChkChessBoard->toggle(); }, {"EditorChessBoard"}},
        {"wheel", [](W &w) { (w.RadZoom->isChecked() ? w.RadScroll : w.RadZoom)->setChecked(true); },
         {"MouseWheelZoom"}},
        {"close editor", [](W &w) { w.AutoCloseEditor->toggle(); }, {"AutoCloseEditor"}},
        {"remind", [](W &w) { w.RemindSave->toggle(); }, {"RemindSave"}},
        {"capture buttons", [](W &w) { w.ShowCaptureButtons->toggle(); }, {"ShowCaptureButtons"}},
        {"full path", [](W &w) { w.ShowFullPath->toggle(); }, {"ShowFullPath"}},
        {"recent files", [](W &w) { w.KeepRecentFiles->toggle(); }, {"KeepRecentFiles"}},
        {"overwrite", [](W &w) { w.ConfirmOverwrite->toggle(); }, {"ConfirmOverwrite"}},
        {"ratio", [](W &w) { w.MagnifierRatio->setCurrentIndex(4); }, {"MagnifierRatio"}},
        {"size", [](W &w) { w.Magnifier_Size->setCurrentIndex(3); }, {"MagnifierSize"}},
        {"shape", [](W &w) { w.MagnifierShape->setCurrentIndex(0); }, {"MagnifierShape"}},
        {"smooth", [](W &w) { w.ChkSmooth->toggle(); }, {"SmoothMagnifier"}},
        {"negative", [](W &w) { w.ChkNegative->toggle(); }, {"NegativeMagnifier"}},
        {"select area", [](W &w) { w.ChkSelectMagArea->toggle(); }, {"SelectMagArea"}},
        {"border", [](W &w) { w.ChkBorder->toggle(); }, {"MagnifierBorder"}},
        {"half height", [](W &w) { w.ChkHalfHeight->toggle(); }, {"MagnifierHalfHeight"}},
        {"pixel move", [](W &w) { w.ChkMagnifierPixelMove->toggle(); }, {"MagnifierPixelMove"}},
        {"cross-hair", [](W &w) { w.ChkCrossHair->toggle(); }, {"MagnifierCrossHair"}},
        {"hair type", [](W &w) { w.MagnifierHairType->setCurrentIndex(0); }, {"MagnifierHairType"}},
        {"thin", [](W &w) { w.MagnifierHairThin->toggle(); }, {"MagnifierHairThin"}},
        {"256 colours", [](W &w) { w.ConvertTo256->toggle(); }, {"ConvertTo256"}},
        {"picker", [](W &w) { w.PickerDest->setCurrentIndex(2); }, {"PickerDest"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSettingsWin &w = Open();
        const TProgramSettings before = *Panel->Settings();
        c.Change(w);
        w.BntOKClick();
        EXPECT_TRUE(w.Saved);
        EXPECT_EQ(Differences(before, *Panel->Settings()), c.Settings);
        Win.reset();
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(" | ").toStdString();
}

TEST_F(SettingsWinTest, EverySettingComesBackThroughOkAndTheFile)
{
    TProgramSettings &s = *Panel->Settings();
    s.DelayBeforeCapture = 4;
    s.DelayBeforeScroll = 9;
    s.CloseButtonOnly = !s.CloseButtonOnly;
    s.DropToFullScreenViewer = true;
    s.IncludeFileOpen = !s.IncludeFileOpen;
    s.IncludeMagnifier = !s.IncludeMagnifier;
    s.IncludePicker = !s.IncludePicker;
    s.IncludeRuler = !s.IncludeRuler;
    s.IncludeRecorder = !s.IncludeRecorder;
    s.IncludeFixed = !s.IncludeFixed;
    s.DisplayMouseCursor = !s.DisplayMouseCursor;
    s.AudioNotification = !s.AudioNotification;
    s.UseScreenDPI = false;
    s.DPI = 300;
    s.CaptureMultiScreens = true;
    s.FixedSizeW = 640;
    s.FixedSizeH = 480;
    s.HotkeyCtrl9 = kHotKeyCtrl | kHotKeyShift;
    s.HotkeyCode9 = 82;
    s.FilenameTemplate = "Shot_#####_$D";
    s.AutoSerial = 12;
    s.AutoDaTeOfSerial = "20250101";
    s.AutoResetOnNewDay = true;
    s.AutoOutputFormat = 2;
    s.AutoJPEGQuality = 70;
    s.AutoGIFColor = 3;
    s.AutoPNG16M = false;
    s.AutoTIFF16M = false;
    s.AutoBMP16M = false;
    s.AutoSubSampling = 1;
    s.AutoGray = true;
    s.AutoDisplayMessage = !s.AutoDisplayMessage;
    s.AutoToClipboard = !s.AutoToClipboard;
    s.AutoOutputOpen = !s.AutoOutputOpen;
    s.AutoToExE = true;
    s.AutoExeFile = "/usr/bin/true";
    s.FTPServer = "ftp.example.org";
    s.FTPPort = 2121;
    s.FTPFolder = "/pub/up";
    s.FTPUser = "me";
    s.FTPPW = "pw";
    s.FTPPassive = true;
    s.FTPSaveCopy = true;
    s.FTPCopyURL = true;
    s.FTPOpenURL = true;
    s.FTPURL = "http://example.org/up/";
    s.EditorBackgroundColor = 0x204060;
    s.EditorChessBoard = true;
    s.MouseWheelZoom = !s.MouseWheelZoom;
    s.AutoCloseEditor = !s.AutoCloseEditor;
    s.RemindSave = !s.RemindSave;
    s.ShowCaptureButtons = !s.ShowCaptureButtons;
    s.ShowFullPath = !s.ShowFullPath;
    s.KeepRecentFiles = !s.KeepRecentFiles;
    s.ConfirmOverwrite = !s.ConfirmOverwrite;
    s.MagnifierRatio = 3;
    s.MagnifierSize = 4;
    s.MagnifierShape = 3;
    s.SmoothMagnifier = !s.SmoothMagnifier;
    s.NegativeMagnifier = true;
    s.SelectMagArea = true;
    s.MagnifierBorder = true;
    s.MagnifierHalfHeight = true;
    s.MagnifierPixelMove = true;
    s.MagnifierCrossHair = true;
    s.MagnifierHairType = 2;
    s.MagnifierHairThin = !s.MagnifierHairThin;
    s.ConvertTo256 = true;
    s.PickerDest = 3;
    s.TemplateList = "Shot_#####_$D\r\n%USERNAME%_x\r\n";
    const TProgramSettings wanted = s;

    TSettingsWin &w = Open();
    // A few controls show them.
    EXPECT_EQ(w.DelayBeforeScroll->currentText(), QString("1500"));
    EXPECT_EQ(w.KeyS[9]->text(), QString("Ctrl+Shift+R"));
    EXPECT_EQ(w.OutputFormat->currentText(), QString("JPG"));
    EXPECT_EQ(w.JpegQualityList->currentText(), QString("70"));
    EXPECT_EQ(w.FTPPW->text(), QString("pw"));
    EXPECT_EQ(w.FTPPW->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.MagnifierHairType->currentIndex(), 1);
    EXPECT_EQ(w.FixedSizeW->Value(), 640);
    EXPECT_TRUE(w.ChkNegative->isChecked());
    w.BntOKClick();
    ASSERT_TRUE(w.Saved) << Boxes.join(" | ").toStdString();
    auto back = ReadBack();
    ASSERT_NE(back, nullptr);
    const QStringList differ = Differences(wanted, *back);
    EXPECT_EQ(differ, QStringList()) << differ.join(", ").toStdString();
}

TEST_F(SettingsWinTest, OkChecksKeepTheDialogOpenOnTheirPage)
{
    {
        TSettingsWin &w = Open();
        w.FilenameTemplate->setEditText("a/b");
        w.BntOKClick();
        EXPECT_FALSE(w.Saved);
        EXPECT_EQ(w.PageControl1->currentIndex(), 2);
        EXPECT_EQ(Boxes.value(0), QString("文件名称模板为空或无效！"));
    }
    {
        TSettingsWin &w = Open();
        w.AutoToExE->setChecked(true);
        w.AutoExeFile->setText(Home.filePath("no-program"));
        w.BntOKClick();
        EXPECT_FALSE(w.Saved);
        EXPECT_EQ(w.PageControl1->currentIndex(), 3);
        EXPECT_EQ(Boxes.value(1), QString("外部程序不存在！"));
    }
    const QString missing = Home.filePath("new/deep/out");
    {
        Answer = QMessageBox::Cancel;
        TSettingsWin &w = Open();
        w.OutputFolder->setText(missing);
        w.BntOKClick();
        EXPECT_FALSE(w.Saved);
        EXPECT_EQ(w.PageControl1->currentIndex(), 3);
        EXPECT_EQ(Boxes.value(2), QString("输出文件夹 \"%1\" 不存在。\n\n您需要创建它吗？").arg(missing));
        EXPECT_FALSE(QFileInfo(missing).isDir());
    }
    {
        Answer = QMessageBox::Ok;
        TSettingsWin &w = Open();
        w.OutputFolder->setText(missing);
        w.BntOKClick();
        EXPECT_TRUE(w.Saved);
        EXPECT_TRUE(QFileInfo(missing).isDir()) << "made with its parents";
        EXPECT_EQ(Panel->Settings()->AutoOutputFolder, missing + "/");
    }
    {
        QFile blocker(Home.filePath("file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TSettingsWin &w = Open();
        w.OutputFolder->setText(Home.filePath("file/sub"));
        const TProgramSettings before = *Panel->Settings();
        w.BntOKClick();
        EXPECT_FALSE(w.Saved);
        EXPECT_EQ(Boxes.last(), QString("创建文件夹失败！"));
        EXPECT_TRUE(Differences(before, *Panel->Settings()).isEmpty()) << "nothing written";
    }
}

TEST_F(SettingsWinTest, CancelKeepsOnlyTheRepairsMadeOnShowing)
{
    TProgramSettings &s = *Panel->Settings();
    s.DelayBeforeCapture = 20;
    s.AutoSubSampling = 9;
    TSettingsWin &w = Open();
    w.DelayBeforeScroll->setCurrentIndex(11);
    w.reject();
    EXPECT_EQ(s.DelayBeforeCapture, 0);
    EXPECT_EQ(s.AutoSubSampling, 0);
    EXPECT_NE(s.DelayBeforeScroll, 11);
}

TEST_F(SettingsWinTest, TemplateRowsAndFormatBlockShowWhatTheyShould)
{
    TSettingsWin &w = Open();
    w.PageControl1->setCurrentIndex(2);
    struct {
        QString Template, Serial;
        bool Row, Reset, Daily;
    } rows[] = {
        {"ScreenShot#####", "1", true, false, false},
        {"Shot_#_$d", "1", true, false, true},
        {"Shot_#_$D", "4", true, true, true},
        {"$Y-$M-$D", "4", false, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.Template.toStdString());
        w.FilenameTemplate->setEditText(r.Template);
        w.SNEdit->setText(r.Serial);
        EXPECT_EQ(w.SNEdit->isVisible(), r.Row);
        EXPECT_EQ(w.SNLabel->isVisible(), r.Row);
        EXPECT_EQ(w.SNReset->isVisible(), r.Reset);
        EXPECT_EQ(w.ChkAutoReset->isVisible(), r.Daily);
    }
    w.SNReset->click();
    EXPECT_EQ(w.SNEdit->text(), QString("1"));

    w.PageControl1->setCurrentIndex(3);
    QComboBox *const lists[5] = {w.BMPQualityList, w.GifQualityList, w.JpegQualityList, w.PngQualityList,
                                 w.TIFQualityList};
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        w.OutputFormat->setCurrentIndex(index);
        for (int q = 0; q < 5; ++q)
            EXPECT_EQ(lists[q]->isVisible(), q == index);
        EXPECT_EQ(w.Label15->isVisible(), index != 5);
        EXPECT_EQ(w.ColorSubsampling->isVisible(), index == 2);
        EXPECT_EQ(w.BntPDFSetup->isVisible(), index == 5);
        EXPECT_EQ(w.AutoGray->isVisible(), index != 5);
    }
    EXPECT_TRUE(w.BntPDFSetup->isEnabled());
    // The same block, with the same choices, on the FTP page.
    w.OutputFormat->setCurrentIndex(2);
    w.JpegQualityList->setEditText("55");
    QWidget *page3 = w.FormatBlock->parentWidget();
    w.PageControl1->setCurrentIndex(4);
    EXPECT_NE(w.FormatBlock->parentWidget(), page3);
    EXPECT_EQ(w.FormatBlock->parentWidget(), w.FTPServer->parentWidget());
    EXPECT_TRUE(w.JpegQualityList->isVisible());
    EXPECT_EQ(w.JpegQualityList->currentText(), QString("55"));
    EXPECT_EQ(w.OutputFormat->currentIndex(), 2);

    // "全屏" takes the shape, border and half height away.
    w.Magnifier_Size->setCurrentIndex(9);
    EXPECT_FALSE(w.MagnifierShape->isEnabled());
    EXPECT_FALSE(w.ChkBorder->isEnabled());
    EXPECT_FALSE(w.ChkHalfHeight->isEnabled());
    w.Magnifier_Size->setCurrentIndex(2);
    EXPECT_TRUE(w.MagnifierShape->isEnabled());
    // The address row only with one of its two boxes.
    w.PageControl1->setCurrentIndex(4);
    w.FTPCopyURL->setChecked(false);
    w.FTPOpenURL->setChecked(false);
    EXPECT_FALSE(w.FTPURL->isVisible());
    w.FTPOpenURL->setChecked(true);
    EXPECT_TRUE(w.FTPURL->isVisible());
}

TEST_F(SettingsWinTest, BmpNotOfferedShowsPngForAStoredBmp)
{
    Panel->Store.SupportBMP = false;
    Panel->Settings()->AutoOutputFormat = 0;
    TSettingsWin &w = Open();
    EXPECT_EQ(Panel->Settings()->AutoOutputFormat, 3);
    EXPECT_EQ(w.OutputFormat->currentText(), QString("PNG"));
    EXPECT_EQ(w.OutputFormat->findText("BMP"), -1);
    w.BntOKClick();
    EXPECT_EQ(Panel->Settings()->AutoOutputFormat, 3);
}

TEST_F(SettingsWinTest, HotKeyPanelsShowTheirKeys)
{
    TProgramSettings &s = *Panel->Settings();
    s.HotkeyCtrl7 = 0;
    s.HotkeyCode7 = 0;
    TSettingsWin &w = Open();
    EXPECT_EQ(w.KeyS[3]->text(), QString("Ctrl+Print"));
    EXPECT_TRUE(w.KeyS[3]->font().bold());
    EXPECT_EQ(w.KeyS[3]->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(w.KeyS[7]->text(), QString("(空)"));
    EXPECT_FALSE(w.KeyS[7]->font().bold());
    // A click that is cancelled changes nothing but the keys are taken again on close.
    TSettingsWin::HotKeyEntryHook = [](QWidget *, int, int &, int &) { return false; };
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.KeyS[3], &click);
    EXPECT_TRUE(w.HotKeysReleased);
    EXPECT_EQ(w.KeyS[3]->text(), QString("Ctrl+Print"));
    w.reject();
    EXPECT_FALSE(w.HotKeysReleased);
}

// The template list shows the template in use, chosen: a template of the user's own comes
// first without being added to the stored list; a preset is chosen where it stands.
TEST_F(SettingsWinTest, TemplateListShowsTheTemplateInUse)
{
    TProgramSettings &s = *Panel->Settings();
    s.TemplateList = QStringLiteral("$Y-$M-$D_$H$N$S\nScreenShot#####\n%USERNAME%_$Y-$M-$D_$H$N$S");
    const QString stored = s.TemplateList;
    const struct {
        const char *Current;
        int Index, Count;
    } cases[] = {{"shot###", 0, 4}, {"ScreenShot#####", 1, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Current);
        s.FilenameTemplate = QString::fromLatin1(c.Current);
        TSettingsWin &w = Open();
        EXPECT_EQ(w.FilenameTemplate->count(), c.Count);
        EXPECT_EQ(w.FilenameTemplate->currentIndex(), c.Index);
        EXPECT_EQ(w.FilenameTemplate->itemText(c.Index), QString::fromLatin1(c.Current));
        EXPECT_EQ(w.FilenameTemplate->currentText(), QString::fromLatin1(c.Current));
        w.BntOKClick();
        EXPECT_EQ(s.FilenameTemplate, QString::fromLatin1(c.Current));
        EXPECT_EQ(s.TemplateList, stored) << "the list itself is the template list dialog's";
        Win.reset();
    }
}

TEST_F(SettingsWinTest, WebAddressFollowsServerAndFolderAsTyped)
{
    TSettingsWin &w = Open();
    w.FTPServer->setText("FTP://Host\\pub");
    emit w.FTPServer->textEdited(w.FTPServer->text());
    w.FTPFolder->setText("a\\b");
    emit w.FTPFolder->textEdited(w.FTPFolder->text());
    EXPECT_EQ(w.FTPURL->text(), QString("http://Host/pub/a/b/"));
    w.BntOKClick();
    EXPECT_EQ(Panel->Settings()->FTPServer, QString("Host/pub"));
    EXPECT_EQ(Panel->Settings()->FTPFolder, QString("a/b"));
    EXPECT_EQ(Panel->Settings()->FTPURL, QString("http://Host/pub/a/b/"));
}

TEST_F(SettingsWinTest, LocalCopyNeedsAnOutputFolder)
{
    TSettingsWin &w = Open();
    w.OutputFolder->clear();
    w.PageControl1->setCurrentIndex(4);
    w.FTPSaveCopy->click();
    EXPECT_FALSE(w.FTPSaveCopy->isChecked());
    EXPECT_EQ(Boxes.value(0), QString("请先在“自动保存”选项卡指定输出文件夹。"));
    EXPECT_EQ(w.PageControl1->currentIndex(), 3);
}

// ---- The FTP test against a real server ----------------------------------------------

class SettingsWinFtp : public SettingsWinTest {
protected:
    void SetUp() override
    {
        SettingsWinTest::SetUp();
        QDir().mkpath(Home.filePath("ftp/pub"));
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        Port = probe.serverPort();
        probe.close();
        Server.start("/usr/bin/python3", {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(Port), "-w",
                                          "-d", Home.filePath("ftp"), "-u", "user", "-P", "secret"});
        ASSERT_TRUE(Server.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        bool up = false;
        while (!up && t.elapsed() < 8000) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(Port));
            up = s.waitForConnected(200);
            if (!up)
                PumpFor(100);
        }
        ASSERT_TRUE(up) << "pyftpdlib did not start";
        TSettingsWin::FtpReplyTimeout = 1;
        TSettingsWin::FtpConnectTimeout = 2;
    }
    void TearDown() override
    {
        TSettingsWin::FtpReplyTimeout = 30;
        TSettingsWin::FtpConnectTimeout = 20;
        Server.kill();
        Server.waitForFinished(3000);
        SettingsWinTest::TearDown();
    }
    // Runs the test button; the dialog keeps serving its events meanwhile.
    QString Run(TSettingsWin &w, int *ticks = nullptr)
    {
        int n = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++n; });
        tick.start(50);
        w.TestFTP->click();
        EXPECT_FALSE(w.TestFTP->isEnabled());
        EXPECT_EQ(w.FTPMessage->text(), QString("正在连接..."));
        QElapsedTimer t;
        t.start();
        while (!w.TestFTP->isEnabled() && t.elapsed() < 15000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (ticks)
            *ticks = n;
        return w.FTPMessage->text();
    }
    QProcess Server;
    int Port = 0;
};

TEST_F(SettingsWinFtp, StatusOfTheConnection)
{
    struct {
        const char *Name;
        QString Password, Folder;
        const char *Text;
        const char *Colour;
    } cases[] = {
        {"right login and folder", "secret", "/pub", "连接正常！", "blue"},
        {"folder with backslashes", "secret", "\\pub", "连接正常！", "blue"},
        {"missing folder", "secret", "/none", "找不到远程文件夹！", "red"},
        {"wrong password", "nope", "/pub", "连接错误！", "red"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSettingsWin &w = Open();
        w.FTPServer->setText("127.0.0.1");
        w.FTPPort->setText(QString::number(Port));
        w.FTPUser->setText("user");
        w.FTPPW->setText(c.Password);
        w.FTPFolder->setText(c.Folder);
        EXPECT_EQ(Run(w), QString::fromUtf8(c.Text));
        EXPECT_TRUE(w.FTPMessage->styleSheet().contains(c.Colour)) << w.FTPMessage->styleSheet().toStdString();
        Win.reset();
    }
}

TEST_F(SettingsWinFtp, ClosedPortAndSilentServer)
{
    TSettingsWin &w = Open();
    w.FTPServer->setText("ftp://127.0.0.1");
    w.FTPUser->setText("user");
    w.FTPPW->setText("secret");
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        w.FTPPort->setText(QString::number(closed.serverPort()));
    }
    EXPECT_EQ(Run(w), QString("连接错误！"));
    EXPECT_EQ(w.FTPServer->text(), QString("127.0.0.1")) << "the field is normalised in place";

    // Accepts and never says a word: the reply time-out ends it, and the dialog keeps
    // serving its events all along.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    w.FTPPort->setText(QString::number(silent.serverPort()));
    int ticks = 0;
    EXPECT_EQ(Run(w, &ticks), QString("连接错误！"));
    EXPECT_GT(ticks, 10) << "the event loop stood still during the test";
}

TEST_F(SettingsWinFtp, ClosingTheDialogAbandonsTheTest)
{
    {
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        TSettingsWin &w = Open();
        w.FTPServer->setText("127.0.0.1");
        w.FTPPort->setText(QString::number(silent.serverPort()));
        w.TestFTP->click();
        w.reject();
        Win.reset();
    }
    PumpFor(2500); // the worker ends and its answer finds no dialog
    SUCCEED();
}

} // namespace

namespace {

TEST_F(SettingsWinTest, PanelOpensItOnThePageAsked)
{
    ASSERT_TRUE(Panel->MakeSettingsDialog) << "the panel's settings items need the hook";
    for (const auto &[page, tab] : {std::pair{0, 0}, std::pair{1, 3}, std::pair{2, 4}}) {
        int seen = -1;
        bool busy = false;
        // The page is chosen when the window manager activates the dialog, which a loaded
        // machine may take well over a few hundred milliseconds to do.
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *s = qobject_cast<TSettingsWin *>(w); s && s->isVisible()) {
                    if (!s->isActiveWindow() && waited.elapsed() < 10000)
                        return;
                    seen = s->PageControl1->currentIndex();
                    busy = Panel->Busy;
                    s->reject();
                }
        });
        poll.start(50);
        Panel->ShowSettingsDialog(page);
        poll.stop();
        EXPECT_EQ(seen, tab) << "page " << page;
        EXPECT_TRUE(busy);
        EXPECT_FALSE(Panel->Busy);
    }
}

} // namespace

namespace {

TEST_F(SettingsWinTest, PdfPageSetupWritesBothFamiliesAtOnceOnlyOnItsOk)
{
    TProgramSettings &s = *Panel->Settings();
    s.AutoPDF_Top = 111;
    s.AutoPDF_Landscape = false;
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        TSettingsWin &w = Open();
        int shownTop = 0;
        bool shownLandscape = true;
        TSettingsWin::PdfSetupHook = [&](QWidget *, TIOParams &p) {
            shownTop = p.PDFMarginTop;
            shownLandscape = p.PDFLandscape;
            p.PDFMarginTop = 222;
            p.PDFPageSize = 4;
            p.PDFShowTime = true;
            return ok;
        };
        const TProgramSettings before = s;
        w.BntPDFSetupClick();
        EXPECT_EQ(shownTop, 111);
        EXPECT_FALSE(shownLandscape);
        w.reject(); // kept although the settings dialog is cancelled
        if (!ok) {
            EXPECT_TRUE(Differences(before, s).isEmpty());
            continue;
        }
        EXPECT_EQ(Differences(before, s), (QStringList{"AutoPDF_PageSize", "AutoPDF_Top", "AutoPDF_ShowTime",
                                                       "PDF_Korvex_PageSize", "PDF_Korvex_Top", "PDF_Korvex_Landscape",
                                                       "PDF_Korvex_ShowTime"}));
        EXPECT_EQ(s.PDF_Korvex_Top, 222);
        EXPECT_EQ(s.AutoPDF_PageSize, 4);
        EXPECT_FALSE(s.PDF_Korvex_Landscape);
    }
}

} // namespace

namespace {

TEST_F(SettingsWinTest, StartUpEntryAndPanelButtonsApplyOnOk)
{
    ASSERT_FALSE(HasStartupShortcut());
    for (bool on : {true, false}) {
        TSettingsWin &w = Open();
        EXPECT_EQ(w.RunWhenWinStarts->isChecked(), !on);
        w.RunWhenWinStarts->setChecked(on);
        w.BntOKClick();
        EXPECT_EQ(HasStartupShortcut(), on);
        EXPECT_EQ(QFileInfo::exists(Home.filePath("config/autostart/Brisklane Capture.desktop")), on);
    }
    const int narrow = Panel->PanelWidth;
    TSettingsWin &w = Open();
    const bool wasOn = w.ChkIncludeRuler->isChecked();
    w.ChkIncludeRuler->setChecked(!wasOn);
    w.BntOKClick();
    EXPECT_EQ(Panel->PanelWidth > narrow, !wasOn) << narrow << " -> " << Panel->PanelWidth;
    EXPECT_EQ(Panel->BntRuler->isVisibleTo(Panel.get()), !wasOn);
}

} // namespace

namespace {

TEST_F(SettingsWinTest, ActivatedWithAChildUpBringsTheChildForwardAfter30Ms)
{
    TSettingsWin &w = Open();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_FALSE(w.SetForegroundTimer->Timer()->isActive()) << "no child up";
    w.ModalDialogUp = true;
    QApplication::sendEvent(&w, &activate);
    EXPECT_TRUE(w.SetForegroundTimer->Timer()->isActive());
    EXPECT_EQ(w.SetForegroundTimer->Timer()->interval(), 30);
    w.ModalDialogUp = false;
}

} // namespace
