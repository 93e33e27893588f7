#include "EditorFixture.h"
#include "FileSizeLimit.h"
#include "ImageCompare.h"

#include "editor/EditorFileCommands.h"
#include "formats/FileTypes.h"
#include "formats/PicIO.h"
#include "shell/MainPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QComboBox>
#include <QSet>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include "TestSettingsFolders.h"

namespace {

const QString kSaveFailed = QStringLiteral("保存文件失败！它也许是只读的或已被其他程序使用。");
const QString kSelectionFailed = QStringLiteral("保存文件失败！它也许是只读的或者已被其他程序使用。");
const QString kNoFolder = QStringLiteral("输出文件夹为空或无效！请首先在设置中修正此问题。");

// What an independent tool reads: "<format> <width> <height> <colourspace>", empty when it
// cannot open the file.
QString Identify(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("identify"),
            {QStringLiteral("-format"), QStringLiteral("%m %w %h %[colorspace]\\n"), file + QStringLiteral("[0]")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// tiffinfo's directory count, -1 when it rejects the file.
int TiffPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("tiffinfo"), {file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    return int(QString::fromUtf8(p.readAllStandardOutput()).count(QStringLiteral("TIFF Directory at offset")));
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TPxBitmap ReadBack(const QString &file)
{
    TPxBitmap b;
    TPicIO io(&b);
    io.LoadFromFileAutoDetect(file.toStdString());
    if (io.Aborting)
        b = TPxBitmap();
    return b;
}

// A picture no codec packs small: the size limit above catches its write.
TPxBitmap Noise(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    uint32_t v = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x) {
            v = v * 1103515245u + 12345u;
            b.Scanline(y)[x] = uint8_t(v >> 16);
        }
    return b;
}

class FileCmds : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Settings.AutoCloseEditor = false;
        Settings.lastSaveAsPath = Dir.path();
        ShowAt(800, 600);
        Frame->Pic->SetBitmap(Picture(40, 30));
    }
    void TearDown() override
    {
        Panel.reset();
        EditorFixture::TearDown();
    }
    // The capture panel, which the automatic save needs as its caller.
    TMainPanel &ThePanel()
    {
        if (!Panel) {
            UseSettingsFoldersIn(Dir);
            Panel = std::make_unique<TMainPanel>();
        }
        return *Panel;
    }
    // An automatic save into `folder` (made when missing).
    void AutoSave(const QString &folder)
    {
        QDir().mkpath(folder);
        Settings.CaptureDestination = 3;
        Settings.AutoOutputFolder = folder;
        Frame->BntSaveClick(&ThePanel());
    }
    QStringList FilesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    std::unique_ptr<TMainPanel> Panel;
};

// ---- The fixed rules --------------------------------------------------------------------

TEST(FileCmdRules, TypeListOrderAndTheBmpAndPcxLines)
{
    const QStringList all = SaveDialogFilters(true, true);
    EXPECT_EQ(all, (QStringList{"BMP 格式 (*.bmp)", "GIF 格式 (*.gif)", "JPEG 格式 (*.jpg)", "PCX 格式 (*.pcx)",
                                "PNG 格式 (*.png)", "TGA 格式 (*.tga)", "TIFF 格式 (*.tif *.tiff)",
                                "Adobe PDF 格式 (*.pdf)"}));
    const QStringList noBmp = SaveDialogFilters(false, false);
    EXPECT_EQ(noBmp, (QStringList{"GIF 格式 (*.gif)", "JPEG 格式 (*.jpg)", "PNG 格式 (*.png)", "TGA 格式 (*.tga)",
                                  "TIFF 格式 (*.tif *.tiff)", "Adobe PDF 格式 (*.pdf)"}));
}

TEST(FileCmdRules, FreeNameTakesTheSmallestFreeNumber)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("shot.png"));
    EXPECT_EQ(FreeFileName(a), a);
    WriteBytes(a, "x");
    EXPECT_EQ(FreeFileName(a), dir.filePath(QStringLiteral("shot(2).png")));
    WriteBytes(dir.filePath(QStringLiteral("shot(2).png")), "x");
    WriteBytes(dir.filePath(QStringLiteral("shot(4).png")), "x");
    EXPECT_EQ(FreeFileName(a), dir.filePath(QStringLiteral("shot(3).png")));
    // A dangling link is a name in use too.
    const QString b = dir.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), b));
    EXPECT_EQ(FreeFileName(b), dir.filePath(QStringLiteral("link(2).jpg")));
}

// ---- Save as ------------------------------------------------------------------------

