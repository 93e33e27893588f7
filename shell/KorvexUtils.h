#pragma once
// Free helper routines every part of the program calls: the version code, special
// folders and path templates, file-name cleaning, file tests and waits, window and
// input helpers, text helpers for shadows and placeholders, and a few bitmap helpers.
// None keeps state or shows a message; failures give the neutral result noted.
// Paths use '/' as the separator: the routines named after a backslash add and remove
// the system's separator.

#include "platform/bitmap/PxBitmap.h"
#include "platform/shell/ShellFolders.h"
#include "platform/shell/ShellServices.h"
#include "shell/SettingsTypes.h"

#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

class QFont;
class QTreeWidget;
class QWidget;

// ---- Version and system ----------------------------------------------------------
// 0..3 the 9x family, 4 NT 4, 5 Windows 2000, 6 XP, 7 NT 6.x, -1 unknown. This system
// answers 7 (NT 6.1).
int GetWindowsVersionCode();
bool IsOldWindows();        // codes 0..4
bool IsWindowsXPOrLater();
bool IsWindowsNT6();
bool IsWindows8();          // NT 6.2 exactly
QString GetComputerNameText(); // host name without its domain; empty when unreadable
QString GetUserNameText();     // logon name; empty when unreadable
QString GetSystemFolder();     // the system programs folder, with a trailing separator
QString GetProgramFilesFolder(); // where programs are installed (start of program choosers)

// ---- Folders and paths -----------------------------------------------------------
// The folder of a shell folder id (CSIDL_...); empty when it cannot be resolved.
QString GetSpecialFolder(int csidl);
QString GetAppDataFolder();      // roaming application data ($XDG_CONFIG_HOME)
QString GetLocalAppDataFolder(); // local application data ($XDG_DATA_HOME)
QString GetDesktopFolder();
// 1: the user's Startup (autostart) folder; anything else: the system-wide one.
QString GetStartupFolder(int which);
// Replaces "%MYDOCUMENTS%", "%MYDESKTOP%", "%USERNAME%", "%COMPUTERNAME%" in any letter
// case; the values are not expanded again.
QString ExpandPathTemplate(const QString &text);
QString AddTrailingBackslash(const QString &path);
QString RemoveTrailingBackslash(const QString &path);
QString ExtractFileNameNoExt(const QString &path);
int LastCharPos(const QString &text, QChar c); // 1-based, 0 when absent
QString CleanFileName(const QString &text);    // without \ / : * ? " < > |
QString IntToStrZeroPad(int64_t number, int width);

// ---- Files -----------------------------------------------------------------------
// True when the file cannot be opened for reading, another process holds a write lock
// on it, or its size or modification time changes while it is watched for a moment
// (someone is still writing it).
bool IsFileLocked(const QString &path);
// Up to 10 tries a second apart while an existing file is locked.
void WaitWhileFileLocked(const QString &path);
QDateTime GetFileDateTime(const QString &path); // invalid when unreadable
int64_t GetFileSizeByName(const QString &path); // -1 when nothing is found; 0 for a folder
QString FormatSizeKB(const QString &separator, int64_t size);
void DeleteFilesInFolder(const QString &folder);

// ---- Windows, input and processes -----------------------------------------------
bool ForceForegroundWindow(QWidget *window);
bool IsWindowTopmost(const QWidget *window);
// Stacks the form under `insertAfter` (a sibling), or at the top when it is null,
// without activating it.
void SetFormZOrder(QWidget *form, QWidget *insertAfter);
// The restored (normal) rectangle; `rect` is left unchanged when there is none.
void GetNormalWindowRect(const QWidget *window, QRect &rect);
void SetNormalWindowBounds(QWidget *window, int left, int top, int width, int height);
void GetCursorPoint(QPoint &point); // left unchanged on failure
bool IsShiftKeyDown();
void DiscardPendingInput(); // drops the mouse events waiting in the queue
void DiscardPendingKeys();  // drops the key events waiting in the queue
void LockPanelRedraw(QWidget *panel, bool lock);
// Starts the program with its argument vector (never through a shell). With `wait`
// the events keep being served every 50 ms until it ends. False when it could not start.
bool RunProgramAndWait(const QString &program, const QStringList &arguments, int showCmd,
                       bool wait);
