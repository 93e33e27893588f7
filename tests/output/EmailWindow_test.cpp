// The e-mail window with a picture view as its source: the stored choices and their
// clamps, the file name's serial number, the attachment in every format checked with real
// tools, the size label, the send's folder and errors, and the hand-off to a mail program.

#include "output/EmailWindow.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "output/PdfComposer.h"
#include "platform/bitmap/PxStream.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

#include "TestOtherUser.h"

namespace {

TPxBitmap Colourful(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 5), uint8_t(y * 7), uint8_t((x * y) & 255));
    return b;
}

QString RunTool(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(30000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAll()).trimmed();
}

class EmailWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Source = std::make_unique<TPicView>();
        Source->SetBitmap(Colourful(120, 80));
        Source->SetDpi(96);
        TEmailWindow::SupportBMP = [this] { return Bmp; };
    }
    void TearDown() override { TEmailWindow::SupportBMP = nullptr; }
    std::unique_ptr<TEmailWindow> Open()
    {
        auto w = std::make_unique<TEmailWindow>(Source.get(), S);
        w->BaseFolder = Dir.path();
        w->MessageHook = [this](const QString &t) { Messages << t; };
        w->show();
        return w;
    }
    // Sends with a program that copies the attachment it was handed; returns that copy.
    QString SendAndKeep(TEmailWindow &w)
    {
        const QString script = Dir.filePath("mail.sh");
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = --attach ] && cp \"$2\" '" + Dir.filePath("got") +
                        "'; shift; done\n")
                    .toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        w.MailProgram = script;
        w.BntSendClick();
        return Dir.filePath("got");
    }
    QTemporaryDir Dir;
    TProgramSettings S;
    std::unique_ptr<TPicView> Source;
    QStringList Messages;
    bool Bmp = true;
};

TEST_F(EmailWindowTest, StoredFormatShownAndStoredBack)
{
    struct Case {
        bool bmp;
        int stored;
        QString shown;
        int storedAfter;
    } cases[] = {
        {true, 0, "BMP", 0}, {false, 0, "PNG", 3}, {true, 9, "PNG", 3}, {true, -1, "PNG", 3},
        {false, 2, "JPG", 2}, {false, 5, "PDF", 5}, {true, 4, "TIF", 4},
    };
    for (const Case &c : cases) {
        Bmp = c.bmp;
        S.EmailFormat = c.stored;
        auto w = Open();
        EXPECT_EQ(w->FormatList->currentText(), c.shown) << c.stored;
        EXPECT_EQ(w->FormatList->count(), c.bmp ? 6 : 5);
        w->reject();
        EXPECT_EQ(S.EmailFormat, c.storedAfter) << c.stored;
    }
}

TEST_F(EmailWindowTest, OutOfRangeChoicesClamped)
{
    S.JPEGEmailQuality = 8;
    S.EmailSubSampling = 3;
    S.GIFEmailQuality = -1;
    S.PNGCompression = 10;
    S.EmailFormat = 3;
    auto w = Open();
    EXPECT_EQ(w->QualityList->currentText(), "90");
    EXPECT_EQ(w->ColorSubsampling->currentIndex(), 0);
    EXPECT_EQ(w->GifQualityList->currentText(), "256");
    EXPECT_EQ(S.PNGCompression, 6);
    w->reject();
    EXPECT_EQ(S.JPEGEmailQuality, 6);
    EXPECT_EQ(S.GIFEmailQuality, 6);
}

TEST_F(EmailWindowTest, SerialNumberUsedOnlyBySend)
{
    S.FilenameTemplate = "mail_###";
    S.AutoSerial = 5;
    const int before = S.AutoSerial;
    {
        auto w = Open();
        const QString first = w->Filename->text();
        w->FormatList->setCurrentText("GIF");
        w->FormatList->setCurrentText("JPG");
        EXPECT_EQ(QFileInfo(w->Filename->text()).completeBaseName(), QFileInfo(first).completeBaseName());
        EXPECT_EQ(w->Filename->text(), "mail_005.jpg");
        w->reject();
    }
    EXPECT_EQ(S.AutoSerial, before);
    {
        auto w = Open();
        SendAndKeep(*w);
        EXPECT_TRUE(w->Sent);
    }
    const int afterSend = S.AutoSerial;
    EXPECT_NE(afterSend, before);
    {
        auto w = Open();
        w->reject();
    }
    EXPECT_EQ(S.AutoSerial, afterSend);
}

