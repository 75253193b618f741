// A picture at the start of a line edit (a search glass, a field's icon). It marks what the field
// is for and does nothing, so it is a label, read as an image by assistive tools (named when a name
// is given), not a field action, which they would read as a button that does nothing. Clicks pass
// through it to the field.
#pragma once

#include <QColor>
#include <QString>

class QLineEdit;

namespace kestrin::ui {

void addLeadingPicture(QLineEdit *field, const QString &iconName, const QColor &colour, int size,
                       const QString &name = QString());

}  // namespace kestrin::ui
