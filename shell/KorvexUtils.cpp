#include "shell/KorvexUtils.h"

#include "platform/imaging/ColorOps.h"
#include "platform/shell/DesktopEntry.h"
#include "platform/shell/OsVersion.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QProcess>
#include <QThread>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Version and system ----------------------------------------------------------

int GetWindowsVersionCode()
{
    return OsVersionCode(OsVersionRecord());
}

bool IsOldWindows()
{
    const int code = GetWindowsVersionCode();
    return code >= 0 && code <= 4;
}

bool IsWindowsXPOrLater()
{
    const TOsVersionRecord v = OsVersionRecord();
    return v.Valid && v.PlatformId == VER_PLATFORM_WIN32_NT &&
           ((v.MajorVersion > 4 && v.MinorVersion > 0) || v.MajorVersion == 6);
}

bool IsWindowsNT6()
{
    const TOsVersionRecord v = OsVersionRecord();
    return v.Valid && v.PlatformId == VER_PLATFORM_WIN32_NT && v.MajorVersion == 6;
}

bool IsWindows8()
{
    const TOsVersionRecord v = OsVersionRecord();
    return v.Valid && v.PlatformId == VER_PLATFORM_WIN32_NT && v.MajorVersion == 6 &&
           v.MinorVersion == 2;
}

QString GetComputerNameText()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    QString name = QString::fromLocal8Bit(buf);
    // The host name without its domain, as a network neighbourhood shows it.
    const qsizetype dot = name.indexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString GetUserNameText()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd *res = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_name)
        return QString::fromLocal8Bit(res->pw_name);
    QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? qEnvironmentVariable("LOGNAME") : env;
}

QString GetSystemFolder()
{
    return QStringLiteral("/usr/bin/");
}

QString GetProgramFilesFolder()
{
    const QString folder = QStringLiteral("/usr/bin");
    return QFileInfo(folder).isDir() ? folder : QString();
}

// ---- Folders and paths -----------------------------------------------------------

QString GetSpecialFolder(int csidl)
{
    return ShellFolderPath(csidl);
}

QString GetAppDataFolder()
{
    return ShellFolderPath(CSIDL_APPDATA);
}

QString GetLocalAppDataFolder()
{
    return ShellFolderPath(CSIDL_LOCAL_APPDATA);
}

QString GetDesktopFolder()
{
    return ShellFolderPath(CSIDL_DESKTOPDIRECTORY);
}

QString GetStartupFolder(int which)
{
    return ShellFolderPath(which == 1 ? CSIDL_STARTUP : CSIDL_COMMON_STARTUP);
}

QString ExpandPathTemplate(const QString &text)
{
    struct Item {
        QString Name;
        QString (*Value)();
        QString Cached;
        bool Done = false;
    };
    Item items[] = {
        {QStringLiteral("%MYDOCUMENTS%"),
         [] { return RemoveTrailingBackslash(GetSpecialFolder(CSIDL_PERSONAL)); }, {}, false},
        {QStringLiteral("%MYDESKTOP%"), [] { return RemoveTrailingBackslash(GetDesktopFolder()); }, {},
         false},
        {QStringLiteral("%USERNAME%"), [] { return GetUserNameText(); }, {}, false},
        {QStringLiteral("%COMPUTERNAME%"), [] { return GetComputerNameText(); }, {}, false},
    };
    if (!text.contains(u'%'))
        return text;
    // One pass over the text: what a value brings in is never looked at again.
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        bool matched = false;
        if (text[i] == u'%') {
            for (Item &it : items) {
                if (QStringView(text).mid(i, it.Name.size()).compare(it.Name, Qt::CaseInsensitive) == 0) {
                    if (!it.Done) {
                        it.Cached = it.Value();
                        it.Done = true;
                    }
                    out += it.Cached;
                    i += it.Name.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            out += text[i++];
    }
    return out;
}

QString AddTrailingBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString RemoveTrailingBackslash(const QString &path)
{
    // The root keeps its separator, as a drive root does elsewhere.
    if (path.size() > 1 && path.endsWith(u'/'))
        return path.left(path.size() - 1);
    return path;
}

QString ExtractFileNameNoExt(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

int LastCharPos(const QString &text, QChar c)
{
    return int(text.lastIndexOf(c) + 1);
}

QString CleanFileName(const QString &text)
{
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!bad.contains(c))
            out += c;
    return out;
}

QString IntToStrZeroPad(int64_t number, int width)
{
    QString s = QString::number(number);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), u'0'));
    return s;
}

// ---- Files -----------------------------------------------------------------------

