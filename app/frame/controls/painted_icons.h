// Small line icons painted in a given colour (no image files needed).
#pragma once

#include <QColor>
#include <QIcon>

namespace kestrin::frame {

QIcon searchIcon(const QColor &color, int size);
QIcon closeIcon(const QColor &color, int size);
QIcon calendarIcon(const QColor &color, int size);

}  // namespace kestrin::frame
