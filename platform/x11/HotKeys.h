#pragma once
// System-wide hot keys: a key combination held for this program on the whole desktop,
// reported by the id it was registered with, whichever window has the focus.

#include "platform/x11/VirtualKeys.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <map>
#include <vector>

namespace x11 {

class THotKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum TResult {
        hkOk = 0,
        hkTakenElsewhere, // another program holds the combination
        hkTakenHere,      // this object holds it already under another id
        hkIdInUse,        // the id is registered already
        hkUnknownKey,     // no key of the keyboard gives that key
        hkNoDisplay,      // no X11 session under the Qt application
    };

    // Needs the Qt application to run on X11; filters its native events from then on.
    explicit THotKeys(QObject *parent = nullptr);
    ~THotKeys() override;

    // `modifiers` are kModAlt, kModControl, kModShift, kModWin; `virtualKey` as stored in
    // the settings. Caps Lock and Num Lock do not matter to the combination. The id must
    // be above 0.
    TResult Register(int id, unsigned modifiers, unsigned virtualKey);
    bool Unregister(int id);
    void UnregisterAll();
    bool IsRegistered(int id) const { return Slots_.count(id) != 0; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // A registered combination was pressed.
    void HotKeyPressed(int id, unsigned modifiers, unsigned virtualKey);

private:
    struct TSlot {
        unsigned Modifiers = 0;
        unsigned VirtualKey = 0;
        uint16_t XMods = 0;
        std::vector<uint8_t> Keycodes;
    };
    void Ungrab(const TSlot &s);

    std::map<int, TSlot> Slots_;
    uint16_t NumLock_ = 0;
};

} // namespace x11