TEST_F(FileCmds, EveryOfferedFormatOpensInTheIndependentTools)
{
    struct Case {
        const char *Name;
        const char *Format; // identify's name for it
    };
    const Case cases[] = {{"s.bmp", "BMP3"}, {"s.gif", "GIF"}, {"s.jpg", "JPEG"}, {"s.png", "PNG"},
                          {"s.tga", "TGA"}, {"s.tif", "TIFF"}, {"s.tiff", "TIFF"}, {"s.pcx", "PCX"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Frame->Pic->SetBitmap(Picture(40, 30));
        Frame->FileName.clear();
        Asked.clear();
        SaveAnswer = Dir.filePath(QString::fromUtf8(c.Name));
        Frame->BntSaveClick(nullptr);
        ASSERT_TRUE(Frame->SaveSucceeded);
        EXPECT_TRUE(Asked.empty());
        const QString seen = Identify(SaveAnswer);
        EXPECT_TRUE(seen.startsWith(QString::fromLatin1(c.Format) + QStringLiteral(" 40 30"))) << seen.toStdString();
        if (QString::fromUtf8(c.Format) == QLatin1String("TIFF")) {
            EXPECT_EQ(TiffPages(SaveAnswer), 1);
        }
        EXPECT_EQ(Frame->FileName, SaveAnswer);
        EXPECT_EQ(Frame->SavedFileName, SaveAnswer);
        EXPECT_EQ(Win->windowTitle(), QFileInfo(SaveAnswer).fileName() + QStringLiteral(" - ") + Win->BaseCaption);
    }
}

TEST_F(FileCmds, NewPictureSavedInTheRememberedDepth)
{
    struct Case {
        const char *Ext;
        int Setting;  // PNG16M (0/1), GIFQuality, TIFF16M or BMP16M
        int Colours; // most colours the written file may hold; 0: true colour
    };
    const Case cases[] = {{".png", 1, 0}, {".png", 0, 256}, {".gif", 2, 16}, {".gif", 6, 256},
                          {".tif", 0, 16}, {".tif", 1, 256}, {".tif", 2, 0},  {".bmp", 0, 16},
                          {".bmp", 1, 256}, {".bmp", 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Ext) + " " + std::to_string(c.Setting));
        Frame->FileName.clear();
        Frame->Pic->SetBitmap(Noise(32, 32));
        Settings.NewImageSaveFormat = QString::fromLatin1(c.Ext);
        Settings.PNG16M = c.Setting != 0;
        Settings.GIFQuality = c.Setting;
        Settings.TIFF16M = c.Setting;
        Settings.BMP16M = c.Setting;
        SaveAnswer = Dir.filePath(QStringLiteral("depth") + QString::fromLatin1(c.Ext));
        Frame->BntSaveClick(nullptr);
        ASSERT_TRUE(Frame->SaveSucceeded);
        QProcess p;
        p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%k"), SaveAnswer});
        ASSERT_TRUE(p.waitForFinished(30000));
        const int colours = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
        if (c.Colours == 0)
            EXPECT_GT(colours, 256);
        else
            EXPECT_LE(colours, c.Colours);
    }
}

TEST_F(FileCmds, SavedJpegIsShownAsDecodedWithStepsGone)
{
    Frame->Pic->SetBitmap(Noise(48, 40));
    const TPxBitmap before = Frame->Pic->Bitmap();
    ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
    SaveAnswer = Dir.filePath(QStringLiteral("lossy.jpg"));
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_FALSE(Frame->ImageChanged());
    EXPECT_EQ(Frame->Pic->Proc().RedoCount(), 0);
    const TPxBitmap decoded = ReadBack(SaveAnswer);
    ASSERT_EQ(Frame->Pic->ImageWidth(), 48);
    bool same = true, differsFromBefore = false;
    for (int y = 0; y < 40; ++y) {
        same = same && memcmp(decoded.Scanline(y), Frame->Pic->Bitmap().Scanline(y), 48 * 3) == 0;
        differsFromBefore = differsFromBefore || memcmp(before.Scanline(y), Frame->Pic->Bitmap().Scanline(y), 48 * 3) != 0;
    }
    EXPECT_TRUE(same) << "the view holds the file's pixels";
    EXPECT_TRUE(differsFromBefore) << "noise does not survive JPEG unchanged";
    EXPECT_EQ(Frame->FileSize, QFileInfo(SaveAnswer).size());
}

TEST_F(FileCmds, ResavingAJpegKeepsItsOwnQualityOutOfTheSettings)
{
    // A JPEG of quality 55 written by the codec itself.
    const QString existing = Dir.filePath(QStringLiteral("q55.jpg"));
    {
        TPxBitmap b = Noise(64, 64);
        TPicIO io(&b);
        io.Params.JPEGQuality = 55;
        io.SaveToFile(existing.toStdString());
        ASSERT_FALSE(io.Aborting);
    }
    const int estimated = TimgFrame::GetJPEGFileQuality(existing);
    ASSERT_GE(estimated, 50);
    ASSERT_LE(estimated, 60);
    EXPECT_EQ(TimgFrame::GetJPEGFileQuality(Dir.filePath(QStringLiteral("none.jpg"))), -1);
    WriteBytes(Dir.filePath(QStringLiteral("fake.jpg")), QByteArray(200, 'j'));
    EXPECT_EQ(TimgFrame::GetJPEGFileQuality(Dir.filePath(QStringLiteral("fake.jpg"))), -1);

    Frame->LoadImageFile(existing);
    ASSERT_EQ(Frame->Pic->GetIO().Params.FileType, pxftJPEG);
    Settings.JPEGQuality = 90;
    SaveAnswer = existing;
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_EQ(Settings.JPEGQuality, 90) << "a quality taken from the file is not remembered";
    const int again = TimgFrame::GetJPEGFileQuality(existing);
    EXPECT_NEAR(again, estimated, 2) << "written at the file's own quality, not at 90";
}

TEST_F(FileCmds, WithoutBmpSupportANewPictureIsOfferedAsPng)
{
    TMainPanel &panel = ThePanel();
    panel.Store.SupportBMP = false;
    Settings.NewImageSaveFormat = QStringLiteral(".bmp");
    Settings.FilenameTemplate = QStringLiteral("cap");
    SaveAnswer.clear();
    Frame->BntSaveClick(nullptr);
    ASSERT_EQ(Suggested.size(), 1u);
    EXPECT_EQ(Suggested[0], Dir.filePath(QStringLiteral("cap.png")));
    EXPECT_EQ(Settings.NewImageSaveFormat, QStringLiteral(".png"));
    EXPECT_FALSE(Frame->LastSaveDialog.Filters.join(';').contains(QStringLiteral("BMP")));
    EXPECT_EQ(Frame->LastSaveDialog.Title, QStringLiteral("另存为"));

    // An opened .bmp file is still offered as BMP.
    const QString bmp = Dir.filePath(QStringLiteral("old.bmp"));
    {
        TPxBitmap b = Picture(20, 10);
        TPicIO io(&b);
        io.SaveToFile(bmp.toStdString());
    }
    Frame->LoadImageFile(bmp);
    Frame->BntSaveClick(nullptr);
    EXPECT_EQ(Frame->LastSaveDialog.Filters.value(0), QStringLiteral("BMP 格式 (*.bmp)"));
    EXPECT_EQ(Suggested.back(), bmp);
}

