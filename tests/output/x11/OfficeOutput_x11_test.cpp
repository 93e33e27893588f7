// Word and PowerPoint output on the test desktop with the real Office suite: a new
// untitled document holding the picture, its window found, activated only when asked.
#include "output/OfficeOutput.h"
#include "platform/office/OfficeProgram.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool WaitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        Pump(50);
    }
    return true;
}

// A profile of the suite's own for the run, without the first start's tips.
class OfficeDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Home = new QTemporaryDir;
        const QString user = Home->filePath(QStringLiteral("libreoffice/4/user"));
        QDir().mkpath(user);
        QFile f(user + QStringLiteral("/registrymodifications.xcu"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" "
                "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"ooSetupInstCompleted\" "
                "oor:op=\"fuse\"><value>true</value></prop></item>\n"
                "</oor:items>\n");
        f.close();
        qputenv("XDG_CONFIG_HOME", Home->path().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        // End every process of the suite this run started, also one still starting up
        // (it would open an error window over later tests): they carry our profile folder.
        const QByteArray mark = "XDG_CONFIG_HOME=" + Home->path().toLocal8Bit();
        for (int round = 0; round < 3; ++round) {
            for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                if (pid.toInt() <= 0)
                    continue;
                QFile env(QStringLiteral("/proc/%1/environ").arg(pid));
                if (env.open(QIODevice::ReadOnly) && env.readAll().split('\0').contains(mark))
                    ::kill(pid_t(pid.toInt()), SIGKILL);
            }
            Pump(300);
        }
        delete Home;
        Home = nullptr;
    }
    void SetUp() override
    {
        Work.reset(new QTemporaryDir);
        // Left half red, right half blue: colours a screenshot can find.
        QImage img(240, 160, QImage::Format_RGB32);
        img.fill(QColor(255, 0, 0));
        for (int y = 0; y < img.height(); ++y)
            for (int x = img.width() / 2; x < img.width(); ++x)
                img.setPixelColor(x, y, QColor(0, 0, 255));
        QGuiApplication::clipboard()->setImage(img);
    }
    TOfficeRun Run() const { return TOfficeRun{office::FindOfficeProgram(), Work->path(), 60000}; }

    static bool ShowsColour(x11::TWindowHandle w, QRgb colour)
    {
        x11::TRect r;
        if (!x11::GetWindowRect(w, r))
            return false;
        TPxBitmap shot;
        if (!x11::GrabScreenRect(r, shot) || shot.PixelFormat() != px24bit)
            return false;
        int hits = 0;
        for (int y = 0; y < shot.Height(); y += 2)
            for (int x = 0; x < shot.Width(); x += 2) {
                const uint8_t *p = shot.Scanline(y) + x * 3;
                if (qRgb(p[2], p[1], p[0]) == colour)
                    ++hits;
            }
        return hits > 200;
    }

    static QTemporaryDir *Home;
    std::unique_ptr<QTemporaryDir> Work;
};
QTemporaryDir *OfficeDesktop::Home = nullptr;

} // namespace

TEST_F(OfficeDesktop, WordOpensANewUntitledDocumentWithThePictureAndActivatesIt)
{
    ASSERT_FALSE(office::FindOfficeProgram().isEmpty()) << "the Office suite is not installed";
    uint32_t first = 0;
    ASSERT_TRUE(SendToOffice(TOfficeApp::Word, true, first, Run()));
    ASSERT_NE(first, 0u);
    // Once the suite shows the document it has read it: the file (and the screenshot in it)
    // is gone, while the window below still shows the picture.
    EXPECT_TRUE(QDir(Work->path()).entryList(QDir::Files).isEmpty());
    const std::string title = x11::GetWindowTitle(first);
    EXPECT_NE(title.find("Untitled"), std::string::npos) << title;
    EXPECT_NE(title.find("LibreOffice Writer"), std::string::npos) << title;
    EXPECT_TRUE(WaitFor([&] { return x11::GetForegroundWindow() == first; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(first, qRgb(255, 0, 0)) && ShowsColour(first, qRgb(0, 0, 255)); }, 20000));
    EXPECT_EQ(FindWordWindow(false), first);

    // A second call while the suite runs: another untitled document of the same instance.
    uint32_t second = 0;
    ASSERT_TRUE(SendToOffice(TOfficeApp::Word, true, second, Run()));
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(x11::GetWindowPid(second), x11::GetWindowPid(first));
}

TEST_F(OfficeDesktop, WithoutActivateTheWindowIsFoundButLeftAsItIs)
{
    uint32_t w = 0;
    ASSERT_TRUE(SendToOffice(TOfficeApp::Word, false, w, Run()));
    ASSERT_NE(w, 0u);
    // Minimised, it stays so for a lookup without activate, and comes back with it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(w)}), 0);
    ASSERT_TRUE(WaitFor([&] { return x11::IsWindowMinimized(w); }, 5000));
    EXPECT_EQ(FindWordWindow(false), w);
    Pump(300);
    EXPECT_TRUE(x11::IsWindowMinimized(w));
    EXPECT_EQ(FindWordWindow(true), w);
    EXPECT_TRUE(WaitFor([&] { return !x11::IsWindowMinimized(w) && x11::GetForegroundWindow() == w; }, 5000));
}

TEST_F(OfficeDesktop, PowerPointOpensAnImpressSlideWithThePicture)
{
    uint32_t w = 0;
    ASSERT_TRUE(SendToOffice(TOfficeApp::PowerPoint, true, w, Run()));
    ASSERT_NE(w, 0u);
    const std::string title = x11::GetWindowTitle(w);
    EXPECT_NE(title.find("LibreOffice Impress"), std::string::npos) << title;
    EXPECT_TRUE(WaitFor([&] { return x11::GetForegroundWindow() == w; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(w, qRgb(255, 0, 0)) && ShowsColour(w, qRgb(0, 0, 255)); }, 20000));
    EXPECT_EQ(FindPowerPointWindow(false), w);
}

TEST_F(OfficeDesktop, AnEmptyClipboardOpensNoDocument)
{
    QGuiApplication::clipboard()->clear();
    const size_t before = x11::GetStackedWindows().size();
    uint32_t w = 5;
    QTimer::singleShot(500, [] {
        if (QWidget *m = QApplication::activeModalWidget())
            m->close();
    });
    EXPECT_FALSE(SendToOffice(TOfficeApp::Word, true, w, Run()));
    EXPECT_EQ(w, 0u);
    Pump(1000);
    EXPECT_EQ(x11::GetStackedWindows().size(), before);
}
