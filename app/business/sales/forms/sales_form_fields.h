// The input controls the project and sales-order forms share: option drop-downs (with an optional
// empty choice) and single-line inputs in the business input style.
#pragma once

#include "app/business/shared/select_options.h"
#include "app/ui/format/typed_number.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kestrin::ui {
class NumberField;
}

namespace kestrin::business {

// Refills the drop-down without emitting: the empty choice first when emptyLabel is given, then
// the options; the selected id is chosen (none: the empty choice, or nothing without one).
void fillOptionCombo(QComboBox *box, const QString &emptyLabel, const QList<SelectOption> &options,
                     std::optional<qint64> selected);
// The chosen option's id; none for the empty choice.
std::optional<qint64> optionComboId(const QComboBox *box);
QLineEdit *salesFormLineEdit(const QString &key, const QString &text = QString(), const QString &hint = QString());
// salesFormLineEdit for a figure: the shared number field of its kind, 0 and above.
ui::NumberField *salesFormNumberEdit(const QString &key, ui::NumberKind kind, const QString &text = QString(),
                                     const QString &hint = QString());
// A drop-down that cuts long labels with an ellipsis rather than growing.
QComboBox *salesFormCombo(const QString &key);
// The drop-down with a small progress ring at its end (view key ringKey, hidden at first) that the
// form shows while the drop-down's options load.
QWidget *comboWithLoadingRing(QComboBox *box, const QString &ringKey);

// The frame of one row card (a milestone, a product line): a bordered card whose header holds a
// title over a subtitle and a flat "删除" button (view key removeKey); the row's fields go into column.
struct SalesRowCardFrame {
    QWidget *card = nullptr;
    QVBoxLayout *column = nullptr;
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
    QPushButton *remove = nullptr;
};
SalesRowCardFrame salesRowCardFrame(const QString &cardKey, const QString &removeKey);

}  // namespace kestrin::business
