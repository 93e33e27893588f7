#pragma once
// The zoom steps of the image views: a fixed ladder in percent, with the rung nearest to
// the fit zoom replaced by the fit zoom itself, so that stepping passes through "fit".

#include <array>
#include <cstddef>
#include <span>
#include <vector>

inline constexpr std::array<double, 23> kZoomLadder = {
    2, 5, 10, 15, 20, 30, 40, 50, 60, 80, 100, 200,
    300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000, 5000};

// The save-options dialog's finer ladder (125, 150 and 175 between 100 and 200).
inline constexpr std::array<double, 22> kPreviewZoomLadder = {
    2, 5, 10, 15, 20, 30, 40, 50, 60, 80, 100, 125,
    150, 175, 200, 300, 500, 700, 1000, 2000, 3000, 5000};

// `ladder` (ascending) with the rung nearest to `fit` (ties to the higher rung) replaced by
// `fit`; unchanged when fit is not strictly between the first and last rungs.
std::vector<double> WorkingZoomLadder(std::span<const double> ladder, double fit);
// First working rung above `current`, or `current` when none is.
double NextZoomIn(std::span<const double> ladder, double fit, double current);
// First working rung below `current`, or `current` when none is.
double NextZoomOut(std::span<const double> ladder, double fit, double current);

// The same over the views' ladder.
std::array<double, 23> WorkingZoomLadder(double fit);
double NextZoomIn(double fit, double current);
double NextZoomOut(double fit, double current);