namespace {

struct TFileStamp {
    bool Ok = false;
    int64_t Size = 0;
    int64_t MTimeSec = 0, MTimeNsec = 0;
    int64_t CTimeSec = 0, CTimeNsec = 0;
    uint64_t Inode = 0;
    bool operator==(const TFileStamp &) const = default;
};

TFileStamp StampOf(const QByteArray &path)
{
    TFileStamp s;
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return s;
    s.Ok = true;
    s.Size = st.st_size;
    s.MTimeSec = st.st_mtim.tv_sec;
    s.MTimeNsec = st.st_mtim.tv_nsec;
    s.CTimeSec = st.st_ctim.tv_sec;
    s.CTimeNsec = st.st_ctim.tv_nsec;
    s.Inode = st.st_ino;
    return s;
}

// How long a file must stay unchanged to count as finished.
constexpr int kStableMs = 200;

} // namespace

bool IsFileLocked(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return true;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return true;
    bool locked = false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        locked = true; // not a file that can be read
    if (!locked) {
        // A writer's record lock (either kind) or an exclusive whole-file lock.
        struct flock fl {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK)
            locked = true;
        else if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
            locked = errno == EWOULDBLOCK;
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    if (locked)
        return true;
    // No lock: the file counts as in use while its size or time stamp still moves.
    const TFileStamp before = StampOf(native);
    QThread::msleep(kStableMs);
    const TFileStamp after = StampOf(native);
    return !before.Ok || !(before == after);
}

void WaitWhileFileLocked(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    for (int i = 0; i < 10; ++i) {
        if (!IsFileLocked(path))
            return;
        QThread::msleep(1000);
    }
}

QDateTime GetFileDateTime(const QString &path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        return {};
    return fi.lastModified();
}

int64_t GetFileSizeByName(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return -1;
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        // A link whose target is gone is still an entry of its folder, of no size.
        if (::lstat(native.constData(), &st) != 0)
            return -1;
        return 0;
    }
    if (!S_ISREG(st.st_mode))
        return 0;
    return int64_t(st.st_size);
}

namespace {

// Groups of three digits with ',' in the integer part of a plain number text.
QString WithThousands(const QString &plain)
{
    qsizetype start = plain.startsWith(u'-') ? 1 : 0;
    qsizetype end = plain.indexOf(u'.');
    if (end < 0)
        end = plain.size();
    QString out = plain;
    for (qsizetype pos = end - 3; pos > start; pos -= 3)
        out.insert(pos, u',');
    return out;
}

QString FixedText(double v, int decimals)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buf, r.ptr - buf);
}

} // namespace

QString FormatSizeKB(const QString &separator, int64_t size)
{
    const double kb = double(size) / 1024.0;
    QString num;
    if (size < 10240)
        num = FixedText(std::floor(kb * 100.0) / 100.0, 2);
    else if (size < 102400)
        num = FixedText(std::floor(kb * 10.0) / 10.0, 1);
    else
        num = FixedText(std::ceil(kb), 0);
    return WithThousands(num) + separator + QStringLiteral("KB");
}

void DeleteFilesInFolder(const QString &folder)
{
    namespace fs = std::filesystem;
    if (folder.isEmpty())
        return;
    std::error_code ec;
    fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec)
        return;
    for (const fs::directory_entry &e : it) {
        // Subfolders, and links to folders, keep their contents; a link to a file goes
        // as a link (its target stays).
        std::error_code sec;
        if (e.is_directory(sec))
            continue;
        fs::remove(e.path(), sec);
    }
}

// ---- Windows, input and processes -----------------------------------------------

bool ForceForegroundWindow(QWidget *window)
{
    if (!window)
        return false;
    QWidget *w = window->window();
    const bool restore = w->isMinimized();
    if (restore)
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    auto done = [w] { return w->isActiveWindow() && !w->isMinimized(); };
    if (done())
        return true;
    w->raise();
    w->activateWindow();
    // Activation and de-iconifying on X11 go through the window manager; give it a
    // moment, asking again should a late state report put the window back to an icon.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (restore && w->isMinimized()) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->activateWindow();
        }
        if (!done())
            QThread::msleep(5);
    }
    return done();
}

