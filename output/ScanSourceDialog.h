#pragma once
// The scan options asked before each scan, built from what the device offers:
// resolution, colour, grey or black-and-white, paper source and scan area. The values
// chosen are kept per device while the program runs.

#include "platform/scan/SaneSession.h"
#include "platform/scan/Scanner.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;

// The values last chosen for the device, else those it starts with.
scan::TOptionValues ScanSourceValues(const std::string &device, const std::vector<scan::TScanOption> &options);
void KeepScanSourceValues(const std::string &device, const scan::TOptionValues &values);
// A paper source that feeds a stack ("ADF", "Automatic Document Feeder", "Duplex" ...).
bool ScanSourceIsFeeder(const std::string &source);
// A resolution the device can give: at least 1 dpi, in its list, or within its range on
// its steps.
bool ScanResolutionValid(const scan::TScanOption &resolution, double dpi);
// The resolutions offered: the device's list, or common values within its range, and its
// current value; only valid ones.
std::vector<int> ScanResolutionChoices(const scan::TScanOption &resolution);
// The index of `current` among the choices; for a value not offered, the choice nearest
// 300 dpi; -1 without choices.
int ScanResolutionPick(const std::vector<int> &choices, const std::string &current);

class TScanSourceDialog : public QDialog {
    Q_OBJECT
public:
    TScanSourceDialog(const QString &device, const std::vector<scan::TScanOption> &options,
                      const scan::TOptionValues &values, QWidget *parent = nullptr);
    scan::TOptionValues Values() const;

    QComboBox *ResolutionList = nullptr;
    QComboBox *ColorList = nullptr;   // "彩色", "灰度", "黑白" as the device allows
    QComboBox *SourceList = nullptr;
    QDoubleSpinBox *AreaLeft = nullptr, *AreaTop = nullptr, *AreaWidth = nullptr, *AreaHeight = nullptr;

private:
    std::vector<scan::TScanOption> Options_;
    std::vector<std::pair<std::string, std::string>> ColorModes_; // mode, depth per entry
};
