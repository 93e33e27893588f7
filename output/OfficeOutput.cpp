#include "output/OfficeOutput.h"

#include "output/PrivateWorkFiles.h"
#include "platform/office/OfficeDocuments.h"
#include "platform/office/OfficeProgram.h"
#include "platform/x11/WindowInfo.h"
#include "shell/MainPanel.h"
#include "shell/WindowUtils.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

const char kWordMissing[] = "找不到 Microsoft Word！";
const char kPowerPointMissing[] = "找不到 Microsoft PowerPoint！";
const char kNoPicture[] = "剪贴板中没有图像。";
const char kCannotWrite[] = "无法写入文件：";
const char kCannotStart[] = "无法启动 LibreOffice。";

// The window classes of the suite's two programs (the class part of WM_CLASS).
const char *WindowClass(TOfficeApp app)
{
    return app == TOfficeApp::Word ? "libreoffice-writer" : "libreoffice-impress";
}

// Main windows of the program, bottom to top; its dialogs (the first start's tips, for
// one) carry the same class and are left out.
std::vector<x11::TWindowHandle> SuiteWindows(TOfficeApp app)
{
    std::vector<x11::TWindowHandle> out;
    for (x11::TWindowHandle w : x11::GetStackedWindows())
        if (x11::GetWindowClassName(w) == WindowClass(app) && x11::GetTransientFor(w) == 0)
            out.push_back(w);
    return out;
}

uint32_t FindSuiteWindow(TOfficeApp app, bool activate)
{
    const auto windows = SuiteWindows(app);
    if (windows.empty())
        return 0;
    const x11::TWindowHandle w = windows.back();
    if (activate)
        x11::ActivateWindow(w); // restores a minimised window first
    return w;
}

// The hourglass for the length of the call, put back on every road (and before a
// message, so that the message box gets the ordinary pointer).
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { Restore(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
    void Restore()
    {
        if (Shown)
            QGuiApplication::restoreOverrideCursor();
        Shown = false;
    }
    bool Fail(const QString &text)
    {
        Restore();
        ShowMessageBox(text, QMessageBox::Critical);
        return false;
    }

private:
    bool Shown = true;
};

// Document files of earlier calls: the suite read them long ago.
void RemoveOldDocuments(QDir &dir)
{
    for (const QString &f : dir.entryList({QStringLiteral("*.fodt"), QStringLiteral("*.fodp")}, QDir::Files))
        dir.remove(f);
}

// Documents whose window the suite did not show in time, so that they had to stay for it;
// what is still there goes when the program ends.
class TLeftDocuments {
public:
    ~TLeftDocuments() { RemoveAll(); }
    void Add(const QString &file) { Files_.push_back(QFile::encodeName(file)); }
    void RemoveAll()
    {
        for (const QByteArray &f : Files_)
            ::unlink(f.constData());
        Files_.clear();
    }

private:
    std::vector<QByteArray> Files_;
};

TLeftDocuments &LeftDocuments()
{
    static TLeftDocuments left;
    return left;
}

bool ClipboardPicture(office::TOfficePicture &pic)
{
    const QImage img = QGuiApplication::clipboard()->image();
    if (img.isNull())
        return false;
    QBuffer buf(&pic.Png);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "PNG"))
        return false;
    pic.Width = img.width();
    pic.Height = img.height();
    pic.DpiX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96;
    pic.DpiY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() * 0.0254 : 96;
    return true;
}

} // namespace

void RemoveLeftOfficeDocuments()
{
    LeftDocuments().RemoveAll();
}

QString OfficeWorkFolder()
{
    QString base;
    if (MainPanel)
        base = MainPanel->Store.WorkingFolderBase();
    if (base.isEmpty())
        base = QDir::tempPath() + QLatin1Char('/');
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("Office/");
}

bool SendToOffice(TOfficeApp app, bool activate, uint32_t &window, const TOfficeRun &run)
{
    window = 0;
    TWaitCursor wait;
    if (run.Program.isEmpty())
        return wait.Fail(QString::fromUtf8(app == TOfficeApp::Word ? kWordMissing : kPowerPointMissing));

    office::TOfficePicture pic;
    if (!ClipboardPicture(pic))
        return wait.Fail(QString::fromUtf8(kNoPicture));

    QDir dir(run.WorkFolder);
    const QString ext = app == TOfficeApp::Word ? QStringLiteral(".fodt") : QStringLiteral(".fodp");
    if (!MakePrivateFolder(run.WorkFolder))
        return wait.Fail(QString::fromUtf8(kCannotWrite) + run.WorkFolder);
    RemoveOldDocuments(dir);
    const QString file =
        dir.filePath(QStringLiteral("Picture-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + ext);
    // The screenshot inside goes to the suite only: no other user may read it.
    const QByteArray doc = app == TOfficeApp::Word ? office::MakeFlatTextDocument(pic) : office::MakeFlatPresentation(pic);
    if (!WritePrivateFile(file, doc.constData(), doc.size()))
        return wait.Fail(QString::fromUtf8(kCannotWrite) + file);

    const auto before = SuiteWindows(app);
    if (!office::StartOfficeWithNewDocument(run.Program, file)) {
        QFile::remove(file);
        return wait.Fail(QString::fromUtf8(kCannotStart));
    }

    // The new document's window is the one that was not there before the start.
    QElapsedTimer t;
    t.start();
    while (!window && t.elapsed() < run.WaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        for (x11::TWindowHandle w : SuiteWindows(app))
            if (std::find(before.begin(), before.end(), w) == before.end())
                window = w;
        if (!window)
            QThread::msleep(100);
    }
    // The suite shows the new document once it has read the file, which is then no longer
    // needed; without a window the file stays for it until the next call or the end.
    if (window)
        QFile::remove(file);
    else
        LeftDocuments().Add(file);
    if (window && activate)
        x11::ActivateWindow(window);
    return true;
}

static TOfficeRun MachineRun()
{
    return TOfficeRun{office::FindOfficeProgram(), OfficeWorkFolder()};
}

bool SendToWord(bool activate, uint32_t &window)
{
    return SendToOffice(TOfficeApp::Word, activate, window, MachineRun());
}

bool SendToPowerPoint(bool activate, uint32_t &window)
{
    return SendToOffice(TOfficeApp::PowerPoint, activate, window, MachineRun());
}

uint32_t FindWordWindow(bool activate)
{
    return FindSuiteWindow(TOfficeApp::Word, activate);
}

uint32_t FindPowerPointWindow(bool activate)
{
    return FindSuiteWindow(TOfficeApp::PowerPoint, activate);
}
