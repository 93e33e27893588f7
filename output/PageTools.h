#pragma once
// Pieces the print dialog, the PDF page composer and the PDF page setup share: the quiet
// page-break search, the tallest monitor, the reading of typed lengths, and the mock
// header and footer text of the previews.

#include <QFont>
#include <QString>

#include <functional>

class QPainter;
class TPxBitmap;

// A row near `cut` where the picture is quiet: the cut itself, or the middle row of the
// quietest of the 15 groups of three rows from the cut upwards (3i + 1 rows higher),
// equal scores keeping the nearer group. Only 24-bit bitmaps are searched; any other
// format keeps the cut. The search never reads above row 0 nor returns a row above
// `floor` (the first row of the page the cut ends).
int FindQuietPageBreak(const TPxBitmap &bmp, int cut, int floor = 0);

// The height of the tallest monitor in device pixels; 0 when the monitors cannot be
// listed. Tests and benchmarks replace the answer through the hook.
int TallestMonitorHeight();
extern std::function<int()> TallestMonitorHeightHook;
// Pixels (width x height) of the monitor that shows `x, y` (the first monitor when none
// does); 0 without monitors. Replaceable like the height.
long long MonitorPixelsAt(int x, int y);
extern std::function<long long(int, int)> MonitorPixelsHook;

// A typed length or factor: read with '.', then with the first ',' turned into '.' (or,
// with no ',', the first '.' into ','), else `def`. Never the process locale.
double ReadPageNumber(const QString &text, double def);
// Two decimals with '.'.
QString PageNumberText(double value);

// The page step a key asks for in the paged previews: Home 0 (first), Page Up 1
// (previous), Page Down 2 (next), End 3 (last); -1 for any other key.
int PageStepOfKey(int key);

// Font smoothing of the text drawn with `font` from now on.
void SetFontSmoothing(QFont &font, bool on);

// The mock text of the previews: every character of `text` but blanks becomes "K" ("B"
// when bold).
QString MockText(const QString &text, bool bold);
// "Tahoma" at size 3 for 96 pixels per inch (a 4-pixel font), regular, no smoothing; a
// family that is missing falls back to the default sans serif.
QFont MockFont();
// Draws `text` with its top-left corner at (x, y) in `font` (black); placement relies on
// the measured size only.
void DrawTextAt(QPainter &p, const QFont &font, int x, int y, const QString &text);

// The moment's date and time as the footers show it: the locale's short date, a blank and
// the time with seconds ("c"); or one of them alone.
QString StampText(const class QDateTime &stamp, bool date, bool time);
