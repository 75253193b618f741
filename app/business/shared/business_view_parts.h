// Small view pieces every business page uses: plain-text labels, one-line labels cut with "…",
// white bordered cards and areas that run an action when pressed.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QMouseEvent;

namespace kestrin::ui {
class ElidedLabel;
}

namespace kestrin::business {

// Server texts are plain text, never rich text.
QLabel *bizText(const QString &text, const QString &style, QWidget *parent = nullptr);
// The red message line under a form field ("business-field-message"), hidden while empty.
QLabel *fieldMessageLabel(QWidget *parent = nullptr);
void setFieldMessage(QLabel *label, const QString &message);
// One line cut with "…" to the width it gets, the whole text in the tooltip.
kestrin::ui::ElidedLabel *bizLine(const QString &text, const QString &style, QWidget *parent = nullptr);
// A white card with a 1 px #DDE4ED border and corners of 12, keyed `key`.
QWidget *bizCard(const QString &key, QWidget *parent = nullptr);

// Runs onTap when released under a left press; a pointing-hand cursor while it has an action.
class TapArea : public QWidget {
public:
    explicit TapArea(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace kestrin::business
