#pragma once
// The recent-file list the panel keeps (newest first, at most nine full paths) and the
// three menus that show it. Paths are compared exactly: file names are case-sensitive
// here, so two names that differ only in case are two files.

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class TProgramSettings;

inline constexpr int kMaxRecentFiles = 9;

// `path` goes on top unless it is listed already (then the list is left as it is);
// with `keep` off the list is emptied instead.
void AddRecentFileTo(QStringList &list, const QString &path, bool keep);
// RecentFile1..9 in order, empty entries skipped.
QStringList RecentFilesOf(const TProgramSettings &settings);
// RecentFile1..9 from the list's first nine entries, the rest emptied.
void StoreRecentFilesIn(const QStringList &list, TProgramSettings &settings);

// Rebuilds a recent-file menu whose first three items are the open item, the paste item
// and a separator, when the list differs from what `cache` says it was built from (a
// cache starting with "#" is never equal). With `keep` on, one item per non-blank entry,
// "n:  name" numbered over the items added, its data the entry's index; then a separator
// and `clearText` with data -1. The separator after paste shows only with recent items.
// A click on a new item calls `clicked` with its data once the menu has closed (the
// command may run a long modal window, and may rebuild the menu). True when rebuilt.
bool RebuildRecentMenu(QMenu *menu, QString &cache, const QStringList &list, bool keep, const QString &clearText,
                       const std::function<void(int)> &clicked);
// Ticks the recent item whose entry is `shownFile` (none when it is empty).
void TickRecentItem(QMenu *menu, const QStringList &list, const QString &shownFile);
