#include "EditorFixture.h"

#include "editor/EditorFileCommands.h"
#include "formats/FileTypes.h"
#include "formats/PicIO.h"
#include "shell/MainPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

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

// Writes beyond `bytes` fail (EFBIG) for as long as it lives, for root as for anyone.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Old_);
        Handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = Old_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Old_);
        std::signal(SIGXFSZ, Handler_);
    }

private:
    rlimit Old_{};
    void (*Handler_)(int) = nullptr;
};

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
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(Dir.filePath(QStringLiteral("config"))));
            qputenv("XDG_DATA_HOME", QFile::encodeName(Dir.filePath(QStringLiteral("data"))));
            QDir().mkpath(Dir.filePath(QStringLiteral("config")));
            QDir().mkpath(Dir.filePath(QStringLiteral("data")));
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

TEST(FileCmdRules, AutomaticFormatCodes)
{
    struct Case {
        int Code;
        const char *Ext;
        int Type;
    };
    const Case cases[] = {{0, ".bmp", pxftBMP}, {1, ".gif", pxftGIF}, {2, ".jpg", pxftJPEG},
                          {3, ".png", pxftPNG}, {4, ".tif", pxftTIFF}, {5, ".pdf", pxftPDF},
                          {6, ".png", pxftPNG}, {9, ".png", pxftPNG},  {-1, ".png", pxftPNG}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code);
        const TAutoOutputFormat f = AutoOutputFormatOf(c.Code);
        EXPECT_EQ(f.Ext, QString::fromLatin1(c.Ext));
        EXPECT_EQ(f.FileType, c.Type);
    }
}

TEST(FileCmdRules, TypeListOrderAndTheBmpAndPcxLines)
{
    const QStringList all = SaveDialogFilters(true, true);
    EXPECT_EQ(all, (QStringList{"BMP 格式 (*.bmp)", "GIF 格式 (*.gif)", "JPEG 格式 (*.jpg)", "PCX 格式 (*.pcx)",
                                "PNG 格式 (*.png)", "TGA 格式 (*.tga)", "TIFF 格式 (*.tif *.tiff)"}));
    const QStringList noBmp = SaveDialogFilters(false, false);
    EXPECT_EQ(noBmp, (QStringList{"GIF 格式 (*.gif)", "JPEG 格式 (*.jpg)", "PNG 格式 (*.png)", "TGA 格式 (*.tga)",
                                  "TIFF 格式 (*.tif *.tiff)"}));
    for (const QString &f : all)
        EXPECT_FALSE(f.contains(QStringLiteral("pdf"), Qt::CaseInsensitive)) << f.toStdString();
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
                          {"s.tga", "TGA"}, {"s.tif", "TIFF"}, {"s.tiff", "TIFF"}};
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
    const QString target = Dir.filePath(QStringLiteral("keep.png"));
    const QByteArray old("an older file that must survive");
    WriteBytes(target, old);
    Frame->Pic->SetBitmap(Noise(200, 200));
    ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
    const TPxBitmap before = Frame->Pic->Bitmap();
    SaveAnswer = target;
    {
        TFileSizeLimit limit(4096);
        Frame->BntSaveClick(nullptr);
    }
    EXPECT_FALSE(Frame->SaveSucceeded);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, kSaveFailed);
    EXPECT_EQ(FileBytes(target), old);
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{QStringLiteral("keep.png")}) << "no temporary file is left";
    EXPECT_TRUE(Frame->ImageChanged());
    EXPECT_TRUE(Frame->FileName.isEmpty());
    for (int y = 0; y < 200; ++y)
        ASSERT_EQ(0, memcmp(before.Scanline(y), Frame->Pic->Bitmap().Scanline(y), 600));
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

} // namespace