bool IsWindowTopmost(const QWidget *window)
{
    return window && window->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void SetFormZOrder(QWidget *form, QWidget *insertAfter)
{
    if (!form)
        return;
    if (!insertAfter)
        form->raise();
    else if (form != insertAfter && form->parentWidget() == insertAfter->parentWidget())
        form->stackUnder(insertAfter);
}

void GetNormalWindowRect(const QWidget *window, QRect &rect)
{
    if (!window)
        return;
    QRect r = window->normalGeometry();
    if (r.isEmpty() && !window->isMaximized() && !window->isFullScreen())
        r = window->geometry();
    if (!r.isEmpty())
        rect = r;
}

void SetNormalWindowBounds(QWidget *window, int left, int top, int width, int height)
{
    if (!window)
        return;
    window->setGeometry(left, top, width, height);
}

void GetCursorPoint(QPoint &point)
{
    if (!QGuiApplication::instance())
        return;
    point = QCursor::pos();
}

bool IsShiftKeyDown()
{
    if (!QGuiApplication::instance())
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

namespace {

// Swallows the listed event types while the queue is drained once.
class TEventEater : public QObject {
public:
    explicit TEventEater(std::initializer_list<QEvent::Type> types) : Types_(types) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        return std::find(Types_.begin(), Types_.end(), e->type()) != Types_.end();
    }
    const std::vector<QEvent::Type> &Types() const { return Types_; }

private:
    std::vector<QEvent::Type> Types_;
};

void DiscardEvents(std::initializer_list<QEvent::Type> types)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    TEventEater eater(types);
    for (QEvent::Type t : eater.Types())
        QCoreApplication::removePostedEvents(nullptr, t);
    app->installEventFilter(&eater);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&eater);
}

} // namespace

void DiscardPendingInput()
{
    DiscardEvents({QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                   QEvent::MouseButtonDblClick, QEvent::Wheel});
}

void DiscardPendingKeys()
{
    DiscardEvents({QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride});
}

void LockPanelRedraw(QWidget *panel, bool lock)
{
    if (!panel)
        return;
    if (lock) {
        panel->setUpdatesEnabled(false);
        return;
    }
    panel->setUpdatesEnabled(true);
    panel->update();
    for (QWidget *child : panel->findChildren<QWidget *>())
        child->update();
}

bool RunProgramAndWait(const QString &program, const QStringList &arguments, int showCmd,
                       bool wait)
{
    (void)showCmd; // the desktop places the program's windows
    if (program.isEmpty())
        return false;
    if (!wait)
        return QProcess::startDetached(program, arguments);
    QProcess proc;
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    proc.start(program, arguments, QIODevice::ReadWrite);
    if (!proc.waitForStarted(-1))
        return false;
    proc.closeWriteChannel();
    while (proc.state() != QProcess::NotRunning) {
        if (proc.waitForFinished(50))
            break;
        QCoreApplication::processEvents();
    }
    return true;
}

int ShellOpenQuoted(QWidget *owner, const QString &path, int showCmd)
{
    (void)owner;
    (void)showCmd;
    return ShellOpenDocument(path) ? 42 : 0;
}

bool CreateShellLink(const QString &target, const QString &linkFile, const QStringList &arguments,
                     const QString &description)
{
    if (target.isEmpty() || linkFile.isEmpty())
        return false;
    TDesktopEntry e;
    e.Name = description.isEmpty() ? QFileInfo(linkFile).completeBaseName() : description;
    e.Comment = description;
    e.Exec = QStringList{target} + arguments;
    e.Path = QFileInfo(target).absolutePath();
    WriteDesktopEntry(linkFile, e);
    return QFileInfo::exists(linkFile);
}

bool ClipboardHasImage()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *m = cb ? cb->mimeData() : nullptr;
    if (!m)
        return false;
    if (m->hasImage())
        return true;
    for (const QString &f : m->formats())
        if (f.startsWith(QStringLiteral("image/")))
            return true;
    return false;
}

void SwapListViewItems(QTreeWidget *list, int index1, int index2)
{
    if (!list || index1 == index2)
        return;
    const int count = list->topLevelItemCount();
    if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count)
        return;
    const int lo = std::min(index1, index2), hi = std::max(index1, index2);
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    QTreeWidgetItem *high = list->takeTopLevelItem(hi);
    QTreeWidgetItem *low = list->takeTopLevelItem(lo);
    list->insertTopLevelItem(lo, high);
    list->insertTopLevelItem(hi, low);
    list->setUpdatesEnabled(updates);
}

// ---- Text helpers ----------------------------------------------------------------

