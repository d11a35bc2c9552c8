#pragma once
// The station's settings kept with QSettings between runs. A value that is missing or not one this
// station writes reads as its first-start value, so a damaged file costs that value only.

#include <QString>

#include <memory>

#include "ui/station_settings.h"

class QSettings;

namespace tablelink {

class SettingsStore {
public:
    // The user's settings of organisation and application "tablelink".
    SettingsStore();
    // An INI file of its own, for tests.
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();

    // The file the settings are kept in, beside which the remembered passwords are.
    QString fileName() const;

    StationSettings load() const;
    // False when the settings could not be written.
    [[nodiscard]] bool save(const StationSettings& settings);
    // The stored settings as `edit` changes them, saved again. A setting that cannot be written
    // still holds until the program ends.
    template <typename Edit> void change(Edit&& edit) {
        StationSettings settings = load();
        edit(settings);
        (void)save(settings);
    }

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace tablelink
