#pragma once
// The zoom steps of the image views: a fixed ladder in percent, with the rung nearest to
// the fit zoom replaced by the fit zoom itself, so that stepping passes through "fit".

#include <array>
#include <cstddef>

inline constexpr std::array<double, 23> kZoomLadder = {
    2, 5, 10, 15, 20, 30, 40, 50, 60, 80, 100, 200,
    300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000, 5000};

// The ladder with the rung nearest to `fit` (ties to the higher rung) replaced by `fit`;
// unchanged when fit is 2 or less or 5000 or more.
std::array<double, 23> WorkingZoomLadder(double fit);
// First working rung above `current`, or `current` when none is.
double NextZoomIn(double fit, double current);
// First working rung below `current`, or `current` when none is.
double NextZoomOut(double fit, double current);