TEST_F(FileCmds, TheRealChooserOffersTheTypeListAndAddsTheSuffix)
{
    TimgFrame::SaveDialogHook = nullptr;
    Settings.NewImageSaveFormat = QStringLiteral(".jpg");
    Settings.FilenameTemplate = QStringLiteral("cap");
    struct Seen {
        QStringList Filters;
        QString Selected, Title, Folder;
        bool Up = false;
        bool FlagUp = false;
    };
    // Answers the chooser once it is up: a name without extension, or cancel.
    auto answer = [this](const QString &name, Seen &seen) {
        auto *poll = new QTimer(Win.get());
        int tries = 0;
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, name, &seen, tries]() mutable {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                    seen.Up = true;
                    seen.Filters = d->nameFilters();
                    seen.Selected = d->selectedNameFilter();
                    seen.Title = d->windowTitle();
                    seen.Folder = d->directory().absolutePath();
                    seen.FlagUp = Win->ModalDialogUp;
                    if (name.isEmpty()) {
                        d->reject();
                    } else {
                        // The user picks the PNG type.
                        if (auto *combo = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
                            const int i = combo->findText(QStringLiteral("PNG 格式 (*.png)"));
                            combo->setCurrentIndex(i);
                            emit combo->activated(i);
                            emit combo->textActivated(combo->itemText(i));
                        }
                        // The chooser lists its folder in the background and then selects
                        // the suggested file again: let that happen, then type the name and
                        // accept with no event in between.
                        for (int wait = 0; wait < 10; ++wait)
                            QApplication::processEvents(QEventLoop::AllEvents, 20);
                        if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                            edit->setText(name);
                        else
                            d->selectFile(name);
                        static_cast<QDialog *>(d)->accept();
                    }
                    poll->deleteLater();
                    return;
                }
            if (++tries > 200) {
                poll->deleteLater();
                ADD_FAILURE() << "no chooser came up";
            }
        });
        poll->start(20);
    };
    Seen cancelled;
    answer(QString(), cancelled);
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(cancelled.Up);
    EXPECT_FALSE(Frame->SaveSucceeded);
    EXPECT_EQ(cancelled.Filters, Frame->LastSaveDialog.Filters);
    EXPECT_EQ(cancelled.Filters.value(0), QStringLiteral("BMP 格式 (*.bmp)"));
    EXPECT_TRUE(cancelled.Filters.contains(QStringLiteral("PCX 格式 (*.pcx)"))) << "the PCX codec is there";
    EXPECT_EQ(cancelled.Selected, QStringLiteral("JPEG 格式 (*.jpg)"));
    EXPECT_EQ(cancelled.Title, QStringLiteral("另存为"));
    EXPECT_EQ(cancelled.Folder, QDir(Dir.path()).absolutePath());
    EXPECT_TRUE(cancelled.FlagUp);
    EXPECT_FALSE(Win->ModalDialogUp);

    Seen saved;
    answer(Dir.filePath(QStringLiteral("plain")), saved);
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(saved.Up);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_EQ(Frame->FileName, Dir.filePath(QStringLiteral("plain.png")));
    EXPECT_TRUE(Identify(Frame->FileName).startsWith(QStringLiteral("PNG 40 30")));
}

// ---- Serial numbers and failures ---------------------------------------------------------

TEST_F(FileCmds, SerialRunSkipsExistingFilesAndIsGivenBackWhenNothingIsWritten)
{
    Settings.FilenameTemplate = QStringLiteral("shot###");
    Settings.NewImageSaveFormat = QStringLiteral(".png");
    Settings.AutoSerial = 1;
    WriteBytes(Dir.filePath(QStringLiteral("shot001.png")), "x");
    WriteBytes(Dir.filePath(QStringLiteral("shot002.png")), "x");
    struct Case {
        const char *Name;
        const char *SaveTo; // null: cancelled
        bool Written;
    };
    const Case cases[] = {
        {"cancelled", nullptr, false},
        {"parent is a file", "shot001.png/x.png", false},
        {"missing folder", "no/such/x.png", false},
        {"written", "shot003.png", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Frame->FileName.clear();
        Settings.lastSaveAsPath = Dir.path();
        Asked.clear();
        Suggested.clear();
        const int serialBefore = Settings.AutoSerial;
        const QString dateBefore = Settings.AutoDaTeOfSerial;
        SaveAnswer = c.SaveTo ? Dir.filePath(QString::fromUtf8(c.SaveTo)) : QString();
        Frame->BntSaveClick(nullptr);
        ASSERT_EQ(Suggested.size(), 1u);
        EXPECT_EQ(Suggested[0], Dir.filePath(QStringLiteral("shot003.png")));
        EXPECT_EQ(Frame->SaveSucceeded, c.Written);
        if (c.Written) {
            EXPECT_GT(Settings.AutoSerial, serialBefore);
            EXPECT_TRUE(Asked.empty());
        } else {
            EXPECT_EQ(Settings.AutoSerial, serialBefore);
            EXPECT_EQ(Settings.AutoDaTeOfSerial, dateBefore);
            EXPECT_TRUE(Frame->FileName.isEmpty());
            if (c.SaveTo) {
                ASSERT_EQ(Asked.size(), 1u);
                EXPECT_EQ(Asked[0].Text, kSaveFailed);
                EXPECT_EQ(Asked[0].Type, QMessageBox::Critical);
            }
        }
    }
    EXPECT_EQ(FileBytes(Dir.filePath(QStringLiteral("shot001.png"))), QByteArray("x"));
}

TEST_F(FileCmds, FailedWriteLeavesTheOldFileAndThePictureWhole)
{
    // A full disk (a file-size limit) for every offered format: the failure is shown, the old
    // file and the picture stay, no temporary file is left.
    for (const char *name : {"keep.bmp", "keep.gif", "keep.jpg", "keep.pcx", "keep.png", "keep.tga", "keep.tif"}) {
        SCOPED_TRACE(name);
        const QString target = Dir.filePath(QString::fromUtf8(name));
        const QByteArray old("an older file that must survive");
        WriteBytes(target, old);
        Frame->Pic->SetBitmap(Noise(200, 200));
        Frame->FileName.clear();
        ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
        const TPxBitmap before = Frame->Pic->Bitmap();
        SaveAnswer = target;
        Asked.clear();
        {
            TFileSizeLimit limit(4096);
            Frame->BntSaveClick(nullptr);
        }
        EXPECT_FALSE(Frame->SaveSucceeded);
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].Text, kSaveFailed);
        EXPECT_EQ(FileBytes(target), old);
        EXPECT_EQ(FilesIn(Dir.path()), QStringList{QString::fromUtf8(name)}) << "no temporary file is left";
        EXPECT_TRUE(Frame->ImageChanged());
        EXPECT_TRUE(Frame->FileName.isEmpty());
        for (int y = 0; y < 200; ++y)
            ASSERT_EQ(0, memcmp(before.Scanline(y), Frame->Pic->Bitmap().Scanline(y), 600));
        QFile::remove(target);
    }
}

