// The values read from the settings at start: WholeNumberFromText, the
// sliders' positions through ValidReglerValue, and the window's corner
// through StoredFormCorner and CenterOffset.
//
// The input, cut at its first NUL byte, is two stored texts as UTF-8 (the
// settings file's encoding): "_Top" and "_Left"; the first is also read
// as "Regler0" and "Regler1". Without a NUL both are the same text.

#include <QString>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzzsupport.h"
#include "model/figures/transferrates.h"
#include "services/formposition.h"
#include "services/settings.h"

namespace {

QByteArray shownNumber(const std::optional<int32_t> &n)
{
    return n ? QByteArray::number(*n) : QByteArray("out of range");
}

// The characters a leading number can be made of.
bool partOfNumbers(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral(".+-eEdD \t\n\r").contains(c);
}

// The same reading by the C library: strtod on the text cut where no
// number can go on, with "d" read as "e". strtod would also take hex
// numbers, "inf" and "nan", and other blanks, which none of these
// characters can spell.
std::optional<int32_t> referenceReading(const QString &cut)
{
    std::string number = cut.toStdString();
    for (char &c : number) {
        if (c == 'd' || c == 'D')
            c = 'e';
    }
    const double value = std::strtod(number.c_str(), nullptr); // out of range: inf, or 0 on underflow
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

void checkWholeNumber(const QString &text)
{
    const std::optional<int32_t> number = WholeNumberFromText(text);
    qsizetype end = 0;
    while (end < text.size() && partOfNumbers(text.at(end)))
        ++end;
    const QString cut = text.left(end);
    const auto shown = [&] { return fuzz::Shown(text) + " -> " + shownNumber(number); };
    fuzz::Require(WholeNumberFromText(cut) == number, "what follows the number does not count", [&] {
        return shown() + " but " + fuzz::Shown(cut) + " -> " + shownNumber(WholeNumberFromText(cut));
    });
    const std::optional<int32_t> reference = referenceReading(cut);
    fuzz::Require(number == reference, "the number is the one strtod reads, rounded halves to even",
                  [&] { return shown() + " but strtod: " + shownNumber(reference); });
}

// As start-up sets the sliders: a stored position out of range gives the default.
void checkSliders(const QString &text)
{
    const std::optional<int32_t> number = WholeNumberFromText(text);
    const int rate = ValidReglerValue(SliderRate, number.value_or(-1));
    const int availability = ValidReglerValue(SliderAvailability, number.value_or(-1));
    const auto shown = [&] {
        return fuzz::Shown(text) + " -> " + QByteArray::number(rate) + ", "
               + QByteArray::number(availability);
    };
    fuzz::Require(rate >= kRateMin && rate <= kRateMax, "the profile slider starts in its range", shown);
    fuzz::Require(availability >= kAvailabilityMin && availability <= kAvailabilityMax,
                  "the availability slider starts in its range", shown);
    fuzz::Require(!number || *number < kRateMin || *number > kRateMax || rate == *number,
                  "a stored profile in range is kept", shown);
    fuzz::Require(!number || *number < kAvailabilityMin || *number > kAvailabilityMax
                      || availability == *number,
                  "a stored availability in range is kept", shown);
}

void checkCorner(const QString &top, const QString &left)
{
    // Screens in twips: 800 x 800 and 1920 x 1080 pixels at 15 twips a
    // pixel, a tall one, and none at all (no primary screen gives 0).
    static const std::array<std::pair<double, double>, 4> screens{
        {{12000.0, 12000.0}, {28800.0, 16200.0}, {16200.0, 28800.0}, {0.0, 0.0}}};
    const QString zero = QStringLiteral("0");
    for (const auto &screen : screens) {
        const double width = screen.first;
        const double height = screen.second;
        const std::optional<FormCorner> corner = StoredFormCorner(top, left, width, height);
        const auto shown = [&] {
            return fuzz::Shown(top) + ", " + fuzz::Shown(left) + " on " + QByteArray::number(width) + " x "
                   + QByteArray::number(height) + " -> "
                   + (corner ? QByteArray::number(corner->top) + ", " + QByteArray::number(corner->left)
                             : QByteArray("centred"));
        };
        if (corner) {
            fuzz::Require(corner->top >= 0 && corner->top < height && corner->left >= 0
                              && corner->left < width,
                          "a restored corner lies on the screen", shown);
            fuzz::Require(WholeNumberFromText(top) == corner->top
                              && WholeNumberFromText(left) == corner->left,
                          "a restored corner is the stored one", shown);
        }
        // Each value is tested on its own, and one that fails centres the window.
        const bool topFits = StoredFormCorner(top, zero, width, height).has_value();
        const bool leftFits = StoredFormCorner(zero, left, width, height).has_value();
        fuzz::Require(corner.has_value() == (topFits && leftFits), "both values are used or neither", shown);

        // Centring a window of the stored sizes: half the difference, rounded.
        for (const std::optional<int32_t> &size : {WholeNumberFromText(top), WholeNumberFromText(left)}) {
            if (!size || *size < 0)
                continue;
            const double difference = width - *size;
            const int offset = CenterOffset(width, *size);
            fuzz::Require(std::abs(2.0 * offset - difference) <= 1.0,
                          "a centred window is off by half a twip at most", [&] {
                              return shown() + ", window " + QByteArray::number(*size) + " -> "
                                     + QByteArray::number(offset);
                          });
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const QString top = QString::fromUtf8(nul < 0 ? input : input.left(nul));
    const QString left = nul < 0 ? top : QString::fromUtf8(input.mid(nul + 1));
    checkWholeNumber(top);
    if (nul >= 0)
        checkWholeNumber(left);
    checkSliders(top);
    checkCorner(top, left);
    return 0;
}
