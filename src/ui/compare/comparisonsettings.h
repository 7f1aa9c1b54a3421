#pragma once

#include "model/wire/wirechoice.h"

// The comparison window's choices, remembered per user in keys of their
// own (the main window's keys stay as they are):
//   VergleichKodierung     0 unkomprimiert, 1 gzip, 2 Brotli, 3 zstd
//   VergleichUmlaufzeiten  0 or 1
//   VergleichRTT           the round trip of the eleven profiles, 1 to 3000 ms
//   VergleichHTTP          0 HTTP/1.1, 1 HTTP/2, 2 HTTP/3
//   VergleichProfile       0 the main window's eleven, 1 today's
// A value that is missing, unreadable or out of range reads as the default
// (the main window's model; 150 ms and HTTP/2 once round trips are on).
//
// `rttMs` is the spin box's value, also while today's profiles (which
// bring their own) are shown; see EffectiveChoice.
WireChoice LoadComparisonChoice();
void SaveComparisonChoice(const WireChoice &choice);

constexpr int kRttMinMs = 1;
constexpr int kRttMaxMs = 3000;
constexpr int kRttDefaultMs = 150;

// What the figures follow: today's profiles each with their own round trip.
WireChoice EffectiveChoice(WireChoice choice);