TEST_F(FileCmds, ReadOnlyFolderIsReportedAndItsFileKept)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the size-limit test covers the failure";
    const QString folder = Dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/a.png");
    WriteBytes(target, "old");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    SaveAnswer = target;
    Frame->BntSaveClick(nullptr);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(Frame->SaveSucceeded);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, kSaveFailed);
    EXPECT_EQ(FileBytes(target), QByteArray("old"));
}

// ---- Remembered defaults and closing -------------------------------------------------------

TEST_F(FileCmds, DefaultsFollowWhatWasWritten)
{
    Settings.GIFQuality = 3; // 5 bits
    Settings.NewImageSaveFormat = QStringLiteral(".gif");
    Settings.JPEGQuality = 250; // out of range: repaired
    Settings.PNGCompression = 42;
    SaveAnswer = Dir.filePath(QStringLiteral("d.gif"));
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_EQ(Settings.GIFQuality, 3);
    EXPECT_EQ(Settings.JPEGQuality, 90);
    EXPECT_EQ(Settings.PNGCompression, 9);
    EXPECT_EQ(Settings.NewImageSaveFormat, QStringLiteral(".gif"));
    EXPECT_EQ(Settings.lastSaveAsPath, Dir.path());
}

TEST_F(FileCmds, AutoCloseOnlyForTheUsersOwnSave)
{
    Settings.AutoCloseEditor = true;
    struct Case {
        const char *Name;
        int Road; // 0: the save button, 1: the reminder before opening, 2: the panel's routing
        bool Closes;
    };
    const Case cases[] = {{"save button", 0, true}, {"reminder", 1, false}, {"panel routing", 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Win = std::make_unique<TMainWin>(Settings);
        Frame = Win->EditorFrame;
        ShowAt(800, 600);
        Frame->Pic->SetBitmap(Picture(30, 20));
        ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
        SaveAnswer = Dir.filePath(QStringLiteral("close%1.png").arg(c.Road));
        Settings.CaptureDestination = 2;
        if (c.Road == 0) {
            Frame->BntSave->click();
        } else if (c.Road == 1) {
            Answers = {QMessageBox::Yes};
            EXPECT_TRUE(Frame->AskSaveBeforeOpen());
        } else {
            Frame->BntSaveClick(&ThePanel());
        }
        EXPECT_TRUE(Frame->SaveSucceeded);
        EXPECT_EQ(!Win->isVisible(), c.Closes);
        Win->hide();
    }
}

TEST_F(FileCmds, OpenReminderAsksOnlyForUnsavedWork)
{
    struct Case {
        const char *Name;
        bool Named, Changed, Remind;
        int Answer;
        const char *Question; // null: none asked
        bool GoOn;
    };
    const char *unsaved = "图像尚未保存。\r\r您希望在打开其他文件前先保存它吗？";
    const char *changed = "图像已被更改。\r\r您希望在打开其他文件前先保存它吗？";
    const Case cases[] = {
        {"named, unchanged", true, false, true, QMessageBox::Cancel, nullptr, true},
        {"named, changed, no", true, true, true, QMessageBox::No, changed, true},
        {"capture, cancel", false, false, true, QMessageBox::Cancel, unsaved, false},
        {"capture, reminder off", false, true, false, QMessageBox::Cancel, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Asked.clear();
        Answers = {c.Answer};
        Settings.RemindSave = c.Remind;
        Frame->Pic->SetBitmap(Picture(30, 20));
        Frame->Pic->Proc().ClearAllUndo();
        if (c.Changed) {
            ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
        }
        Frame->FileName = c.Named ? Dir.filePath(QStringLiteral("n.png")) : QString();
        EXPECT_EQ(Frame->AskSaveBeforeOpen(), c.GoOn);
        if (c.Question) {
            ASSERT_EQ(Asked.size(), 1u);
            EXPECT_EQ(Asked[0].Text, QString::fromUtf8(c.Question));
            EXPECT_EQ(Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        } else {
            EXPECT_TRUE(Asked.empty());
        }
    }
}

// ---- Automatic save ------------------------------------------------------------------------

TEST_F(FileCmds, AutoSaveWritesEveryFormatIntoTheOutputFolder)
{
    struct Case {
        int Code;
        const char *Ext;
        const char *Format;
    };
    const Case cases[] = {{0, ".bmp", "BMP3"}, {1, ".gif", "GIF"}, {2, ".jpg", "JPEG"},
                          {3, ".png", "PNG"},  {4, ".tif", "TIFF"}, {9, ".png", "PNG"}};
    Settings.FilenameTemplate = QStringLiteral("auto");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code);
        const QString folder = Dir.filePath(QStringLiteral("out%1").arg(c.Code));
        Settings.AutoOutputFormat = c.Code;
        Asked.clear();
        Suggested.clear();
        AutoSave(folder);
        ASSERT_TRUE(Frame->SaveSucceeded);
        EXPECT_TRUE(Suggested.empty()) << "no chooser for the automatic save";
        EXPECT_TRUE(Asked.empty());
        const QString file = folder + QStringLiteral("/auto") + QString::fromLatin1(c.Ext);
        EXPECT_EQ(Frame->SavedFileName, file);
        EXPECT_EQ(FilesIn(folder), QStringList{QFileInfo(file).fileName()});
        const QString seen = Identify(file);
        EXPECT_TRUE(seen.startsWith(QString::fromLatin1(c.Format) + QStringLiteral(" 40 30"))) << seen.toStdString();
        if (c.Code == 4) {
            EXPECT_EQ(TiffPages(file), 1);
        }
        EXPECT_EQ(Settings.NewImageSaveFormat, QString::fromLatin1(c.Ext));
        // The editor's picture stays unnamed: an automatic save is a copy.
        EXPECT_TRUE(Frame->FileName.isEmpty());
    }
}

TEST_F(FileCmds, AutoSaveNeverOverwritesAndTheSerialRunSkipsTakenNames)
{
    Settings.AutoOutputFormat = 3;
    const QString folder = Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    const QByteArray old("someone's earlier picture");
    WriteBytes(folder + QStringLiteral("/fixed.png"), old);
    Settings.FilenameTemplate = QStringLiteral("fixed");
    AutoSave(folder);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_EQ(Frame->SavedFileName, folder + QStringLiteral("/fixed(2).png"));
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/fixed.png")), old);
    // A trailing separator on the folder makes no difference.
    Settings.CaptureDestination = 3;
    Settings.AutoOutputFolder = folder + QLatin1Char('/');
    Frame->BntSaveClick(&ThePanel());
    EXPECT_EQ(Frame->SavedFileName, folder + QStringLiteral("/fixed(3).png"));
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/fixed.png")), old);

    // A template with a serial run takes the next free number instead.
    Settings.FilenameTemplate = QStringLiteral("run##");
    Settings.AutoSerial = 1;
    WriteBytes(folder + QStringLiteral("/run01.png"), old);
    AutoSave(folder);
    EXPECT_EQ(Frame->SavedFileName, folder + QStringLiteral("/run02.png"));
    EXPECT_EQ(Settings.AutoSerial, 3);
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/run01.png")), old);
}

TEST_F(FileCmds, AutoSaveFailuresWriteNothingAndGiveTheSerialBack)
{
    Settings.FilenameTemplate = QStringLiteral("f###");
    struct Case {
        const char *Name;
        int Format;
        bool MissingFolder;
        bool SizeLimit;
        const QString *Message;
    };
    const Case cases[] = {
        {"missing output folder", 3, true, false, &kNoFolder},
        {"write fails", 3, false, true, &kSaveFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.AutoSerial = 7;
        Settings.AutoDaTeOfSerial = QStringLiteral("20260101");
        Settings.AutoOutputFormat = c.Format;
        Frame->Pic->SetBitmap(Noise(200, 200));
        Asked.clear();
        const QString folder = Dir.filePath(QString::fromUtf8(c.Name));
        Settings.CaptureDestination = 3;
        if (c.MissingFolder) {
            Settings.AutoOutputFolder = folder;
            Frame->BntSaveClick(&ThePanel());
        } else if (c.SizeLimit) {
            QDir().mkpath(folder);
            Settings.AutoOutputFolder = folder;
            TFileSizeLimit limit(4096);
            Frame->BntSaveClick(&ThePanel());
        } else {
            AutoSave(folder);
        }
        EXPECT_FALSE(Frame->SaveSucceeded);
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].Text, *c.Message);
        EXPECT_EQ(Settings.AutoSerial, 7);
        EXPECT_EQ(Settings.AutoDaTeOfSerial, QStringLiteral("20260101"));
        EXPECT_TRUE(FilesIn(folder).isEmpty());
    }
}

