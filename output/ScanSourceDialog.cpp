#include "output/ScanSourceDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

std::map<std::string, scan::TOptionValues> &Kept()
{
    static std::map<std::string, scan::TOptionValues> kept;
    return kept;
}

const scan::TScanOption *Find(const std::vector<scan::TScanOption> &opts, const char *name)
{
    for (const auto &o : opts)
        if (o.Name == name && o.Active && o.Settable)
            return &o;
    return nullptr;
}

std::string ValueOf(const scan::TOptionValues &values, const std::string &name, const std::string &fallback)
{
    for (const auto &[n, v] : values)
        if (n == name)
            return v;
    return fallback;
}

bool Has(const std::vector<std::string> &list, const std::string &s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Number(double v)
{
    return QString::number(v, 'g', 10).toStdString(); // QString::number is locale-free
}

} // namespace

bool ScanSourceIsFeeder(const std::string &source)
{
    const std::string s = Lower(source);
    return s.find("adf") != std::string::npos || s.find("feeder") != std::string::npos ||
           s.find("duplex") != std::string::npos;
}

bool ScanResolutionValid(const scan::TScanOption &r, double dpi)
{
    if (!(dpi >= 1))
        return false;
    if (!r.Words.empty())
        return std::any_of(r.Words.begin(), r.Words.end(), [dpi](double w) { return std::lround(w) == std::lround(dpi); });
    if (r.HasRange) {
        if (dpi < r.Min - 0.5 || dpi > r.Max + 0.5)
            return false;
        if (r.Quant > 0) {
            const double steps = (dpi - r.Min) / r.Quant;
            return std::abs(steps - std::round(steps)) * r.Quant < 0.5;
        }
    }
    return true;
}

std::vector<int> ScanResolutionChoices(const scan::TScanOption &r)
{
    std::vector<int> out;
    if (!r.Words.empty()) {
        for (double w : r.Words)
            out.push_back(int(std::lround(w)));
    } else if (r.HasRange) {
        for (int v : {75, 100, 150, 200, 300, 400, 600, 1200, 2400})
            out.push_back(v);
    }
    // The device's own value is offered too, when it is one the device can give.
    if (!r.Value.empty()) {
        const double cur = QString::fromStdString(r.Value).toDouble();
        if (cur >= 1)
            out.push_back(int(std::lround(cur)));
    }
    std::erase_if(out, [&r](int v) { return !ScanResolutionValid(r, v); });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int ScanResolutionPick(const std::vector<int> &choices, const std::string &current)
{
    if (choices.empty())
        return -1;
    const long cur = std::lround(QString::fromStdString(current).toDouble());
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == cur)
            return int(i);
    // A value the device cannot give (or none): the choice nearest 300 dpi.
    size_t best = 0;
    for (size_t i = 1; i < choices.size(); ++i)
        if (std::abs(choices[i] - 300) < std::abs(choices[best] - 300))
            best = i;
    return int(best);
}

scan::TOptionValues ScanSourceValues(const std::string &device, const std::vector<scan::TScanOption> &options)
{
    if (auto it = Kept().find(device); it != Kept().end())
        return it->second;
    scan::TOptionValues v;
    for (const char *name : {"source", "mode", "depth", "resolution", "tl-x", "tl-y", "br-x", "br-y"}) {
        const scan::TScanOption *o = Find(options, name);
        if (!o || o->Value.empty())
            continue;
        if (o->Name == "resolution") {
            // Never a resolution the device cannot give, even when it starts with one.
            const std::vector<int> choices = ScanResolutionChoices(*o);
            const int pick = ScanResolutionPick(choices, o->Value);
            if (pick >= 0)
                v.push_back({name, std::to_string(choices[size_t(pick)])});
            continue;
        }
        v.push_back({name, o->Value});
    }
    return v;
}

void KeepScanSourceValues(const std::string &device, const scan::TOptionValues &values)
{
    Kept()[device] = values;
}

