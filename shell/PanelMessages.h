#pragma once
// The texts the capture panel takes from other processes (a second copy, the
// uninstaller, the screen recorder) and the senders of those texts.

#include <QString>

inline constexpr const char *kInstanceMutexName = "BLCapture";
inline constexpr const char *kPanelWindowClass = "BrisklaneScreenCapturePanel";
inline constexpr const char *kRecorderWindowClass = "BrisklaneScreenRecorder";

// What the entry and the messages need of the capture panel.
class TPanelHost {
public:
    virtual ~TPanelHost() = default;
    // Start-up has finished and the screen recorder is not running.
    virtual bool Ready() const = 0;
    // The panel is on screen (not hidden to the notification area).
    virtual bool PanelShown() const = 0;
    // As a click on the notification-area icon.
    virtual void ShowFromNotificationArea() = 0;
    // Plays notification sound `index`; with `wait`, to its end before returning.
    virtual void PlayNotifySound(int index, bool wait) = 0;
};

enum class TPanelRequest { None, ShowMe, QuitNow, PlaySound3, PlaySound4 };

// The request of a message text; only the four exact texts ask for anything.
TPanelRequest PanelRequestOfText(const QString &text);

// The panel's handling of a message text. "BLQuitNow" ends the event loop, so the
// normal shut-down (settings saved) follows. Exceptions are swallowed.
void DispatchPanelMessage(TPanelHost &panel, const QString &text);

void SendToPanelWindow(const QString &text);
void SendToRecorderWindow(const QString &text);
// "显示我" to the recorder's window when one exists, otherwise to the panel's.
void SendShowMeToRunningCopy();
