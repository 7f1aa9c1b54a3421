#pragma once

#include <QString>
#include <optional>

// Where the main window starts, in twips and without a screen: the corner
// stored under "_Top" and "_Left", or the offset that centres it.

struct FormCorner {
    int top = 0;
    int left = 0;
};

// The stored corner, if both texts are whole numbers (as WholeNumberFromText
// reads them) and the corner lies on a screen of that size: 0 or more and
// less than its width and height. Otherwise the window is centred.
std::optional<FormCorner> StoredFormCorner(const QString &topText, const QString &leftText,
                                           double screenWidthTwips, double screenHeightTwips);

// Where a window of `windowTwips` starts when centred on `screenTwips`:
// the difference rounded (halves to even), then halved toward zero.
int CenterOffset(double screenTwips, double windowTwips);