TEST_F(FileCmds, GreyAutoSaveGreysTheFileNotThePicture)
{
    Settings.AutoGray = true;
    Settings.FilenameTemplate = QStringLiteral("grey");
    const TPxBitmap before = Frame->Pic->Bitmap();
    for (int code : {3, 2, 4}) {
        SCOPED_TRACE(code);
        Settings.AutoOutputFormat = code;
        const QString folder = Dir.filePath(QStringLiteral("grey%1").arg(code));
        AutoSave(folder);
        ASSERT_TRUE(Frame->SaveSucceeded);
        const TPxBitmap back = ReadBack(Frame->SavedFileName);
        ASSERT_EQ(back.Width(), 40);
        for (int y = 0; y < back.Height(); ++y)
            for (int x = 0; x < back.Width(); ++x) {
                const TRGB c = back.GetPixel(x, y);
                ASSERT_LE(std::abs(int(c.r) - int(c.g)) + std::abs(int(c.g) - int(c.b)), 2) << x << "," << y;
            }
        EXPECT_FALSE(Frame->ImageChanged()) << "no undo step for the grey copy";
        for (int y = 0; y < 30; ++y)
            ASSERT_EQ(0, memcmp(before.Scanline(y), Frame->Pic->Bitmap().Scanline(y), 40 * 3));
    }
}