TScanSourceDialog::TScanSourceDialog(const QString &device, const std::vector<scan::TScanOption> &options,
                                     const scan::TOptionValues &values, QWidget *parent)
    : QDialog(parent), Options_(options)
{
    setWindowTitle(device);
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lay->addLayout(form);

    if (const auto *r = Find(options, "resolution")) {
        ResolutionList = new QComboBox(this);
        const std::vector<int> choices = ScanResolutionChoices(*r);
        for (int dpi : choices)
            ResolutionList->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
        ResolutionList->setCurrentIndex(ScanResolutionPick(choices, ValueOf(values, "resolution", r->Value)));
        form->addRow(QStringLiteral("分辨率："), ResolutionList);
    }
    if (const auto *m = Find(options, "mode")) {
        ColorList = new QComboBox(this);
        const auto *depth = Find(options, "depth");
        const bool depth1 = depth && std::find(depth->Words.begin(), depth->Words.end(), 1.0) != depth->Words.end();
        const bool depth8 = depth && std::find(depth->Words.begin(), depth->Words.end(), 8.0) != depth->Words.end();
        auto add = [this](const QString &text, const std::string &mode, const std::string &d) {
            ColorList->addItem(text);
            ColorModes_.push_back({mode, d});
        };
        const std::string eight = depth8 ? "8" : "";
        if (Has(m->Strings, "Color"))
            add(QStringLiteral("彩色"), "Color", eight);
        if (Has(m->Strings, "Gray"))
            add(QStringLiteral("灰度"), "Gray", eight);
        if (Has(m->Strings, "Lineart"))
            add(QStringLiteral("黑白"), "Lineart", "");
        else if (Has(m->Strings, "Gray") && depth1)
            add(QStringLiteral("黑白"), "Gray", "1");
        const std::string mode = ValueOf(values, "mode", m->Value);
        const std::string d = ValueOf(values, "depth", depth ? depth->Value : "");
        for (size_t i = 0; i < ColorModes_.size(); ++i)
            if (ColorModes_[i].first == mode && (ColorModes_[i].second.empty() || ColorModes_[i].second == d ||
                                                 (d != "1" && ColorModes_[i].second != "1")))
                ColorList->setCurrentIndex(int(i));
        form->addRow(QStringLiteral("颜色："), ColorList);
    }
    if (const auto *s = Find(options, "source"); s && !s->Strings.empty()) {
        SourceList = new QComboBox(this);
        for (const auto &t : s->Strings)
            SourceList->addItem(QString::fromStdString(t));
        SourceList->setCurrentText(QString::fromStdString(ValueOf(values, "source", s->Value)));
        form->addRow(QStringLiteral("来源："), SourceList);
    }
    const auto *tlx = Find(options, "tl-x"), *tly = Find(options, "tl-y"), *brx = Find(options, "br-x"),
               *bry = Find(options, "br-y");
    if (tlx && tly && brx && bry) {
        auto spin = [this](const scan::TScanOption &o, double value) {
            auto *b = new QDoubleSpinBox(this);
            b->setLocale(QLocale::c());
            b->setDecimals(1);
            b->setRange(o.HasRange ? o.Min : 0, o.HasRange ? o.Max : 10000);
            b->setSuffix(o.Unit == 2 ? QStringLiteral(" mm") : QString());
            b->setValue(value);
            return b;
        };
        auto num = [&values](const scan::TScanOption &o) {
            return QString::fromStdString(ValueOf(values, o.Name, o.Value)).toDouble();
        };
        const double l = num(*tlx), t = num(*tly), r = num(*brx), b = num(*bry);
        AreaLeft = spin(*tlx, l);
        AreaTop = spin(*tly, t);
        AreaWidth = spin(*brx, r - l);
        AreaHeight = spin(*bry, b - t);
        form->addRow(QStringLiteral("左："), AreaLeft);
        form->addRow(QStringLiteral("上："), AreaTop);
        form->addRow(QStringLiteral("宽度："), AreaWidth);
        form->addRow(QStringLiteral("高度："), AreaHeight);
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("扫描"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

scan::TOptionValues TScanSourceDialog::Values() const
{
    scan::TOptionValues v;
    // The source and the mode first: they change which other options apply.
    if (SourceList)
        v.push_back({"source", SourceList->currentText().toStdString()});
    if (ColorList && ColorList->currentIndex() >= 0) {
        const auto &[mode, depth] = ColorModes_[size_t(ColorList->currentIndex())];
        v.push_back({"mode", mode});
        if (!depth.empty())
            v.push_back({"depth", depth});
    }
    if (ResolutionList && ResolutionList->currentIndex() >= 0)
        v.push_back({"resolution", std::to_string(ResolutionList->currentData().toInt())});
    if (AreaLeft) {
        v.push_back({"tl-x", Number(AreaLeft->value())});
        v.push_back({"tl-y", Number(AreaTop->value())});
        v.push_back({"br-x", Number(AreaLeft->value() + AreaWidth->value())});
        v.push_back({"br-y", Number(AreaTop->value() + AreaHeight->value())});
    }
    return v;
}
