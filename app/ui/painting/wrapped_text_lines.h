// A text broken into the lines a painter draws in a given width, at most a number of lines; the
// last line ends in an ellipsis when text is left over.
#pragma once

#include <QFont>
#include <QStringList>

namespace kestrin::ui {

QStringList wrappedTextLines(const QString &text, const QFont &font, int width, int maxLines);

}  // namespace kestrin::ui
