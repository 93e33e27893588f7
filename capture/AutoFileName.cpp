#include "capture/AutoFileName.h"

#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"

#include <QLocale>

#include <exception>
#include <vector>

namespace {

// A piece of the name: literal template text, where a "#" run may start, or inserted
// text (fields, names), where it may not.
struct Piece {
    QString Text;
    bool FromTemplate;
};

void ReplaceInPieces(std::vector<Piece> &pieces, const QString &key, const QString &value)
{
    std::vector<Piece> out;
    for (const Piece &p : pieces) {
        if (!p.FromTemplate) {
            out.push_back(p);
            continue;
        }
        int from = 0;
        for (;;) {
            int at = p.Text.indexOf(key, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            if (at > from)
                out.push_back({p.Text.mid(from, at - from), true});
            out.push_back({value, false});
            from = at + int(key.size());
        }
        if (from < p.Text.size())
            out.push_back({p.Text.mid(from), true});
    }
    pieces.swap(out);
}

} // namespace

int NextAutoSerial(TAutoSerialState &state, const QString &filenameTemplate, const QDate &today)
{
    const QString day = QLocale::c().toString(today, QStringLiteral("yyyyMMdd"));
    if (filenameTemplate.toUpper().contains(QLatin1String("$D")) && state.AutoResetOnNewDay
        && day != state.AutoDaTeOfSerial)
        state.AutoSerial = 1;
    const int serial = state.AutoSerial;
    state.AutoSerial = serial + 1;
    state.AutoDaTeOfSerial = day;
    return serial;
}

QString ExpandAutoFileName(const QString &filenameTemplate, const QDateTime &moment,
                           const QString &user, const QString &computer,
                           TAutoSerialState &serial)
{
    const QString stamp = QLocale::c().toString(moment, QStringLiteral("yyyyMMddHHmmss"));
    std::vector<Piece> pieces{{filenameTemplate, true}};
    ReplaceInPieces(pieces, QStringLiteral("$Y"), stamp.mid(0, 4));
    ReplaceInPieces(pieces, QStringLiteral("$M"), stamp.mid(4, 2));
    ReplaceInPieces(pieces, QStringLiteral("$D"), stamp.mid(6, 2));
    ReplaceInPieces(pieces, QStringLiteral("$H"), stamp.mid(8, 2));
    ReplaceInPieces(pieces, QStringLiteral("$N"), stamp.mid(10, 2));
    ReplaceInPieces(pieces, QStringLiteral("$S"), stamp.mid(12, 2));
    ReplaceInPieces(pieces, QStringLiteral("%USERNAME%"), user);
    ReplaceInPieces(pieces, QStringLiteral("%COMPUTERNAME%"), computer);

    // The first run of "#" written in the template itself becomes the serial number.
    QString before, after;
    int runLength = 0;
    bool found = false;
    for (const Piece &p : pieces) {
        if (found) {
            after += p.Text;
            continue;
        }
        const int at = p.FromTemplate ? int(p.Text.indexOf(QLatin1Char('#'))) : -1;
        if (at < 0) {
            before += p.Text;
            continue;
        }
        found = true;
        before += p.Text.left(at);
        int end = at;
        while (end < p.Text.size() && p.Text[end] == QLatin1Char('#'))
            ++end;
        runLength = end - at;
        after = p.Text.mid(end);
    }
    QString name = before;
    if (found) {
        // A run split across pieces cannot happen: inserted text stops it.
        const int number = NextAutoSerial(serial, filenameTemplate, moment.date());
        name += IntToStrZeroPad(number, runLength) + after.left(100);
    }
    return CleanFileName(name);
}

QString MakeAutoFileName(TProgramSettings &settings)
{
    try {
        TAutoSerialState serial{settings.AutoSerial, settings.AutoDaTeOfSerial,
                                settings.AutoResetOnNewDay};
        const QString name = ExpandAutoFileName(settings.FilenameTemplate,
                                                QDateTime::currentDateTime(),
                                                GetUserNameText(), GetComputerNameText(), serial);
        settings.AutoSerial = serial.AutoSerial;
        settings.AutoDaTeOfSerial = serial.AutoDaTeOfSerial;
        return name;
    } catch (const std::exception &) {
        return QString();
    }
}
