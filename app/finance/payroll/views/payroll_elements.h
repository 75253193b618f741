// The small pieces every payroll screen is built from: labels in the payroll type sizes, icon
// buttons with Chinese names, buttons that turn into a spinner while their action runs, the dialog
// header and footer, chips, the empty, error and loading views and the month selector.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;

namespace kestrin::ui {
class BarrierDialog;
class ProgressRing;
}

namespace kestrin::finance {

// Outside or inside text, always shown as plain text.
QLabel *payrollLabel(const QString &text, int pixelSize, int weight, const QColor &colour, QWidget *parent = nullptr);
// An icon-only button whose tooltip and accessible name are the Chinese name.
QToolButton *payrollIconButton(const QString &icon, const QString &name, const QColor &colour, QWidget *parent = nullptr);
// A white card with the border grey and rounded corners.
QFrame *payrollCard(QWidget *parent = nullptr, int radius = 12, const QColor &border = QColor(0xDD, 0xE4, 0xED));

// A button whose icon (or, without one, its word) gives way to a 14 × 14 spinner while busy; busy
// also disables it.
class PayrollBusyButton : public QPushButton
{
    Q_OBJECT
public:
    PayrollBusyButton(const QString &label, const QString &icon, bool filled, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Enabled unless busy.
    void setAllowed(bool allowed);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QString m_label;
    QString m_iconName;
    bool m_filled;
    bool m_busy = false;
    bool m_allowed = true;
    kestrin::ui::ProgressRing *m_spinner;
};

// Title and subtitle at the left, "关闭" at the right, a divider below.
// A payroll dialog's frame: card background, radius 14, no close by an outside click; the height
// fixed only when above 0.
ui::BarrierDialog *payrollDialogShell(QWidget *parent, const char *key, int width, int height);
QWidget *payrollDialogHeader(const QString &title, const QString &subtitle, std::function<void()> close,
                             QWidget *parent = nullptr);
// "取消" and the filled confirm button (disabled without a confirm action), right-aligned.
QWidget *payrollDialogFooter(std::function<void()> cancel, std::function<void()> confirm, const QString &confirmLabel,
                             QWidget *parent = nullptr);
QLabel *payrollTintedChip(const QString &label, const QColor &text, const QColor &background, QWidget *parent = nullptr);
QLabel *payrollUnsavedChip(QWidget *parent = nullptr);
// The button shows only with both a label and an action.
QWidget *payrollEmptyState(const QString &title, const QString &message, const QString &actionLabel,
                           std::function<void()> action, QWidget *parent = nullptr);
QWidget *payrollLoadError(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
QWidget *payrollPageSkeleton(QWidget *parent = nullptr);

struct PayrollMonthSelectorActions
{
    std::function<void()> previous;
    std::function<void()> next;  // empty: "下一个月" disabled
    std::function<void()> pick;  // empty: the month is plain text 68 wide
};

QWidget *payrollMonthSelector(const QString &label, const QString &month, PayrollMonthSelectorActions actions,
                              QWidget *parent = nullptr);
// Disables or enables the selector's arrows and month button (while a save holds the month).
void lockMonthSelector(QWidget *selector, bool locked);

}  // namespace kestrin::finance
