// Measure settings, unit sizes and the measure hint's text of the vector layer.
#include <cmath>

#include "drawboard/vector/VectLayer.h"
#include "drawboard/vector/VectMeasure.h"

void TVectLayer::UnitSizes(double &ux, double &uy, int unit) const
{
    MeasureUnitSizes(unit, View_->DpiX(), View_->DpiY(), MeasureScale_, ux, uy);
}

void TVectLayer::RecomputeUnits()
{
    UnitSizes(UX_, UY_, MUnit_);
}

void TVectLayer::SetMUnit(int unit)
{
    if (unit < 0 || unit > kPxLastUnit)
        return;
    MUnit_ = TPxUnits(unit);
    Template_.RulerUnit = uint8_t(unit);
    RecomputeUnits();
}

void TVectLayer::SetFloatDigits(int v) { FloatDigits_ = std::clamp(v, 0, 18); }
void TVectLayer::SetFloatPrecision(int v) { FloatPrecision_ = std::clamp(v, 1, 18); }

void TVectLayer::SetMeasureScale(double scale)
{
    if (!std::isfinite(scale))
        return;
    MeasureScale_ = scale;
    RecomputeUnits();
    Repaint();
}

void TVectLayer::ResolutionChanged()
{
    RecomputeUnits();
    Repaint();
}

std::string TVectLayer::FormatMeasure(double value) const
{
    return FormatFixed(value, FloatPrecision_, FloatDigits_);
}

double TVectLayer::SelectionArea() const
{
    return PolygonArea(View_->PolygonSelection(), UX_, UY_);
}

double TVectLayer::SelectionLength(int mouseX, int mouseY) const
{
    const std::vector<TPxVPoint> pts = View_->PolygonSelection();
    const bool done = View_->PolygonSelectionFinished();
    const TPxVPoint mouse{mouseX, mouseY};
    return PolylineLength(pts, UX_, UY_, done, done ? nullptr : &mouse);
}

std::string TVectLayer::MeasureHintText(unsigned tool, int x, int y, int px, int py, double &value)
{
    const std::string unit = MeasureUnitName(MUnit_);
    const double f = 1.0 / View_->ZoomFactor();
    std::string suffix = " " + unit;
    if (tool & kMeasureArea) {
        value = SelectionArea();
        suffix += kSquaredSign;
    } else if (tool & kMeasurePolyLen) {
        value = SelectionLength(View_->XScr2Bmp(x), View_->YScr2Bmp(y));
    } else {
        const double dx = (double(x) - px + 1) * UX_ * f;
        const double dy = (double(y) - py + 1) * UY_ * f;
        value = std::sqrt(dx * dx + dy * dy);
    }
    if (value == 0)
        value = LastMeasure_;
    LastMeasure_ = value;
    std::string text = FormatMeasure(value) + suffix;
    if (OnMeasureHint)
        OnMeasureHint(text, value);
    return text;
}
