#include "services/formposition.h"

#include "model/figures/format.h"
#include "services/settings.h"

std::optional<FormCorner> StoredFormCorner(const QString &topText, const QString &leftText,
                                           double screenWidthTwips, double screenHeightTwips)
{
    const std::optional<int32_t> top = WholeNumberFromText(topText);
    const std::optional<int32_t> left = WholeNumberFromText(leftText);
    // Both or neither: a corner half on the screen is no place to return to.
    if (top && left && screenHeightTwips > *top && screenWidthTwips > *left && *top >= 0 && *left >= 0)
        return FormCorner{*top, *left};
    return std::nullopt;
}

int CenterOffset(double screenTwips, double windowTwips)
{
    return static_cast<int>(RoundHalfEven(screenTwips - windowTwips) / 2);
}
