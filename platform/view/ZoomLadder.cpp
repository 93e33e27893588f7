#include "platform/view/ZoomLadder.h"

std::array<double, 23> WorkingZoomLadder(double fit)
{
    std::array<double, 23> ladder = kZoomLadder;
    if (!(fit > ladder.front() && fit < ladder.back()))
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

double NextZoomIn(double fit, double current)
{
    for (double z : WorkingZoomLadder(fit))
        if (z > current)
            return z;
    return current;
}

double NextZoomOut(double fit, double current)
{
    const auto ladder = WorkingZoomLadder(fit);
    for (auto it = ladder.rbegin(); it != ladder.rend(); ++it)
        if (*it < current)
            return *it;
    return current;
}
