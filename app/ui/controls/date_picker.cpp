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

}  // namespace

QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate first, QDate initial, QDate last,
                                           DatePickerTexts texts)
{
    if (!first.isValid() || !last.isValid() || first > last)
        co_return std::nullopt;
    if (!initial.isValid())
        initial = QDate::currentDate();
    initial = qBound(first, initial, last);

    // Deleted after its answer arrived: with delete-on-close the queued answer would be lost.
    auto *dialog = new BarrierDialog(parent ? parent->window() : nullptr, appTheme().controls.dialog.radius,
                                     QColor::fromRgb(colors::kSurface), OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("date-picker-dialog"));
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
    calendar->setSelectedDate(initial);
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
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);

    dialog->adjustSize();
    dialog->centreOverParent();
    QPointer<BarrierDialog> open = dialog;
    dialog->open();
    const int result = co_await dialogEnd(dialog);
    std::optional<QDate> chosen;
    if (open && result == QDialog::Accepted)
        chosen = calendar->selectedDate();
    if (open)
        open->deleteLater();
    co_return chosen;
}

}  // namespace kestrin::ui
