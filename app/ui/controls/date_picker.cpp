#include "app/ui/controls/date_picker.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace kestrin::ui {

namespace {

QString orDefault(const QString &text, const char *fallback)
{
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// The calendar's month bar follows the theme instead of the toolkit's highlight colour.
QString pickerStyleSheet()
{
    const auto name = [](QRgb rgb) { return QColor::fromRgb(rgb).name(); };
    return QStringLiteral("#qt_calendar_navigationbar { background: %1; }"
                          "#qt_calendar_navigationbar QToolButton { color: %2; font-weight: 600; }"
                          "QCalendarWidget QAbstractItemView { selection-background-color: %3; selection-color: %4; }")
        .arg(name(colors::kSurface), name(colors::kTextPrimary), name(colors::kPrimary), name(colors::kOnPrimary));
}

struct PickerDialog {
    BarrierDialog *dialog;
    QCalendarWidget *calendar;
    QPushButton *confirm;
};

// The dialog both pickers show: the help text, a calendar limited to first..last, 取消 and 确定.
PickerDialog buildPickerDialog(QWidget *parent, const QString &key, QDate first, QDate last, const DatePickerTexts &texts)
{
    // Deleted after its answer arrived: with delete-on-close the queued answer would be lost.
    auto *dialog = new BarrierDialog(parent ? parent->window() : nullptr, appTheme().controls.dialog.radius,
                                     QColor::fromRgb(colors::kSurface), OutsideClick::dismisses);
    dialog->setObjectName(key);
    dialog->setWindowTitle(orDefault(texts.help, "选择日期"));
    dialog->setStyleSheet(pickerStyleSheet());
    dialog->setMinimumWidth(340);

    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 12);
    QLabel *help = plainTextLabel(orDefault(texts.help, "选择日期"), dialog);
    help->setObjectName(QStringLiteral("date-picker-help"));
    column->addWidget(help);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("date-picker-calendar"));
    calendar->setDateRange(first, last);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(orDefault(texts.cancel, "取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("date-picker-cancel"));
    cancel->setProperty("kind", QStringLiteral("text"));
    QPushButton *confirm = buttons->addButton(orDefault(texts.confirm, "确定"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("date-picker-confirm"));
    confirm->setProperty("kind", QStringLiteral("text"));
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return {dialog, calendar, confirm};
}

// Shows the dialog and waits for it; whether it was confirmed while still there.
QCoro::Task<bool> runPickerDialog(BarrierDialog *dialog)
{
    dialog->adjustSize();
    dialog->centreOverParent();
    QPointer<BarrierDialog> open = dialog;
    dialog->open();
    const int result = co_await dialogEnd(dialog);
    co_return open && result == QDialog::Accepted;
}

}  // namespace

QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate first, QDate initial, QDate last,
                                           DatePickerTexts texts)
{
    if (!first.isValid() || !last.isValid() || first > last)
        co_return std::nullopt;
    if (!initial.isValid())
        initial = QDate::currentDate();
    initial = qBound(first, initial, last);

    const PickerDialog picker = buildPickerDialog(parent, QStringLiteral("date-picker-dialog"), first, last, texts);
    picker.calendar->setSelectedDate(initial);
    QObject::connect(picker.calendar, &QCalendarWidget::activated, picker.dialog, &QDialog::accept);
    QPointer<BarrierDialog> open = picker.dialog;
    const bool confirmed = co_await runPickerDialog(picker.dialog);
    std::optional<QDate> chosen;
    if (open && confirmed)
        chosen = picker.calendar->selectedDate();
    if (open)
        open->deleteLater();
    co_return chosen;
}

QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *parent, QDate first, std::optional<DateRange> initial,
                                                     QDate last, DatePickerTexts texts)
{
    if (!first.isValid() || !last.isValid() || first > last)
        co_return std::nullopt;
    const PickerDialog picker = buildPickerDialog(parent, QStringLiteral("date-range-picker-dialog"), first, last, texts);
    // The first tap picks the start, the second the end (a day before the start starts anew).
    auto range = std::make_shared<std::pair<QDate, QDate>>();
    if (initial && initial->start.isValid() && initial->end.isValid() && initial->start <= initial->end)
        *range = {qBound(first, initial->start, last), qBound(first, initial->end, last)};
    QCalendarWidget *calendar = picker.calendar;
    QPushButton *confirm = picker.confirm;
    const auto paintRange = [calendar, confirm, range, first, last] {
        calendar->setDateTextFormat(QDate(), QTextCharFormat());
        QTextCharFormat inside;
        inside.setBackground(QColor::fromRgb(colors::kPrimary).lighter(185));
        if (range->first.isValid() && range->second.isValid())
            for (QDate day = qMax(range->first, first); day <= qMin(range->second, last); day = day.addDays(1))
                calendar->setDateTextFormat(day, inside);
        confirm->setEnabled(range->first.isValid() && range->second.isValid());
    };
    if (range->first.isValid())
        calendar->setSelectedDate(range->first);
    QObject::connect(calendar, &QCalendarWidget::clicked, picker.dialog, [range, paintRange](QDate day) {
        if (!range->first.isValid() || range->second.isValid() || day < range->first)
            *range = {day, QDate()};
        else
            range->second = day;
        paintRange();
    });
    paintRange();
    QPointer<BarrierDialog> open = picker.dialog;
    const bool confirmed = co_await runPickerDialog(picker.dialog);
    std::optional<DateRange> chosen;
    if (open && confirmed && range->first.isValid() && range->second.isValid())
        chosen = DateRange{range->first, range->second};
    if (open)
        open->deleteLater();
    co_return chosen;
}

}  // namespace kestrin::ui
