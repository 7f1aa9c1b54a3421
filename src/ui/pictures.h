#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures are SVG resources, drawn at the size they are shown
// (and the screen's pixel ratio) so they stay sharp at any scale.
QPixmap RenderPicture(const QString &resource, const QSize &size, qreal pixelRatio = 1.0);
QIcon ProgramIcon();
QIcon PictureIcon(const QString &resource); // 16 x 16 list pictures
QCursor PictureCursor(const QString &resource, int hotX, int hotY);

// The wished font families that are installed, then `fallback`: asking the
// toolkit for a family that is missing makes it search every font for a
// stand-in, which is slow.
QStringList InstalledFamilies(const QStringList &wished, const QString &fallback);
