#include "app/frame/controls/date_picker.h"

#include "app/frame/theme/theme_colors.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFuture>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoroFuture>

#include <memory>

namespace kestrin::frame {

namespace {

QString orDefault(const QString &text, const char *fallback)
{
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// A popup has no window frame: the picker draws its own surface, and the calendar's month bar
// follows the theme instead of the toolkit's highlight colour.
QString pickerStyleSheet()
{
    const auto name = [](QRgb rgb) { return QColor::fromRgb(rgb).name(); };
    return QStringLiteral("QDialog#date-picker-dialog { background: %1; border: 1px solid %2; }"
                          "#qt_calendar_navigationbar { background: %1; }"
                          "#qt_calendar_navigationbar QToolButton { color: %3; font-weight: 600; }"
                          "QCalendarWidget QAbstractItemView { selection-background-color: %4; selection-color: %5; }")
        .arg(name(colors::kSurface), name(colors::kOutlineVariant), name(colors::kTextPrimary), name(colors::kPrimary),
             name(colors::kOnPrimary));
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

    auto *dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("date-picker-dialog"));
    dialog->setWindowTitle(orDefault(texts.help, "选择日期"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A popup takes every click while it is open and closes (dismissed, nothing picked) on a click
    // outside it, as the picker's barrier does.
    dialog->setWindowFlags(Qt::Popup);
    dialog->setStyleSheet(pickerStyleSheet());
    dialog->setMinimumWidth(340);

    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 12);
    auto *help = new QLabel(orDefault(texts.help, "选择日期"), dialog);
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

    // The dialog reports through a promise that is finished in every case: accepted, rejected,
    // or destroyed with its window.
    auto chosen = std::make_shared<std::optional<QDate>>();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(dialog, &QDialog::accepted, dialog, [chosen, calendar] { *chosen = calendar->selectedDate(); });
    QObject::connect(dialog, &QDialog::finished, dialog, [promise] { promise->finish(); });
    QObject::connect(dialog, &QObject::destroyed, [promise] { promise->finish(); });
    QFuture<void> closed = promise->future();
    dialog->adjustSize();
    if (QWidget *window = dialog->parentWidget()) {
        const QRect area = window->geometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->open();

    co_await closed;
    co_return *chosen;
}

}  // namespace kestrin::frame
