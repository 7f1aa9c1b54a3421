#pragma once

#include <QCursor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's pictures are SVG resources, drawn at the size they are shown
// (and the screen's pixel ratio) so they stay sharp at any scale.
QPixmap RenderPicture(const QString &resource, const QSize &size, qreal pixelRatio = 1.0);
// Starts drawing the picture at these sizes on a thread of its own, for the
// window's first paint: RenderPicture then takes each drawing once (waiting
// for it if need be) instead of drawing it on the window's thread.
void DrawPicturesAhead(const QString &resource, const QList<QSize> &sizes, qreal pixelRatio = 1.0);
QIcon ProgramIcon();
inline const QString kProgramIconResource = QStringLiteral(":/icons/ladograf.svg");
QIcon PictureIcon(const QString &resource); // 16 x 16 list pictures
QCursor PictureCursor(const QString &resource, int hotX, int hotY);
inline constexpr QSize kPictureCursorSize{32, 32};

// The wished font families that are installed, then `fallback`: asking the
// toolkit for a family that is missing makes it search every font for a
// stand-in, which is slow.
QStringList InstalledFamilies(const QStringList &wished, const QString &fallback);
