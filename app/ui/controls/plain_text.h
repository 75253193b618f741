// Outside text (names, titles, flow titles, status values, server and error messages: anything a
// server or another user wrote) is shown as it stands. A QLabel left on Qt::AutoText renders text
// that looks like markup as rich text, and rich text loads <img> sources, so every label, dialog
// text or message box that shows such a value goes through these.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace kestrin::ui {

// Sets the text and switches the label to Qt::PlainText first.
void setPlainText(QLabel *label, const QString &text);

// A new label showing the text as plain text.
QLabel *plainTextLabel(const QString &text, QWidget *parent = nullptr);

// The text as a tooltip: tooltips that look like markup render as rich text, so it is escaped
// (line breaks kept).
QString plainToolTip(const QString &text);

}  // namespace kestrin::ui