QString FormatPlaceholders(const QString &templ, const QString &text1, const QString &text2,
                           const QString &text3)
{
    // One pass, so a placeholder inside a substituted text stays as it is.
    QString out;
    out.reserve(templ.size());
    qsizetype i = 0;
    while (i < templ.size()) {
        if (templ[i] == u'%' && i + 2 < templ.size() && templ[i + 2] == u'%') {
            const QChar d = templ[i + 1];
            const QString *value = nullptr;
            if (d == u'1')
                value = &text1;
            else if (d == u'2' && !text2.isEmpty())
                value = &text2;
            else if (d == u'3' && !text3.isEmpty())
                value = &text3;
            if (value) {
                out += *value;
                i += 3;
                continue;
            }
        }
        out += templ[i++];
    }
    return out;
}

namespace {

// Integer text as the program's number conversions accept it: leading blanks, a sign,
// decimal digits or '$' / "0x" hexadecimal, nothing after; 32-bit.
bool ParseIntText(const QString &text, int &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool neg = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        neg = text[i++] == u'-';
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    uint64_t acc = 0;
    for (; i < n; ++i) {
        const int d = text[i].unicode() < 128 ? QChar(text[i]).digitValue() : -1;
        int digit = -1;
        if (d >= 0 && d <= 9)
            digit = d;
        else if (base == 16) {
            const char16_t c = text[i].unicode() | 0x20;
            if (c >= u'a' && c <= u'f')
                digit = 10 + (c - u'a');
        }
        if (digit < 0)
            return false;
        acc = acc * uint64_t(base) + uint64_t(digit);
        if (acc > 0xFFFFFFFFull)
            return false;
    }
    if (base == 10) {
        if (neg ? acc > uint64_t(INT_MAX) + 1 : acc > uint64_t(INT_MAX))
            return false;
        value = neg ? int(-int64_t(acc)) : int(acc);
    } else {
        const auto u = uint32_t(acc);
        value = neg ? int(-int64_t(int32_t(u))) : int32_t(u);
    }
    return true;
}

int IntOr(const QString &text, int fallback)
{
    int v = 0;
    return ParseIntText(text, v) ? v : fallback;
}

// The shortest general notation of a double: at most 15 significant digits, no
// trailing zeros, an exponent written as E followed by its value ("1E20", "1E-5").
QString GeneralText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (v == 0)
        return QStringLiteral("0");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    if (e == std::string::npos)
        return QString::fromStdString(s);
    std::string mant = s.substr(0, e);
    int exp = std::stoi(s.substr(e + 1));
    return QString::fromStdString(mant) + u'E' + QString::number(exp);
}

} // namespace

bool IsIntegerText(const QString &text)
{
    int v = 0;
    return ParseIntText(text, v);
}

int StrToIntDefault(const QString &text, int fallback)
{
    return IntOr(text, fallback);
}

QString ColorToHexRGB(const QColor &color)
{
    return QString::asprintf("%02X%02X%02X", color.red(), color.green(), color.blue());
}

QString ColorToHexRGB(TColor color)
{
    return ColorToHexRGB(ColorFromTColor(color));
}

