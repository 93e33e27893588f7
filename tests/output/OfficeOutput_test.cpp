// Word and PowerPoint output without a desktop: the documents the suite is given, finding
// the suite, and the failures that must leave the editor with its picture.
#include "output/OfficeOutput.h"
#include "platform/office/OfficeDocuments.h"
#include "platform/office/OfficeProgram.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestOtherUser.h"

namespace {

office::TOfficePicture Picture(int w, int h, double dpi = 96)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 40));
    office::TOfficePicture pic;
    QBuffer buf(&pic.Png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    pic.Width = w;
    pic.Height = h;
    pic.DpiX = pic.DpiY = dpi;
    return pic;
}

void MakeProgram(const QString &path, bool executable)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                : QFile::ReadOwner | QFile::WriteOwner);
}

// Runs `call` while answering every message box; returns the texts that were shown.
template <typename F> QStringList AnswerBoxes(F call)
{
    QStringList seen;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen << box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            box->accept();
        }
    });
    driver.start(50);
    call();
    driver.stop();
    return seen;
}

// Converts a document with the real suite and lists the pictures of the PDF it makes.
struct TConverted {
    int Pages = 0;
    QList<QSize> Images;
};
TConverted ConvertToPdf(const QByteArray &doc, const QString &ext)
{
    TConverted out;
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("doc") + ext);
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size())
        return out;
    f.close();
    QProcess p;
    p.start(office::FindOfficeProgram(),
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
             QStringLiteral("--outdir"), dir.path(), in});
    if (!p.waitForFinished(120000))
        return out;
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    out.Pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    list.waitForFinished();
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) { // two header lines
        const QStringList cols = lines[i].simplified().split(QLatin1Char(' '));
        if (cols.size() > 4 && cols[2] == QLatin1String("image"))
            out.Images << QSize(cols[3].toInt(), cols[4].toInt());
    }
    return out;
}

} // namespace

