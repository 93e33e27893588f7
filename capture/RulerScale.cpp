#include "capture/RulerScale.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinTicks = 2000;

int RoundEven(double v)
{
    return int(std::nearbyint(v));
}

double PPI(int ppiTenths)
{
    return std::max(1, ppiTenths) / 10.0;
}

} // namespace

std::vector<int> RulerInchTicks(int ppiTenths, int count)
{
    std::vector<int> t;
    for (int i = 1; i <= count; ++i)
        t.push_back(RoundEven(i / 8.0 * PPI(ppiTenths)) - 1);
    return t;
}

std::vector<int> RulerMillimetreTicks(int ppiTenths, int count)
{
    std::vector<int> t;
    for (int i = 1; i <= count; ++i)
        t.push_back(RoundEven(i * 0.1 / 2.54 * PPI(ppiTenths)) - 1);
    return t;
}

int RulerInchTickCount(int ppiTenths, int length)
{
    return std::max(kMinTicks, int(std::ceil(length * 8.0 / PPI(ppiTenths))) + 2);
}

int RulerMillimetreTickCount(int ppiTenths, int length)
{
    return std::max(kMinTicks, int(std::ceil(length * 25.4 / PPI(ppiTenths))) + 2);
}

QString RulerFormatLength(int px, int unit, int ppiTenths, bool suffix)
{
    const QLocale c = QLocale::c();
    QString text;
    switch (unit) {
    case ruCentimetres: text = c.toString(px * 2.54 / PPI(ppiTenths), 'f', 1); break;
    case ruInches: text = c.toString(px / PPI(ppiTenths), 'f', 2); break;
    default: text = QString::number(px); break;
    }
    if (suffix)
        text += unit == ruCentimetres ? QStringLiteral(" cm") : unit == ruInches ? QStringLiteral(" in")
                                                                                  : QStringLiteral(" px");
    return text;
}

int RulerPixelTickLength(int i)
{
    return i % 50 == 0 ? 17 : i % 25 == 0 ? 13 : i % 5 == 0 ? 9 : 6;
}

int RulerHitZone(bool horizontal, int w, int h, int x, int y)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return -1;
    if (horizontal) {
        if (y < 18) return 1;
        if (y > 83) return 2;
        if (x <= 10) return 3;
        if (x > w - 12) return 4;
        return 0;
    }
    if (x < 18) return 5;
    if (x > 83) return 6;
    if (y <= 10) return 7;
    if (y > h - 12) return 8;
    return 0;
}

std::optional<int> RulerCalibration(const QString &answer)
{
    const QString t = answer.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || v < 72 || v > 10000)
        return std::nullopt;
    return RoundEven(v * 10);
}

int RulerPointDistance(int x1, int y1, int x2, int y2)
{
    const long dx = x1 == x2 ? 0 : std::abs(x2 - x1) + 1;
    const long dy = y1 == y2 ? 0 : std::abs(y2 - y1) + 1;
    return RoundEven(std::sqrt(double(dx * dx + dy * dy)));
}
