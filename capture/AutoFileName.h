#pragma once
// Automatic file names from the settings' template: date and time fields, user and
// computer names, and a running serial number that can restart every day.

#include <QDateTime>
#include <QString>

class TProgramSettings;

// The serial-number state kept in the settings.
struct TAutoSerialState {
    int AutoSerial = 1;
    QString AutoDaTeOfSerial; // "yyyymmdd" of the day the last number was handed out
    bool AutoResetOnNewDay = false;
};

// The number to use now, advancing the stored one. It restarts at 1 on a new day only
// when the template holds "$D" and the daily reset is on.
int NextAutoSerial(TAutoSerialState &state, const QString &filenameTemplate, const QDate &today);

// The expanded template (without folder and extension). `user` and `computer` are
// inserted as they are: a "#" inside them is never taken for the serial-number run.
QString ExpandAutoFileName(const QString &filenameTemplate, const QDateTime &moment,
                           const QString &user, const QString &computer,
                           TAutoSerialState &serial);

// The same on the program's settings, now, with this user and computer; the serial
// state is read from and written back to the settings. Empty when expansion fails.
QString MakeAutoFileName(TProgramSettings &settings);
