#pragma once
// The centred dialog frame that message, group and assistant dialogs share: a white rounded box
// of a fixed width and a maximum height computed from the window, closed with a value or, by a
// click outside, without one. And the text dialog built on it.

#include "app/ui/controls/barrier_dialog.h"

#include <QCoroTask>
#include <QSize>
#include <QVariant>

#include <functional>
#include <optional>

namespace kestrin::ui {

// W = min(maxWidth, max(280, width − 48)); H = min(max(240, height − 48), height × heightFactor).
QSize centeredDialogBox(QSize window, int maxWidth = 520, double heightFactor = 0.82);

class CenteredDialog : public BarrierDialog {
    Q_OBJECT
public:
    explicit CenteredDialog(QWidget *parent);
    // Closes the dialog with this value as its result.
    void closeWith(QVariant value);
    const std::optional<QVariant> &value() const { return m_value; }

private:
    std::optional<QVariant> m_value;
};

// Builds the content into the dialog (view key "centered-dialog") over context's window and waits
// until it closes: the value given to closeWith, or none.
QCoro::Task<std::optional<QVariant>> showCenteredDialog(QWidget *context,
                                                        std::function<QWidget *(CenteredDialog *)> builder,
                                                        int maxWidth = 520, double heightFactor = 0.82);

// A titled text (14 px, line height 1.6, #5B6678) in a panel of at most 72% of the window height.
QCoro::Task<> showNoticeTextDialog(QWidget *context, QString title, QString body);

}  // namespace kestrin::ui
