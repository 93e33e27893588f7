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
// The resolutions offered: the device's list, or common values within its range.
std::vector<int> ScanResolutionChoices(const scan::TScanOption &resolution);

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
