#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Per-user settings under company "Fennek Software", section "Ladograf".
// Values are stored as text and written through at once.

void SaveProgSetting(const QString &key, int value);
void SaveProgSetting(const QString &key, float value);
QString GetProgSetting(const QString &key, int defaultValue);
// A text as it is (several lines too); empty when the key is not stored.
void SaveProgSettingText(const QString &key, const QString &text);
QString GetProgSettingText(const QString &key);

// Settings written while one of these lives reach the file once, when the
// last one ends (start-up writes several keys). Unchanged values are never
// written again.
class SettingsBatch
{
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch &) = delete;
    SettingsBatch &operator=(const SettingsBatch &) = delete;
};

// Redirects the store to an INI file (tests; an empty path restores the
// platform's own store).
void SetSettingsFile(const QString &iniPath);

// A stored text as a whole number: the number it begins with ("." as the
// decimal point, no number gives 0), rounded halves to even. Empty when the
// number does not fit 32 bits, which callers treat as out of range.
std::optional<int32_t> WholeNumberFromText(const QString &text);
