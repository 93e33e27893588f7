#pragma once
// Word and PowerPoint output. The editor puts the picture on the clipboard; these put it
// into a new document (Word) or a new one-slide presentation (PowerPoint) of the Office
// suite on this desktop, running or newly started, and find that suite's window so that
// it can be given the foreground afterwards.

#include <QString>
#include <cstdint>

enum class TOfficeApp { Word, PowerPoint };

// How one call reaches the suite; the plain calls below fill it from the machine.
struct TOfficeRun {
    QString Program;    // the suite's program; empty: the suite is missing
    QString WorkFolder; // where the document files are written (made 0700 when missing)
    int WaitMs = 30000; // how long to wait for the new document's window
};

// Removes the document files that had to stay for the suite (what the end of the program does).
void RemoveLeftOfficeDocuments();

// The panel's settings folder (its mirror when set and present) + "Office/".
QString OfficeWorkFolder();

// True when the suite was reached and opened a new document holding the clipboard's
// picture; `window` is that document's window, 0 when none showed in time. False after
// a message when the suite is missing or the document could not be made. The document
// file (0600) is removed as soon as the suite shows it; one it did not show in time stays
// for it until the next call, or until the program ends.
bool SendToOffice(TOfficeApp app, bool activate, uint32_t &window, const TOfficeRun &run);
bool SendToWord(bool activate, uint32_t &window);
bool SendToPowerPoint(bool activate, uint32_t &window);

// The topmost main window of the suite's word processor (presentation program); 0 when
// none. With `activate` it is restored when minimised and made the foreground window.
uint32_t FindWordWindow(bool activate);
uint32_t FindPowerPointWindow(bool activate);
