#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class ProfileChart;

// The chart as a picture, black on white, at its size on screen: an image
// (in the screen's pixels, so it is as sharp as the window), a PNG file's
// bytes, or an SVG file's bytes with its texts kept as text.
QImage ChartImage(const ProfileChart &chart);
QByteArray ChartPng(const ProfileChart &chart);
QByteArray ChartSvg(const ProfileChart &chart);
