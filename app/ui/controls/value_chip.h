// Small pill-shaped chips: a text on a colour, and the status chip of list and preview rows.
#pragma once

#include <QColor>
#include <QLabel>

namespace kestrin::ui {

class ValueChip : public QLabel {
    Q_OBJECT
public:
    ValueChip(const QString &text, const QColor &background, const QColor &textColour, QWidget *parent = nullptr);
};

// Bold text in the colour on the colour at 8 %, a border at 16 %, fully rounded ends.
class StatusChip : public QLabel {
    Q_OBJECT
public:
    StatusChip(const QString &text, const QColor &colour, QWidget *parent = nullptr);
};

QString rgbaText(const QColor &colour, qreal alpha);

}  // namespace kestrin::ui
