#pragma once
// Window, monitor, focus, message-box and shell routines every window calls, plus a
// few text and image helpers. None shows an error; failures give the neutral result.
// Rectangles here are inclusive of their right and bottom edge only where a routine
// says so (IsPointInRect); QRect is used as Qt gives it otherwise.

#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QColor;
class QWidget;
class TPxBitmap;

// ---- Monitors, points and windows ------------------------------------------------
// Right and bottom edges count as inside.
bool IsPointInRect(int x, int y, const QRect &rect);
void RefreshMonitorList();
// The first monitor (the program's order: primary first) holding the point; 0 with one
// monitor, when none holds it, or on failure.
int MonitorIndexOfPoint(int x, int y);
// Same, over a given list of monitor bounds (testable without screens).
int MonitorIndexOfPointIn(const QList<QRect> &monitors, int x, int y);
QRect MonitorRectOfPoint(int x, int y);
QList<QRect> MonitorRects();
QPoint GetMonitorCornerPoint();
void SafeSetFocus(QWidget *control);
// For another program's window (an X window id).
bool IsWindowMaximized(uint32_t window);
// The window's class name (at most 255 characters) when it is visible, else empty.
QString GetVisibleWindowClassName(uint32_t window);
// The form's controls draw no focus rectangles.
void HideFocusRects(QWidget *form);
bool SendMouseClick();
void ClickToActivate(QWidget *form, bool useMonitorCorner);
void BringApplicationToFront();
void PumpMessages(int count);
void PokeMessageQueue();
void RaiseThreadPriority();
void RestoreThreadPriority();
QPoint GetCursorPointOrZero();
void SetBusyCursor();
void SetDefaultCursor();
int GetWheelScrollLines();
void SetWheelScrollLines(int lines);

// Corrections of a captured window's outline for the frames of particular Windows
// versions. This system reports a version without those frames (and a frame metric of
// 0), so both leave the rectangle as it is.
struct TEdgeRect;
bool AdjustWin8WindowRect(uint32_t window, TEdgeRect &rect);
bool IsRoundCornerWindow(uint32_t window, TEdgeRect &rect);

// The taskbar's (panel dock's) rectangle; all four sides -1 when there is none.
QRect GetTaskbarRect();
// Inclusive-exclusive rectangles (left, top, right, bottom) as the taskbar rule needs.
struct TEdgeRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TEdgeRect &, const TEdgeRect &) = default;
};
// The rectangle less the taskbar strip when the taskbar lies along one whole edge.
TEdgeRect ExcludeTaskbarFromRect(const TEdgeRect &r, const TEdgeRect &taskbar);
TEdgeRect ExcludeTaskbarFromRect(const TEdgeRect &r);

// ---- Message boxes ---------------------------------------------------------------
// A message box centred on the right monitor, with the panel's busy flag set while it
// is up. Returns the button pressed (0 on failure).
int ShowMessageBox(const QString &message, QMessageBox::Icon type,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok, int helpContext = 0);
// A message box with an optional check box (empty text: none); `checked` in and out.
int MessageDlgWithCheck(const QString &message, const QString &checkText, bool &checked,
                        QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                        const QString &caption, bool ownTaskbarButton, bool mainFormMonitor);
QString FileMissingText(const QString &fileName);

// ---- Shell and folders -----------------------------------------------------------
bool ShellOpen(QWidget *owner, const QString &path);
// The same, and `noHandler` runs later when the desktop turns out to have no program for
// the path (false at once, `noHandler` not run, when nothing could be started).
bool ShellOpen(QWidget *owner, const QString &path, std::function<void()> noHandler);
bool ShellOpenFromPanel(const QString &path);
bool OpenFolderAndSelectFile(const QString &path);
// The same, and `noHandler` runs later when no file manager could show the folder.
bool OpenFolderAndSelectFile(const QString &path, std::function<void()> noHandler);
QString GetMyDocumentsFolder();
QString GetDefaultDialogFolder();
QString StartupShortcutPath(int which);
bool HasStartupShortcut();
bool CreateStartupShortcut();
void SetStartWithWindows(bool on);

// ---- Text helpers ----------------------------------------------------------------
QString NormalizeFTPPath(const QString &text);
QString StripURLScheme(const QString &text);
QString GetDrawingTag(const QString &undoCaption);
QString StripNulChars(const QString &text);
QString RepeatString(const QString &text, int count);
double StrToFloatDefault(const QString &text, double def);
QString FloatToNumberText(double value, int decimals);

// ---- Image and view helpers ------------------------------------------------------
QColor ContrastColor(const QColor &color);
QSize FitSizeInBox(int w, int h, int boxW, int boxH);
// Zoom percentages, ascending.
inline constexpr double ZoomLadder[23] = {2, 5, 10, 15, 20, 30, 40, 50, 60, 80, 100, 200,
                                          300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000, 5000};
double ZoomInStep(double current, double fit);
double ZoomOutStep(double current, double fit);
// 100 when the image fits the client area less 4 px, else the fitting percentage.
double FitZoomPercent(int imageW, int imageH, int clientW, int clientH);
// The undo step (0 = second newest) whose caption holds "*" + tag; -1 when none.
int FindDrawingUndoIndex(const QStringList &captionsNewestFirst, const QString &tag);
void FloodFillAt(TPxBitmap &bitmap, int x, int y, const QColor &color);
void CopyPxBitmap(const TPxBitmap &source, TPxBitmap &target);
