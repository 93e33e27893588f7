#pragma once
// The drawing board's tool defaults; loaded on first use, saved when the editor
// frame that used them goes away.

#include "shell/SettingsFields.h"
#include "shell/SettingsStream.h"
#include "shell/TextBoardSettingsTable.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <span>

class TTextBoardSettings {
public:
    BLC_TEXTBOARD_SETTINGS(BLC_SETTING_FIELD)

    static constexpr const char *ClassName = "TTextBoardSettings";
    static std::span<const TSettingsProperty<TTextBoardSettings>> Properties();

    QByteArray WriteToStream() const;
    // Null when the stream is not a whole, valid TTextBoardSettings stream.
    static std::unique_ptr<TTextBoardSettings> ReadFromStream(const QByteArray &data,
                                                              QString *error = nullptr);
};
