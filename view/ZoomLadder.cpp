#include "view/ZoomLadder.h"

#include <algorithm>

std::vector<double> WorkingZoomLadder(std::span<const double> rungs, double fit)
{
    std::vector<double> ladder(rungs.begin(), rungs.end());
    if (ladder.empty() || !(fit > ladder.front() && fit < ladder.back()))
        return ladder;
    for (std::size_t i = 0; i + 1 < ladder.size(); ++i) {
        if (ladder[i] <= fit && fit <= ladder[i + 1]) {
            const std::size_t k = (ladder[i + 1] - fit <= fit - ladder[i]) ? i + 1 : i;
            ladder[k] = fit;
            break;
        }
    }
    return ladder;
}

double NextZoomIn(std::span<const double> rungs, double fit, double current)
{
    for (double z : WorkingZoomLadder(rungs, fit))
        if (z > current)
            return z;
    return current;
}

double NextZoomOut(std::span<const double> rungs, double fit, double current)
{
    const auto ladder = WorkingZoomLadder(rungs, fit);
    for (auto it = ladder.rbegin(); it != ladder.rend(); ++it)
        if (*it < current)
            return *it;
    return current;
}

std::array<double, 23> WorkingZoomLadder(double fit)
{
    const std::vector<double> v = WorkingZoomLadder(kZoomLadder, fit);
    std::array<double, 23> out{};
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

double NextZoomIn(double fit, double current)
{
    return NextZoomIn(kZoomLadder, fit, current);
}

double NextZoomOut(double fit, double current)
{
    return NextZoomOut(kZoomLadder, fit, current);
}