TEST_F(FileCmds, AfterTheAutoSaveMessageClipboardAndProgram)
{
    // The program gets the file's path as one argument, whatever characters it holds.
    const QString script = Dir.filePath(QStringLiteral("after.sh"));
    const QString record = Dir.filePath(QStringLiteral("argument.txt"));
    WriteBytes(script, QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Settings.AutoToExE = true;
    Settings.AutoExeFile = script;
    Settings.AutoDisplayMessage = true;
    Settings.AutoToClipboard = true;
    Settings.AutoOutputFormat = 3;
    Settings.FilenameTemplate = QStringLiteral("shot");
    const QString folder = Dir.filePath(QStringLiteral("out $(touch pwned) 'q'"));
    AutoSave(folder);
    ASSERT_TRUE(Frame->SaveSucceeded);
    const QString file = folder + QStringLiteral("/shot.png");
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("图像已被成功保存为：\r\r\"") + file + QLatin1Char('"'));
    EXPECT_EQ(Asked[0].Type, QMessageBox::Information);
    const QImage clip = QGuiApplication::clipboard()->image();
    EXPECT_EQ(clip.size(), QSize(40, 30));
    for (int i = 0; i < 100 && !QFileInfo::exists(record); ++i)
        QThread::msleep(50);
    QThread::msleep(100);
    EXPECT_EQ(QString::fromUtf8(FileBytes(record)), QStringLiteral("1|") + file);
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("pwned"))));
}

TEST_F(FileCmds, AutoSaveClipboardCopyKeepsToTheColourSwitch)
{
    Settings.AutoToClipboard = true;
    Settings.AutoOutputFormat = 3;
    Settings.FilenameTemplate = QStringLiteral("clip");
    Frame->Pic->SetBitmap(Noise(64, 64));
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        Settings.ConvertTo256 = reduce;
        AutoSave(Dir.filePath(reduce ? QStringLiteral("few") : QStringLiteral("all")));
        ASSERT_TRUE(Frame->SaveSucceeded);
        const QImage clip = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(clip.size(), QSize(64, 64));
        QSet<QRgb> colours;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                colours.insert(clip.pixel(x, y));
        if (reduce)
            EXPECT_LE(colours.size(), 256);
        else
            EXPECT_GT(colours.size(), 256);
    }
    // The editor's picture keeps all its colours.
    EXPECT_EQ(Frame->Pic->Bitmap().GetPixel(3, 3), Noise(64, 64).GetPixel(3, 3));
}

TEST_F(FileCmds, MultiPageTiffRewritesEveryPageOrNone)
{
    // Five pages of noise, told apart by one marked pixel; noise keeps the file big enough
    // for the size limit below to stop its rewrite half-way.
    const QString tif = Dir.filePath(QStringLiteral("pages.tif"));
    const TRGB colours[5] = {PxRGB(200, 0, 0), PxRGB(0, 200, 0), PxRGB(0, 0, 200), PxRGB(200, 200, 0), PxRGB(0, 200, 200)};
    for (int i = 0; i < 5; ++i) {
        TPxBitmap b = Noise(64, 64);
        b.SetPixel(5, 5, colours[i]);
        TPicIO io(&b);
        io.Params.SetImageIndex(i);
        if (i == 0)
            io.SaveToFileTIFF(tif.toStdString());
        else
            ASSERT_EQ(io.InsertPageToFileTIFF(tif.toStdString()), i + 1);
    }
    ASSERT_EQ(TiffPages(tif), 5);
    auto openPage3 = [&] {
        Frame->LoadImageFile(tif);
        TPicIO &io = Frame->Pic->GetIO();
        io.Params.TIFFImageIndex = 3;
        io.LoadFromFileTIFF(tif.toStdString());
        ASSERT_FALSE(io.Aborting);
        ASSERT_EQ(std::max(io.Params.ImageCount, io.Params.TIFFImageCount), 5);
        ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
        Frame->Pic->Bitmap().Fill(PxRGB(255, 255, 255));
    };

    // A failed rewrite leaves the original file as it was.
    openPage3();
    const QByteArray original = FileBytes(tif);
    SaveAnswer = tif;
    Asked.clear();
    {
        TFileSizeLimit limit(original.size() / 2);
        Frame->BntSaveClick(nullptr);
    }
    EXPECT_FALSE(Frame->SaveSucceeded);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, kSaveFailed);
    EXPECT_EQ(FileBytes(tif), original);
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{QStringLiteral("pages.tif")});

    // Saved under its own name: all five pages, page 3 the edited one.
    Asked.clear();
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(TiffPages(tif), 5);
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{QStringLiteral("pages.tif")});
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        TPxBitmap b;
        TPicIO io(&b);
        io.Params.TIFFImageIndex = i;
        io.LoadFromFileTIFF(tif.toStdString());
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(b.GetPixel(5, 5), i == 3 ? PxRGB(255, 255, 255) : colours[i]);
    }
    EXPECT_TRUE(Win->isVisible() || !Settings.AutoCloseEditor);
}

// ---- Save selection -----------------------------------------------------------------------