TEST_F(EmailWindowTest, SelectionOnlyIsEncoded)
{
    Source->Select(10, 20, 40, 30);
    S.EmailFormat = 3;
    auto w = Open();
    EXPECT_EQ(w->PicView1->ImageWidth(), 30);
    EXPECT_EQ(w->PicView1->ImageHeight(), 10);
    const QString got = SendAndKeep(*w);
    EXPECT_EQ(RunTool("identify", {"-format", "%wx%h", got}), "30x10");
}

struct ToolCase {
    QString format, option, program;
    QStringList args;
    QString expectContains;
};

TEST_F(EmailWindowTest, AttachmentsReadByRealTools)
{
    const ToolCase cases[] = {
        {"GIF", "4", "identify", {"-format", "%k"}, ""},
        {"GIF", "256", "identify", {"-format", "%k"}, ""},
        {"PNG", "256", "pngcheck", {"-v"}, "palette"},
        {"PNG", "16M", "pngcheck", {"-v"}, "RGB"},
        {"JPG", QStringLiteral("高（更小体积）"), "identify", {"-format", "%Q %[jpeg:sampling-factor]"}, "70 2x2"},
        {"TIF", "", "tiffinfo", {}, "Image Width: 120"},
        {"BMP", "", "identify", {"-format", "%m %wx%h"}, "120x80"},
    };
    for (const ToolCase &c : cases) {
        Messages.clear();
        QFile::remove(Dir.filePath("got"));
        auto w = Open();
        w->FormatList->setCurrentText(c.format);
        if (c.format == "GIF")
            w->GifQualityList->setCurrentText(c.option);
        else if (c.format == "PNG")
            w->PngQualityList->setCurrentText(c.option);
        else if (c.format == "JPG") {
            w->QualityList->setCurrentText("70");
            w->ColorSubsampling->setCurrentText(c.option);
        }
        const int64_t encoded = w->EncodedFile->Size();
        EXPECT_EQ(w->Filesize->text(), TEmailWindow::SizeText(encoded));
        const QString got = SendAndKeep(*w);
        ASSERT_TRUE(QFileInfo::exists(got)) << c.format.toStdString();
        EXPECT_EQ(QFileInfo(got).size(), encoded);
        int code = -1;
        QList<QString> args = c.args;
        args << got;
        const QString out = RunTool(c.program, args, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        if (c.format == "GIF")
            EXPECT_LE(out.toInt(), c.option.toInt()) << out.toStdString();
        else
            EXPECT_TRUE(out.contains(c.expectContains)) << c.format.toStdString() << ": " << out.toStdString();
        EXPECT_TRUE(Messages.isEmpty());
    }
}

TEST_F(EmailWindowTest, GifFewerColoursMakeSmallerPreview)
{
    S.EmailFormat = 1;
    auto w = Open();
    w->GifQualityList->setCurrentText("256");
    const int64_t big = w->EncodedFile->Size();
    w->GifQualityList->setCurrentText("16");
    EXPECT_LT(w->EncodedFile->Size(), big);
    EXPECT_EQ(w->Filesize->text(), TEmailWindow::SizeText(w->EncodedFile->Size()));
}

TEST_F(EmailWindowTest, PdfAttachmentPassesQpdf)
{
    S.EmailFormat = 5;
    auto w = Open();
    const QString got = SendAndKeep(*w);
    int code = -1;
    const QString out = RunTool("qpdf", {"--check", got}, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_EQ(RunTool("qpdf", {"--show-npages", got}), "1");
}

TEST_F(EmailWindowTest, PdfPagesAsTheComposerCountsThem)
{
    // A picture taller than a page at a coarse resolution runs over several pages.
    Source->SetBitmap(Colourful(300, 2600));
    Source->SetDpi(72);
    S.EmailFormat = 5;
    S.PDF_Korvex_PageSize = 2;
    auto w = Open();
    TPdfBatch batch;
    TIOParams p;
    p.Assign(w->PicView1->GetIO().Params);
    const int pages = CountImagePdfPages(Source->Bitmap(), p, batch);
    ASSERT_GT(pages, 1);
    const QString got = SendAndKeep(*w);
    EXPECT_EQ(RunTool("qpdf", {"--show-npages", got}), QString::number(pages));
}

TEST_F(EmailWindowTest, LosslessPdfPreviewMergedOntoWhite)
{
    TPxBitmap b = Colourful(40, 30);
    b.AlphaChannel(0);
    Source->SetBitmap(b);
    S.EmailFormat = 5;
    S.PDF_Korvex_Quality = 0;
    auto w = Open();
    const TPxBitmap &shown = w->PicView1->Bitmap();
    EXPECT_FALSE(shown.HasAlphaChannel());
    EXPECT_EQ(shown.Row24(5)[7], PxRGB(255, 255, 255));
}

TEST_F(EmailWindowTest, PreviewKeysWheelAndRightDragPan)
{
    Source->SetBitmap(Colourful(3000, 3000));
    S.EmailFormat = 0;
    auto w = Open();
    TPicView *v = w->PicView1;
    ASSERT_GT(v->MaxViewY(), 1200);
    const auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    };
    const struct {
        int key, dx, dy;
    } keys[] = {{Qt::Key_PageDown, 0, 500}, {Qt::Key_Down, 0, 60}, {Qt::Key_Right, 60, 0}, {Qt::Key_Up, 0, -60},
                {Qt::Key_PageUp, 0, -500}, {Qt::Key_Left, -60, 0}};
    v->SetViewXY(600, 600);
    for (const auto &k : keys) {
        const int x = v->ViewX(), y = v->ViewY();
        key(k.key);
        EXPECT_EQ(v->ViewX(), x + k.dx) << k.key;
        EXPECT_EQ(v->ViewY(), y + k.dy) << k.key;
    }
    {
        const int y = v->ViewY();
        QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &down);
        EXPECT_EQ(v->ViewY(), y + 200);
    }
    // A right drag moves the picture with the cursor.
    const int x0 = v->ViewX(), y0 = v->ViewY();
    const QPointF start(100, 100), end(70, 140);
    QMouseEvent press(QEvent::MouseButtonPress, start, v->viewport()->mapToGlobal(start), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &press);
    EXPECT_EQ(v->viewport()->cursor().shape(), Qt::ClosedHandCursor);
    QMouseEvent move(QEvent::MouseMove, end, v->viewport()->mapToGlobal(end), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &move);
    EXPECT_EQ(v->ViewX(), x0 + 30);
    EXPECT_EQ(v->ViewY(), y0 - 40);
    QMouseEvent release(QEvent::MouseButtonRelease, end, v->viewport()->mapToGlobal(end), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &release);
    EXPECT_EQ(v->viewport()->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(w->DragCursorX, INT_MAX);
}

TEST_F(EmailWindowTest, OldSendFoldersRemovedOnOpen)
{
    const QString root = Dir.filePath("Email");
    for (const char *n : {"old", "new"}) {
        ASSERT_TRUE(QDir().mkpath(root + "/" + n));
        QFile f(root + "/" + n + "/a.png");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    int code = -1;
    RunTool("touch", {"-d", "2 days ago", root + "/old"}, &code);
    ASSERT_EQ(code, 0);
    auto w = Open();
    EXPECT_FALSE(QFileInfo::exists(root + "/old"));
    EXPECT_TRUE(QFileInfo::exists(root + "/new/a.png"));
}

TEST(EmailWindowSize, RoundedUpToWholeKB)
{
    const QLocale c(QLocale::C);
    EXPECT_EQ(TEmailWindow::SizeText(1024, c), "1KB");
    EXPECT_EQ(TEmailWindow::SizeText(1025, c), "2KB");
    EXPECT_EQ(TEmailWindow::SizeText(0, c), "0KB");
    EXPECT_EQ(TEmailWindow::SizeText(1024LL * 1234 + 1, QLocale(QLocale::English)), "1,235KB");
}

TEST(EmailWindowName, PlainFileName)
{
    const std::pair<QString, QString> cases[] = {
        {"../../x.png", "x.png"}, {" a.png ", "a.png"}, {"..", ""}, {"d/..", ""}, {"/", ""}, {"a\\b.gif", "b.gif"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TEmailWindow::PlainFileName(in), out) << in.toStdString();
}

TEST_F(EmailWindowTest, SendErrorsKeepWindowOpen)
{
    {
        auto w = Open();
        w->Filename->setText("  ");
        SendAndKeep(*w);
        EXPECT_EQ(Messages, QStringList{TEmailWindow::kBadName});
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->Sent || w->SendFailed);
    }
    Messages.clear();
    {
        auto w = Open();
        QFile blocker(Dir.filePath("plain"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w->BaseFolder = Dir.filePath("plain");
        w->BntSendClick();
        EXPECT_EQ(Messages, QStringList{TEmailWindow::kNoFolder});
        EXPECT_TRUE(w->isVisible());
    }
    Messages.clear();
    {
        auto w = Open();
        w->Filename->setText(QString(300, 'a') + ".png");
        SendAndKeep(*w);
        EXPECT_EQ(Messages, QStringList{TEmailWindow::kNoAttach});
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->AttachmentWritten);
    }
}

TEST_F(EmailWindowTest, TypedPathLandsInsideEmailFolder)
{
    auto w = Open();
    w->Filename->setText("../../x.png");
    SendAndKeep(*w);
    EXPECT_TRUE(w->Sent);
    const QFileInfo fi(w->AttachmentPath);
    EXPECT_EQ(fi.fileName(), "x.png");
    EXPECT_EQ(QFileInfo(fi.absolutePath()).absolutePath(), QDir(Dir.filePath("Email")).absolutePath());
    EXPECT_TRUE(fi.exists());
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("x.png")));
}

mode_t ModeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// The attachment holds the user's picture: it is theirs alone, in folders that are theirs
// alone, also where an earlier version left the "Email" folder open to all.
TEST_F(EmailWindowTest, TheAttachmentAndItsFoldersArePrivate)
{
    ASSERT_EQ(::chmod(QFile::encodeName(Dir.path()).constData(), 0755), 0);
    const QString root = Dir.filePath("Email");
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    const mode_t old = ::umask(022);
    auto w = Open();
    SendAndKeep(*w);
    ::umask(old);
    ASSERT_TRUE(w->Sent);
    const QString folder = QFileInfo(w->AttachmentPath).absolutePath();
    EXPECT_EQ(ModeOf(root), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(w->AttachmentPath), 0600u);
    TOtherUser other;
    if (!other.Ok())
        GTEST_SKIP() << TOtherUser::kSkipReason;
    QFile open(Dir.filePath("open.txt"));
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    open.close();
    ASSERT_EQ(::chmod(QFile::encodeName(open.fileName()).constData(), 0644), 0);
    EXPECT_TRUE(other.CanRead(open.fileName().toStdString())) << "the other user reaches the folder";
    EXPECT_FALSE(other.CanRead(w->AttachmentPath.toStdString()));
    EXPECT_FALSE(other.CanRead(folder.toStdString()));
}

TEST_F(EmailWindowTest, NoMailProgramFailsWithItsText)
{
    auto w = Open();
    w->MailProgram = Dir.filePath("no-such-mailer");
    w->BntSendClick();
    EXPECT_TRUE(w->SendFailed);
    EXPECT_FALSE(w->Sent);
    EXPECT_EQ(Messages, QStringList{TEmailWindow::kSendError + QStringLiteral("找不到电子邮件程序")});
    // Nothing holds the file after a failure.
    EXPECT_FALSE(QFileInfo::exists(w->AttachmentPath));
}

} // namespace