// Opens the file, folder or address with the desktop's handler. Like the shell call it
// stands for: above 32 on success, 0 on failure.
int ShellOpenQuoted(QWidget *owner, const QString &path, int showCmd);
// Writes a desktop entry (the link) that starts `target` with `arguments` in the
// target's folder; true when the link file exists afterwards.
bool CreateShellLink(const QString &target, const QString &linkFile, const QStringList &arguments,
                     const QString &description);
bool ClipboardHasImage();
void SwapListViewItems(QTreeWidget *list, int index1, int index2);

// ---- Text helpers ----------------------------------------------------------------
QString FormatPlaceholders(const QString &templ, const QString &text1, const QString &text2,
                           const QString &text3);
bool IsIntegerText(const QString &text);
// The integer of a text IsIntegerText accepts, else `fallback`.
int StrToIntDefault(const QString &text, int fallback);
QString ColorToHexRGB(const QColor &color); // "RRGGBB", upper case
QString ColorToHexRGB(TColor color);
// A settings colour as a colour: 0x00BBGGRR, a system colour through the application's
// palette, the special values (clNone, clDefault) as black.
QColor ColorFromTColor(TColor color);
TRGB RGBFromTColor(TColor color);
QString RoundFloatText(int precision, int digits, double value);

struct TShadowParams {
    int Blur = 4;
    int HorzDepth = 3;
    int VertDepth = 3;
    int Intensity = 80;
    friend bool operator==(const TShadowParams &, const TShadowParams &) = default;
};
QString ShadowParamsToStr(const TShadowParams &p); // "HorzDepth,VertDepth,Blur,Intensity"
TShadowParams StrToShadowParams(const QString &text);

// ---- Bitmaps and fonts -----------------------------------------------------------
// Lays a 24-bit image with an alpha channel over the colour by its alpha and drops the
// alpha channel (other formats only lose the channel). Opaque pixels stay exactly as
// they were, fully transparent ones become exactly the colour.
void FlattenAlphaChannel(TPxBitmap &image, TRGB background);
void FlattenAlphaChannel(TPxBitmap &image, TColor background);
// One channel of that blend: c + (p - c) x alpha / 255, rounded to nearest (p the
// pixel's value, c the background's).
uint8_t AlphaBlendChannel(int p, int c, int alpha);
// For an image without alpha channel: every pixel of the bottom-right pixel's colour
// becomes fully transparent.
void MakeCornerColorTransparent(TPxBitmap &image);
void SetFontAntialiased(QFont &font);

// ---- Decoration --------------------------------------------------------------------
// Faded and torn edges, frame, soft shadow and watermark, in that order, laid onto white:
// the picture comes back 24-bit and possibly larger. Sides: 1 bottom, 2 top, 4 right, 8
// left. Pixels of exactly `keyColor` are outside the picture. With `reapplyShape` the
// outside of the shaped capture `shape` (when it still matches the picture's size) is made
// transparent again after fading. A missing or unreadable watermark file, or a
// `watermarkTrans` outside 1..10, leaves the watermark out. On an exception the bitmap is
// left exactly as it was. Shows the busy cursor meanwhile.
class TClipRegions;
void ApplyEdgeEffects(TPxBitmap &bitmap, int shadowOffset, int shadowBlur, int shadowDark, int tornSize,
                      int tornSides, bool reapplyShape, int fadeSize, int fadeSides, TRGB keyColor,
                      bool randomTear, const QString &watermarkFile, int watermarkPos, int watermarkX,
                      int watermarkY, int watermarkTrans, int frameWidth, TRGB frameColor,
                      const TClipRegions *shape = nullptr);
// The watermark file's picture with its transparency, turned upright by its orientation
// tags; empty when the file is missing or cannot be read.
TPxBitmap LoadWatermarkImage(const QString &fileName);

// Text alignment of the caption band (the system's text-drawing flags).
enum : int { DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2 };
// Adds the caption band above or below the picture: the information line in Arial 10 bold
// and the caption (line breaks kept, words wrapped, a word too long for the band cut with
// an ellipsis), inside a border of `borderSize` on `bkColor`, `gap` white rows (0..100)
// between picture and band; the picture is centred on a width of at least 250. Nothing
// happens when both texts are empty.
void DrawCaptionBand(TPxBitmap &bitmap, const QString &infoLine, const QString &caption, const QColor &borderColor,
                     const QColor &bkColor, int borderSize, int gap, bool atBottom, const QFont &captionFont,
                     const QColor &fontColor, int alignFlags);