TEST_F(FileCmds, SaveSelectionWritesOnlyTheSelectedAreaAndTouchesNothingElse)
{
    Frame->Pic->SetBitmap(Picture(60, 50));
    ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
    Frame->FileName = Dir.filePath(QStringLiteral("whole.png"));
    Frame->SavedFileName = QStringLiteral("earlier");
    const QString title = Win->windowTitle();
    Frame->Pic->SelectEllipse(10, 10, 29, 19);
    ASSERT_TRUE(Frame->Pic->Selected());
    SaveAnswer = Dir.filePath(QStringLiteral("part.png"));
    Frame->SaveSelectiontoFile1Click();
    EXPECT_EQ(Frame->LastSaveDialog.Title, QStringLiteral("保存选择区域为"));
    EXPECT_TRUE(Asked.empty());
    const TPxBitmap part = ReadBack(SaveAnswer);
    ASSERT_EQ(part.Width(), Frame->Pic->SelX2() - Frame->Pic->SelX1() + 1);
    ASSERT_EQ(part.Height(), Frame->Pic->SelY2() - Frame->Pic->SelY1() + 1);
    EXPECT_EQ(part.GetPixel(0, 0), PxRGB(255, 255, 255)) << "outside the ellipse is white";
    const int cx = part.Width() / 2, cy = part.Height() / 2;
    EXPECT_EQ(part.GetPixel(cx, cy), Frame->Pic->Bitmap().GetPixel(Frame->Pic->SelX1() + cx, Frame->Pic->SelY1() + cy));
    EXPECT_EQ(Frame->FileName, Dir.filePath(QStringLiteral("whole.png")));
    EXPECT_EQ(Frame->SavedFileName, QStringLiteral("earlier"));
    EXPECT_EQ(Win->windowTitle(), title);
    EXPECT_TRUE(Frame->ImageChanged());
    EXPECT_EQ(Frame->Pic->ImageWidth(), 60);

    // A failure has its own wording.
    Asked.clear();
    SaveAnswer = Dir.filePath(QStringLiteral("part.png/x.png"));
    Frame->SaveSelectiontoFile1Click();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, kSelectionFailed);
}

} // namespace

// ---- PDF ------------------------------------------------------------------------------------

