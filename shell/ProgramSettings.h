#pragma once
// All persistent options of the program, one object owned by the capture panel and
// read and written in place by every window. Fields are the settings file's keys.

#include "shell/ProgramSettingsTable.h"
#include "shell/SettingsFields.h"
#include "shell/SettingsStream.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <span>

// What the start-up repairs depend on.
struct TSettingsRepairContext {
    bool OldWindows = false;          // version code 0..4
    int ScreenDpi = 96;               // the screen's pixels per inch
    QString DefaultExternalEditors;   // the external-editor text for an empty list
};

// How the FTP password is kept in the file: Protect gives the file text of a non-empty
// password; Unprotect gives the password of a file text (the text itself when it is
// not protected for this user, as older files hold it).
struct TPasswordCodec {
    std::function<QString(const QString &)> Protect;
    std::function<QString(const QString &)> Unprotect;
};

class TProgramSettings {
public:
    BLC_PROGRAM_SETTINGS(BLC_SETTING_FIELD)

    static constexpr const char *ClassName = "TProgramSettings";
    static std::span<const TSettingsProperty<TProgramSettings>> Properties();

    // The repairs made while loading, in their order.
    void ApplyLoadRepairs(const TSettingsRepairContext &ctx);
    // The repairs the panel makes after loading (among them the keys of hot-key slots
    // 1..5 made valid).
    void ApplyPanelRepairs();

    // The file's bytes; FTPPW goes through codec.Protect (never written in the clear:
    // without a Protect the password is left out).
    QByteArray WriteToStream(const TPasswordCodec &codec) const;
    // A new object with its defaults, then the file's values; null when the stream is
    // not a whole, valid TProgramSettings stream (error says why).
    static std::unique_ptr<TProgramSettings> ReadFromStream(const QByteArray &data,
                                                            const TPasswordCodec &codec,
                                                            QString *error = nullptr);
};
