#include "output/PageTools.h"

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/Monitors.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

std::function<int()> TallestMonitorHeightHook;
std::function<long long(int, int)> MonitorPixelsHook;

namespace {

// Sum of the colour steps between neighbouring pixels of one 24-bit row.
int64_t RowDetail(const TPxBitmap &bmp, int y)
{
    const uint8_t *p = bmp.Scanline(y);
    const int n = bmp.Width() * 3;
    int64_t sum = 0;
    for (int i = 3; i < n; ++i)
        sum += std::abs(int(p[i]) - int(p[i - 3]));
    return sum;
}

} // namespace

int FindQuietPageBreak(const TPxBitmap &bmp, int cut, int floor)
{
    if (bmp.Empty() || bmp.PixelFormat() != px24bit)
        return cut;
    const int c = std::max(0, std::min(cut, bmp.Height() - 1));
    floor = std::max(0, floor);
    // Scores of the rows that lie on the page; a group reaching above it is no candidate.
    auto groupScore = [&](int i) {
        int64_t s = 0;
        for (int r = c - 3 * i; r >= c - 3 * i - 2; --r)
            if (r >= floor)
                s += RowDetail(bmp, r);
        return s;
    };
    int64_t best = groupScore(0);
    int result = cut;
    for (int i = 1; i <= 14; ++i) {
        if (c - 3 * i - 2 < floor)
            break;
        const int64_t s = groupScore(i);
        if (s < best) {
            best = s;
            result = c - 3 * i - 1;
        }
    }
    return result;
}

int TallestMonitorHeight()
{
    if (TallestMonitorHeightHook)
        return TallestMonitorHeightHook();
    int h = 0;
    for (const auto &m : x11::GetMonitors())
        h = std::max(h, m.Bounds.Height());
    return h;
}

long long MonitorPixelsAt(int x, int y)
{
    if (MonitorPixelsHook)
        return MonitorPixelsHook(x, y);
    const auto monitors = x11::GetMonitors();
    if (monitors.empty())
        return 0;
    int i = x11::MonitorIndexAt(monitors, x11::TPoint{x, y});
    const auto &b = monitors[size_t(i < 0 ? 0 : i)].Bounds;
    return (long long)b.Width() * b.Height();
}

double ReadPageNumber(const QString &text, double def)
{
    QLocale c = QLocale::c();
    // "1,500" is a length with a decimal comma here, never fifteen hundred.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const QString t = text.trimmed();
    bool ok = false;
    double v = c.toDouble(t, &ok);
    if (ok)
        return v;
    QString swapped = t;
    const int comma = swapped.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        swapped[comma] = QLatin1Char('.');
    } else {
        const int dot = swapped.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return def;
        swapped[dot] = QLatin1Char(',');
    }
    v = c.toDouble(swapped, &ok);
    return ok ? v : def;
}

QString PageNumberText(double value)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c.toString(value, 'f', 2);
}

void SetFontSmoothing(QFont &font, bool on)
{
    font.setStyleStrategy(on ? QFont::PreferAntialias : QFont::NoAntialias);
}

QString MockText(const QString &text, bool bold)
{
    // Blanks stay blanks, so a header's leading and trailing spaces keep their place.
    QString out = text;
    for (QChar &c : out)
        if (!c.isSpace())
            c = bold ? QLatin1Char('B') : QLatin1Char('K');
    return out;
}

QFont MockFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(4); // size 3 at 96 pixels per inch
    f.setWeight(QFont::Normal);
    SetFontSmoothing(f, false);
    return f;
}

void DrawTextAt(QPainter &p, const QFont &font, int x, int y, const QString &text)
{
    p.save();
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics fm(font, p.device());
    p.drawText(x, y + fm.ascent(), text);
    p.restore();
}

QString StampText(const QDateTime &stamp, bool date, bool time)
{
    const QLocale loc = QLocale::system();
    // The long time format of Qt names the time zone; the footer shows the seconds only.
    QString tf = loc.timeFormat(QLocale::LongFormat);
    tf.remove(QLatin1Char('t'));
    tf = tf.trimmed();
    const QString d = loc.toString(stamp.date(), QLocale::ShortFormat);
    const QString t = loc.toString(stamp.time(), tf);
    if (date && time)
        return d + QLatin1Char(' ') + t;
    return date ? d : t;
}

int PageStepOfKey(int key)
{
    switch (key) {
    case Qt::Key_Home: return 0;
    case Qt::Key_PageUp: return 1;
    case Qt::Key_PageDown: return 2;
    case Qt::Key_End: return 3;
    default: return -1;
    }
}