namespace {

QString PdfInfoOf(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(FileCmds, PdfSavesComposeWithTheirOwnOptionFamily)
{
    // Save as: A4 portrait from the interactive options, which stay the next defaults.
    Settings.PDF_Korvex_PageSize = 1;
    Settings.PDF_Korvex_Landscape = false;
    Settings.PDF_Korvex_Quality = 2;
    Frame->Pic->SetBitmap(Picture(40, 30));
    SaveAnswer = Dir.filePath(QStringLiteral("doc.pdf"));
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_TRUE(Asked.empty());
    QString info = PdfInfoOf(SaveAnswer);
    EXPECT_TRUE(info.contains(QStringLiteral("596 x 842 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    EXPECT_EQ(Settings.PDF_Korvex_PageSize, 1);
    EXPECT_EQ(Settings.PDF_Korvex_Quality, 2);

    // Automatic save, format 5: the picture's own size from the AutoPDF options; the
    // interactive family is left alone.
    Settings.AutoOutputFormat = 5;
    Settings.AutoPDF_PageSize = 0;
    Settings.AutoPDF_Quality = 1;
    Settings.FilenameTemplate = QStringLiteral("auto");
    const QString folder = Dir.filePath(QStringLiteral("autopdf"));
    AutoSave(folder);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_EQ(Frame->SavedFileName, folder + QStringLiteral("/auto.pdf"));
    info = PdfInfoOf(Frame->SavedFileName);
    EXPECT_TRUE(info.contains(QStringLiteral("30 x 22 pts"))) << info.toStdString();
    EXPECT_EQ(Settings.PDF_Korvex_PageSize, 1);
    EXPECT_EQ(Settings.PDF_Korvex_Quality, 2);
}

TEST_F(FileCmds, FailedPdfWriteKeepsTheOldFile)
{
    const QString target = Dir.filePath(QStringLiteral("keep.pdf"));
    const QByteArray old("an older document that must survive");
    WriteBytes(target, old);
    Settings.PDF_Korvex_PageSize = 2;
    Frame->Pic->SetBitmap(Noise(200, 200));
    SaveAnswer = target;
    {
        TFileSizeLimit limit(4096);
        Frame->BntSaveClick(nullptr);
    }
    EXPECT_FALSE(Frame->SaveSucceeded);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, kSaveFailed);
    EXPECT_EQ(FileBytes(target), old);
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{QStringLiteral("keep.pdf")}) << "no temporary file is left";
}

// A depth used for one format never reduces the next save in another one, also after a
// restart (the settings read back from their file).
TEST_F(FileCmds, GifDepthStaysWithGif)
{
    auto colours = [](const QString &file) {
        QProcess p;
        p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%k"), file});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
    };
    Frame->FileName.clear();
    Frame->Pic->SetBitmap(Noise(32, 32));
    SaveAnswer = Dir.filePath(QStringLiteral("first.gif"));
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_LE(colours(SaveAnswer), 256);
    for (bool restarted : {false, true}) {
        if (restarted) {
            // What the settings file keeps after the GIF save.
            const TPasswordCodec codec;
            auto back = TProgramSettings::ReadFromStream(Settings.WriteToStream(codec), codec);
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(back->PNG16M);
            EXPECT_EQ(back->TIFF16M, 2);
            EXPECT_EQ(back->BMP16M, 2);
        }
        for (const char *ext : {".png", ".bmp", ".tif"}) {
            SCOPED_TRACE(std::string(ext) + (restarted ? " after a restart" : ""));
            // The same picture saved on (it now has the GIF as its file), and a new one.
            for (bool fresh : {false, true}) {
                if (fresh) {
                    Frame->FileName.clear();
                    Frame->Pic->SetBitmap(Noise(32, 32));
                    Frame->Pic->GetIO().Params.BitsPerSample = 8;
                    Frame->Pic->GetIO().Params.SamplesPerPixel = 1; // as the GIF left them
                } else {
                    Frame->Pic->SetBitmap(Noise(32, 32));
                    Frame->FileName = Dir.filePath(QStringLiteral("first.gif"));
                }
                SaveAnswer = Dir.filePath(QStringLiteral("next%1%2").arg(fresh).arg(QString::fromLatin1(ext)));
                Frame->BntSaveClick(nullptr);
                ASSERT_TRUE(Frame->SaveSucceeded);
                EXPECT_GT(colours(SaveAnswer), 256) << "fresh " << fresh;
            }
        }
    }
}

// What the user set with the chooser's options button for the chosen type is written.
TEST_F(FileCmds, DepthChosenInTheOptionsIsKept)
{
    Frame->FileName.clear();
    Frame->Pic->SetBitmap(Noise(32, 32));
    const QString file = Dir.filePath(QStringLiteral("chosen.png"));
    TimgFrame::SaveDialogHook = [this, file](QWidget *, const QString &) {
        // As the options button leaves it: 256 colours for PNG.
        Frame->OptionsType = pxftPNG;
        Frame->Pic->GetIO().Params.BitsPerSample = 8;
        Frame->Pic->GetIO().Params.SamplesPerPixel = 1;
        return file;
    };
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%k"), file});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_LE(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt(), 256);
    EXPECT_FALSE(Settings.PNG16M) << "the choice is PNG's remembered depth from now on";
}

// The depth of an opened file is that file's: saving a 16-bit, transparent, grey, palette or
// black-and-white PNG never makes the next picture's PNG a palette one. The remembered depth
// is the user's (true colour in fresh settings).
TEST_F(FileCmds, DepthOfAnOpenedPngNeverCarriesOverToTheNextPicture)
{
    auto convert = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("convert"), args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The IHDR's colour type and depth.
    auto header = [](const QString &file) {
        const QByteArray d = FileBytes(file);
        return d.size() > 28 ? std::make_pair(int(uint8_t(d[25])), int(uint8_t(d[24]))) : std::make_pair(-1, -1);
    };
    // The noise the tool makes each source from.
    const QString noise = Dir.filePath(QStringLiteral("noise.png"));
    {
        TPxBitmap n = Noise(48, 40);
        TPicIO io(&n);
        io.SaveToFile(noise.toStdString());
        ASSERT_FALSE(io.Aborting);
    }
    const QStringList alpha = {QStringLiteral("("), QStringLiteral("-size"), QStringLiteral("48x40"),
                               QStringLiteral("gradient:white-black"), QStringLiteral(")"), QStringLiteral("-alpha"),
                               QStringLiteral("off"), QStringLiteral("-compose"), QStringLiteral("CopyOpacity"),
                               QStringLiteral("-composite")};
    const QStringList grey = {QStringLiteral("-colorspace"), QStringLiteral("Gray")};
    struct TSource {
        const char *Name;
        QStringList Args; // between the noise and the target
        const char *Prefix;
        int ColourType, Depth;
    };
    const TSource sources[] = {
        {"8-bit RGB", {}, "PNG24", 2, 8},
        {"RGBA", alpha, "PNG32", 6, 8},
        {"16-bit RGB", {QStringLiteral("-depth"), QStringLiteral("16")}, "PNG48", 2, 16},
        {"16-bit RGBA", alpha + QStringList{QStringLiteral("-depth"), QStringLiteral("16")}, "PNG64", 6, 16},
        {"grey", grey + QStringList{QStringLiteral("-define"), QStringLiteral("png:color-type=0")}, "PNG", 0, 8},
        {"grey + alpha", grey + alpha + QStringList{QStringLiteral("-define"), QStringLiteral("png:color-type=4")},
         "PNG", 4, 8},
        {"palette", {}, "PNG8", 3, 8},
        {"1-bit", {QStringLiteral("-type"), QStringLiteral("Bilevel"), QStringLiteral("-define"),
                   QStringLiteral("png:color-type=0"), QStringLiteral("-define"), QStringLiteral("png:bit-depth=1")},
         "PNG", 0, 1},
    };
    const QString rgb = Dir.filePath(QStringLiteral("rgb.png"));
    ASSERT_TRUE(convert({noise, QStringLiteral("PNG24:") + rgb}));
    ASSERT_EQ(header(rgb), std::make_pair(2, 8));
    const TPxBitmap want = ReadBack(rgb);
    ASSERT_EQ(want.Width(), 48);
    auto samePixels = [&want](const TPxBitmap &b) { return std::isinf(Psnr(PxToQImage(b), PxToQImage(want))); };
    for (const TSource &src : sources) {
        SCOPED_TRACE(src.Name);
        Settings.PNG16M = TProgramSettings().PNG16M; // fresh settings
        const QString source = Dir.filePath(QStringLiteral("source.png"));
        ASSERT_TRUE(convert(QStringList{noise} + src.Args + QStringList{QString::fromLatin1(src.Prefix) + ':' + source}));
        ASSERT_EQ(header(source), std::make_pair(src.ColourType, src.Depth)) << "the tool wrote the kind asked for";
        ASSERT_TRUE(Frame->ReplaceImageByFile(source, false));
        SaveAnswer = Dir.filePath(QStringLiteral("saved.png"));
        Frame->BntSaveClick(nullptr);
        ASSERT_TRUE(Frame->SaveSucceeded);
        EXPECT_TRUE(Settings.PNG16M) << "the file's own depth is not the user's choice";

        // Then an ordinary 8-bit RGB picture, saved untouched.
        ASSERT_TRUE(Frame->ReplaceImageByFile(rgb, false));
        SaveAnswer = Dir.filePath(QStringLiteral("next.png"));
        Frame->BntSaveClick(nullptr);
        ASSERT_TRUE(Frame->SaveSucceeded);
        EXPECT_EQ(header(SaveAnswer), std::make_pair(2, 8));
        EXPECT_TRUE(samePixels(ReadBack(SaveAnswer))) << "the written file";
        EXPECT_TRUE(samePixels(Frame->Pic->Bitmap())) << "the editor's picture";
        EXPECT_TRUE(Settings.PNG16M);
    }
}
