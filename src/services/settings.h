#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

// Per-user settings under company "Fennek Software", section "Ladograf",
// and the window placement built on them. Positions are kept in twips
// (1/1440 inch) so that stored values mean the same on every screen.

void SaveProgSetting(const QString &key, int value);
void SaveProgSetting(const QString &key, float value);
QString GetProgSetting(const QString &key, int defaultValue);

// Redirects the store to an INI file (tests; an empty path restores the
// platform's own store).
void SetSettingsFile(const QString &iniPath);

// A stored text as a whole number: the number it begins with ("." as the
// decimal point, no number gives 0), rounded halves to even. Empty when the
// number does not fit 32 bits, which callers treat as out of range.
std::optional<int32_t> WholeNumberFromText(const QString &text);

double TwipsPerPixelX();
double TwipsPerPixelY();
double ScreenWidthTwips();
double ScreenHeightTwips();

// Where a window of `windowTwips` starts when centred on `screenTwips`.
int CenterOffset(double screenTwips, double windowTwips);

void CenterForm(QWidget *window);
void SaveFormPos(QWidget *window);
void RestoreFormPos(QWidget *window);
