// Taking a person to the figure a refusal tells of, for forms whose checks speak in their own
// words (a snack, a box message) rather than through focusFirstMarkedNumberField.
#pragma once

#include <QString>

class QWidget;

namespace kestrin::ui {

// Focuses the first marked number field inside form (focus order) when message tells of it, that
// is ends with that field's own message ("第 2 条明细：请输入有效数量"); true when it did.
bool focusMarkedFieldToldBy(const QWidget *form, const QString &message);

}  // namespace kestrin::ui