TEST(OfficeDocuments, PictureSizeAtItsResolutionShrunkToTheBox)
{
    struct Case {
        int w, h;
        double dpi;
        QSizeF box, want;
    } cases[] = {
        {96, 192, 96, {100, 100}, {2.54, 5.08}},      // at its size
        {300, 150, 300, {100, 100}, {2.54, 1.27}},    // its own resolution
        {96, 96, 0, {100, 100}, {2.54, 2.54}},        // none given: 96
        {960, 480, 96, {12.7, 100}, {12.7, 6.35}},    // too wide: shrunk, proportions kept
        {480, 960, 96, {100, 6.35}, {3.175, 6.35}},   // too tall
        {9600, 96, 96, {10, 10}, {10, 0.1}},          // both limits: the tighter wins
    };
    for (const Case &c : cases) {
        const QSizeF s = office::FittedSizeCm(Picture(c.w, c.h, c.dpi), c.box);
        EXPECT_NEAR(s.width(), c.want.width(), 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(s.height(), c.want.height(), 1e-9) << c.w << "x" << c.h;
    }
}

TEST(OfficeDocuments, TheSuiteMakesOnePageWithThePictureAtItsPixelSize)
{
    const office::TOfficePicture pic = Picture(321, 123);
    const TConverted text = ConvertToPdf(office::MakeFlatTextDocument(pic), QStringLiteral(".fodt"));
    EXPECT_EQ(text.Pages, 1);
    EXPECT_EQ(text.Images, QList<QSize>{QSize(321, 123)});
    const TConverted slides = ConvertToPdf(office::MakeFlatPresentation(pic), QStringLiteral(".fodp"));
    EXPECT_EQ(slides.Pages, 1);
    EXPECT_EQ(slides.Images, QList<QSize>{QSize(321, 123)});
}

TEST(OfficeDocuments, APictureWiderThanThePageStaysWholeInOnePage)
{
    // Shrunk for display only: every pixel is still in the document.
    const office::TOfficePicture pic = Picture(2400, 300);
    const TConverted text = ConvertToPdf(office::MakeFlatTextDocument(pic), QStringLiteral(".fodt"));
    EXPECT_EQ(text.Pages, 1);
    ASSERT_EQ(text.Images.size(), 1);
    EXPECT_NEAR(double(text.Images[0].width()) / text.Images[0].height(), 8.0, 0.05);
}

TEST(OfficeProgram, FoundOnPathThenInTheSuiteFolders)
{
    QTemporaryDir a, b, folder;
    MakeProgram(b.filePath(QStringLiteral("soffice")), true);
    MakeProgram(a.filePath(QStringLiteral("soffice")), false); // not executable: passed over
    MakeProgram(folder.filePath(QStringLiteral("soffice")), true);
    const QByteArray path = ":" + a.path().toLocal8Bit() + "::" + b.path().toLocal8Bit();
    EXPECT_EQ(office::FindOfficeProgram(path, {folder.path()}), b.filePath(QStringLiteral("soffice")));
    EXPECT_EQ(office::FindOfficeProgram(a.path().toLocal8Bit(), {folder.path()}),
              folder.filePath(QStringLiteral("soffice")));
    EXPECT_EQ(office::FindOfficeProgram(a.path().toLocal8Bit(), {a.path()}), QString());
    EXPECT_EQ(office::FindOfficeProgram("", {}), QString());
}

TEST(OfficeProgram, AProgramThatCannotStartIsReported)
{
    QTemporaryDir dir;
    EXPECT_FALSE(office::StartOfficeWithNewDocument(dir.filePath(QStringLiteral("none")), dir.path()));
    EXPECT_FALSE(office::StartOfficeWithNewDocument(QString(), dir.path()));
}

TEST(OfficeOutput, MissingSuiteShowsItsMessageAndStartsNothing)
{
    QTemporaryDir dir;
    QGuiApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32));
    for (TOfficeApp app : {TOfficeApp::Word, TOfficeApp::PowerPoint}) {
        uint32_t window = 77;
        bool ok = true;
        const QStringList seen = AnswerBoxes([&] { ok = SendToOffice(app, true, window, {QString(), dir.path()}); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(window, 0u);
        EXPECT_EQ(seen, QStringList{app == TOfficeApp::Word ? QStringLiteral("找不到 Microsoft Word！")
                                                           : QStringLiteral("找不到 Microsoft PowerPoint！")});
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

TEST(OfficeOutput, FailuresAfterTheSuiteWasFoundAreReportedNotSuccess)
{
    QTemporaryDir dir;
    // A program that would succeed if it were ever started.
    const QString program = QStringLiteral("/bin/true");
    uint32_t window = 0;
    bool ok = true;

    QGuiApplication::clipboard()->clear();
    QStringList seen = AnswerBoxes([&] { ok = SendToOffice(TOfficeApp::Word, true, window, {program, dir.path(), 0}); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(seen, QStringList{QStringLiteral("剪贴板中没有图像。")});
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // A work folder that cannot be made (its parent is a file).
    QGuiApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32));
    MakeProgram(dir.filePath(QStringLiteral("file")), false);
    seen = AnswerBoxes([&] {
        ok = SendToOffice(TOfficeApp::PowerPoint, true, window, {program, dir.filePath(QStringLiteral("file/Office")), 0});
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral("无法写入文件：")));

    // A program that does not start.
    seen = AnswerBoxes([&] {
        ok = SendToOffice(TOfficeApp::Word, true, window, {dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("w")), 0});
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(seen, QStringList{QStringLiteral("无法启动 LibreOffice。")});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(OfficeOutput, EarlierDocumentsAreRemovedAtTheNextCall)
{
    QTemporaryDir dir;
    MakeProgram(dir.filePath(QStringLiteral("old.fodt")), false);
    MakeProgram(dir.filePath(QStringLiteral("old.fodp")), false);
    MakeProgram(dir.filePath(QStringLiteral("keep.txt")), false);
    QGuiApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32));
    uint32_t window = 0;
    EXPECT_TRUE(SendToOffice(TOfficeApp::Word, false, window, {QStringLiteral("/bin/true"), dir.path(), 0}));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 2) << left.join(',').toStdString();
    EXPECT_TRUE(left.contains(QStringLiteral("keep.txt")));
    EXPECT_TRUE(left.filter(QRegularExpression(QStringLiteral("^Picture-.*\\.fodt$"))).size() == 1);
}

namespace {

mode_t ModeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

} // namespace

// The document holds the user's screenshot: it is theirs alone, in a folder that is theirs
// alone (also one an earlier version left open to all). A suite that shows no window in time
// leaves it for later: it goes when the program ends.
TEST(OfficeOutput, TheDocumentIsPrivateAndRemovedWhenTheProgramEnds)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString work = dir.filePath(QStringLiteral("Office"));
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0755), 0);
    QGuiApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB32));
    const mode_t old = ::umask(022);
    uint32_t window = 0;
    const bool sent = SendToOffice(TOfficeApp::Word, false, window, {QStringLiteral("/bin/true"), work, 0});
    ::umask(old);
    ASSERT_TRUE(sent);
    EXPECT_EQ(window, 0u);
    const QStringList files = QDir(work).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString doc = QDir(work).filePath(files[0]);
    EXPECT_EQ(ModeOf(work), 0700u);
    EXPECT_EQ(ModeOf(doc), 0600u);
    TOtherUser other;
    if (other.Ok()) {
        EXPECT_FALSE(other.CanRead(doc.toStdString()));
    }
    RemoveLeftOfficeDocuments();
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
}