QColor ColorFromTColor(TColor color)
{
    const auto u = uint32_t(color);
    if ((u & 0xFF000000u) == 0)
        return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
    if ((u & 0xFF000000u) != 0x80000000u)
        return QColor(0, 0, 0);
    // The system colours by their index, as the desktop's palette paints them.
    struct Role {
        QPalette::ColorGroup Group;
        QPalette::ColorRole Role;
    };
    static const Role roles[] = {
        {QPalette::Active, QPalette::Button},          // 0 scroll bar
        {QPalette::Active, QPalette::Dark},            // 1 desktop
        {QPalette::Active, QPalette::Highlight},       // 2 active caption
        {QPalette::Active, QPalette::Mid},             // 3 inactive caption
        {QPalette::Active, QPalette::Window},          // 4 menu
        {QPalette::Active, QPalette::Base},            // 5 window
        {QPalette::Active, QPalette::Shadow},          // 6 window frame
        {QPalette::Active, QPalette::WindowText},      // 7 menu text
        {QPalette::Active, QPalette::Text},            // 8 window text
        {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
        {QPalette::Active, QPalette::Window},          // 10 active border
        {QPalette::Active, QPalette::Window},          // 11 inactive border
        {QPalette::Active, QPalette::Dark},            // 12 application workspace
        {QPalette::Active, QPalette::Highlight},       // 13 highlight
        {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
        {QPalette::Active, QPalette::Button},          // 15 button face
        {QPalette::Active, QPalette::Dark},            // 16 button shadow
        {QPalette::Disabled, QPalette::Text},          // 17 grey text
        {QPalette::Active, QPalette::ButtonText},      // 18 button text
        {QPalette::Active, QPalette::WindowText},      // 19 inactive caption text
        {QPalette::Active, QPalette::Light},           // 20 button highlight
        {QPalette::Active, QPalette::Shadow},          // 21 3-D dark shadow
        {QPalette::Active, QPalette::Midlight},        // 22 3-D light
        {QPalette::Active, QPalette::ToolTipText},     // 23 info text
        {QPalette::Active, QPalette::ToolTipBase},     // 24 info background
        {QPalette::Active, QPalette::Button},          // 25 (unused)
        {QPalette::Active, QPalette::Link},            // 26 hot light
        {QPalette::Active, QPalette::Highlight},       // 27 gradient active caption
        {QPalette::Active, QPalette::Mid},             // 28 gradient inactive caption
        {QPalette::Active, QPalette::Highlight},       // 29 menu highlight
        {QPalette::Active, QPalette::Window},          // 30 menu bar
    };
    const uint32_t index = u & 0xFFu;
    if (index >= std::size(roles))
        return QColor(0, 0, 0);
    const QPalette pal = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                             ? QGuiApplication::palette()
                             : QPalette();
    QColor c = pal.color(roles[index].Group, roles[index].Role);
    c.setAlpha(255);
    return c;
}

TRGB RGBFromTColor(TColor color)
{
    const QColor c = ColorFromTColor(color);
    return PxRGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

QString RoundFloatText(int precision, int digits, double value)
{
    if (!std::isfinite(value))
        return GeneralText(value);
    precision = std::clamp(precision, 1, 15);
    digits = std::clamp(digits, 0, 18);
    char buf[400];
    // Fixed notation keeps `precision` significant digits and `digits` decimals.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    double v = value;
    std::from_chars(buf, r.ptr, v);
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    if (r.ec == std::errc())
        std::from_chars(buf, r.ptr, v);
    return GeneralText(v);
}

QString ShadowParamsToStr(const TShadowParams &p)
{
    return QStringLiteral("%1,%2,%3,%4").arg(p.HorzDepth).arg(p.VertDepth).arg(p.Blur).arg(p.Intensity);
}

TShadowParams StrToShadowParams(const QString &text)
{
    TShadowParams p; // 3, 3, 4, 80
    QString s = text;
    qsizetype c = s.indexOf(u',');
    if (c < 0)
        return p;
    p.HorzDepth = IntOr(s.left(c), 3);
    s = s.mid(c + 1, 100);
    c = s.indexOf(u',');
    if (c < 0)
        return p;
    p.VertDepth = IntOr(s.left(c), 3);
    s = s.mid(c + 1, 100);
    c = s.indexOf(u',');
    if (c < 0)
        return p;
    p.Blur = IntOr(s.left(c), 3);
    p.Intensity = IntOr(s.mid(c + 1), 3);
    return p;
}

// ---- Bitmaps and fonts -----------------------------------------------------------

uint8_t AlphaBlendChannel(int p, int c, int alpha)
{
    const int t = (p - c) * alpha;
    return uint8_t(c + (t >= 0 ? (t + 127) / 255 : -((-t + 127) / 255)));
}

void FlattenAlphaChannel(TPxBitmap &image, TRGB background)
{
    if (!image.HasAlphaChannel())
        return;
    const TPxMask *mask = image.AlphaChannelPtr();
    if (image.PixelFormat() == px24bit && mask->Width == image.Width() &&
        mask->Height == image.Height()) {
        for (int y = 0; y < image.Height(); ++y) {
            TRGB *row = image.Row24(y);
            const uint8_t *ar = mask->Row(y);
            for (int x = 0; x < image.Width(); ++x) {
                const int a = ar[x];
                if (a == 255)
                    continue;
                TRGB &px = row[x];
                px.r = AlphaBlendChannel(px.r, background.r, a);
                px.g = AlphaBlendChannel(px.g, background.g, a);
                px.b = AlphaBlendChannel(px.b, background.b, a);
            }
        }
    }
    image.RemoveAlphaChannel();
}

void FlattenAlphaChannel(TPxBitmap &image, TColor background)
{
    FlattenAlphaChannel(image, RGBFromTColor(background));
}

void MakeCornerColorTransparent(TPxBitmap &image)
{
    if (image.Empty() || image.HasAlphaChannel())
        return;
    const TRGB key = image.GetPixel(image.Width() - 1, image.Height() - 1);
    SetTransparentColors(image, key, key, 0);
}

void SetFontAntialiased(QFont &font)
{
    font.setStyleStrategy(QFont::StyleStrategy((font.styleStrategy() & ~QFont::NoAntialias) |
                                               QFont::PreferAntialias));
}
