// The program's icons: the Material icon set's SVGs compiled into the library
// (:/assets/icons/<style>/<name>.svg), drawn in one colour at any size.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kestrin::ui {

// The styles of the icon set, named as its folders are.
enum class IconStyle { filled, outlined, round, sharp };

// The icon `name` (the set's file name, e.g. "chat_bubble_outline") of the style, size × size
// logical pixels, every painted pixel in color (its alpha scaled by the icon's coverage). Rendered
// once per name, style, size, colour and device pixel ratio, then served from the pixmap cache.
// An icon the program does not carry gives a null pixmap and a warning.
QPixmap materialPixmap(const QString &name, IconStyle style, const QColor &color, int size,
                       qreal devicePixelRatio = 1.0);

// The same as an icon that renders sharp at whatever size and device pixel ratio it is drawn;
// size is its natural size. The disabled mode draws the colour at 38 % opacity. An icon the
// program does not carry gives a null icon and a warning.
QIcon materialIcon(const QString &name, IconStyle style, const QColor &color, int size);

}  // namespace kestrin::ui
