// Icon and accent colour of a file by the lower-case extension after the last dot of its name.
#pragma once

#include <QColor>
#include <QString>

namespace kestrin::messaging {

// The icon's name in the icon set: document, table, slideshow, PDF, archive or generic file.
QString fileIconForName(const QString &fileName);
QColor fileColorForName(const QString &fileName);

}  // namespace kestrin::messaging
