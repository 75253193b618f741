// Small line icons painted in a given colour (no image files needed).
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <functional>

class QPainter;

namespace kestrin::ui {

// Draws an icon of size × size logical pixels: paint gets an antialiased painter on a transparent
// pixmap and the size. The icon holds 1x and 2x pixmaps so it stays sharp on high-density screens.
using IconPainter = std::function<void(QPainter &painter, qreal size)>;
QPixmap paintedPixmap(int size, qreal devicePixelRatio, const IconPainter &paint);
QIcon paintedIcon(int size, const IconPainter &paint);

QIcon searchIcon(const QColor &color, int size);
QIcon closeIcon(const QColor &color, int size);
QIcon calendarIcon(const QColor &color, int size);

}  // namespace kestrin::ui
