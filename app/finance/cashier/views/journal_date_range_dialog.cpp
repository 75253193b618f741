/*
 * Lets the user edit a start and an end date and hands the pair to a waiting coroutine. The whole
 * editing state sits in m_edit: the tiles, the presets and the calendar each change it and then
 * call showEdit(), which redraws the tiles and replaces the calendar. pickJournalDateRange() opens
 * the dialog, copies the dates out when it is accepted and resumes once it has ended. Closing it
 * any other way yields no range, whatever was edited.
 */
#include "app/finance/cashier/views/journal_date_range_dialog.h"

#include "app/finance/cashier/views/cashier_views.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

constexpr int kRangeDialogWidth = 460;
constexpr int kRangeCalendarHeight = 310;

// Makes an empty tile; showRangeTile() gives it its text and style. The minimum height leaves room
// for two lines, the label and the date.
QPushButton *rangeDateTile(const QString &key, QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(key);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(52);
    return tile;
}

// Replaces the whole style sheet instead of selecting on the "selected" property, so the new look
// applies without repolishing the button.
void showRangeTile(QPushButton *tile, const QString &label, QDate date, bool selected)
{
    tile->setText(label + QLatin1Char('\n') + kestrin::ui::formatDateYmd(date));
    tile->setProperty("selected", selected);
    tile->setStyleSheet(selected ? QStringLiteral("QPushButton{text-align:left;padding:6px 12px;border:1px solid #245493;"
                                                  "background:#EAF2FC;border-radius:8px;color:#1D2939;}")
                                 : QStringLiteral("QPushButton{text-align:left;padding:6px 12px;border:1px solid #C9D3E0;"
                                                  "background:#FFFFFF;border-radius:8px;color:#1D2939;}"));
}

}  // namespace

// Opens with the start date being edited. The first and last dates are kept because each new
// calendar needs them again.
JournalDateRangeDialog::JournalDateRangeDialog(QWidget *window, const kestrin::ui::DateRange &initial, QDate firstDate,
                                               QDate lastDate)
    : BarrierDialog(window, 14, Qt::white, kestrin::ui::OutsideClick::ignored),
      m_edit{initial.start, initial.end, true},
      m_firstDate(firstDate),
      m_lastDate(lastDate)
{
    setObjectName(QStringLiteral("desktop-cashier-date-range-dialog"));
    setFixedWidth(kRangeDialogWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("选择流水日期"), this);
    title->setStyleSheet(QStringLiteral("font-weight:700;font-size:16px;color:#1D2939;"));
    header->addWidget(title, 1);
    QPushButton *close = cashierIconButton(QStringLiteral("close"), QStringLiteral("关闭"),
                                           QStringLiteral("desktop-cashier-date-range-close"), this);
    header->addWidget(close);
    column->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#DDE4ED;"));
    column->addWidget(divider);

    auto *tiles = new QHBoxLayout;
    m_startTile = rangeDateTile(QStringLiteral("desktop-cashier-date-range-start"), this);
    m_endTile = rangeDateTile(QStringLiteral("desktop-cashier-date-range-end"), this);
    auto *arrow = new QLabel(QStringLiteral("→"), this);
    tiles->addWidget(m_startTile, 1);
    tiles->addWidget(arrow);
    tiles->addWidget(m_endTile, 1);
    column->addLayout(tiles);

    auto *presets = new QHBoxLayout;
    // Read once, so the presets keep to the day the dialog was built, even if it stays open past
    // midnight.
    const QDate today = kestrin::ui::currentDateTime().date();
    const struct
    {
        const char *label;
        const char *key;
        kestrin::ui::DateRange range;
    } kPresets[] = {{"本月", "this-month", thisMonthRange(today)},
                    {"上月", "last-month", lastMonthRange(today)},
                    {"近 7 天", "last-7-days", lastSevenDaysRange(today)}};
    for (const auto &preset : kPresets) {
        QPushButton *button = cashierButton(QString::fromUtf8(preset.label), QStringLiteral("text"), QString(),
                                            QStringLiteral("desktop-cashier-date-range-") + QLatin1String(preset.key), this);
        // A copy for the handler, because the preset table is a local of this constructor and is
        // gone when a button is clicked.
        const kestrin::ui::DateRange range = preset.range;
        // A preset only changes the edit; the dialog stays open until the user confirms.
        connect(button, &QPushButton::clicked, this, [this, range] {
            m_edit.applyPreset(range);
            showEdit();
        });
        presets->addWidget(button);
    }
    presets->addStretch(1);
    column->addLayout(presets);

    // Holds the calendar's place between the presets and the footer, so that a replacement lands
    // where the old one was.
    m_calendarSlot = new QVBoxLayout;
    column->addLayout(m_calendarSlot);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton *cancel = cashierButton(QStringLiteral("取消"), QStringLiteral("outlined"), QString(),
                                        QStringLiteral("desktop-cashier-date-range-cancel"), this);
    QPushButton *confirm = cashierButton(QStringLiteral("确定"), QStringLiteral("filled"), QString(),
                                         QStringLiteral("desktop-cashier-date-range-confirm"), this);
    footer->addWidget(cancel);
    footer->addWidget(confirm);
    column->addLayout(footer);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    // The tiles switch which date is being edited and leave both dates as they are.
    connect(m_startTile, &QPushButton::clicked, this, [this] {
        m_edit.editingStart = true;
        showEdit();
    });
    connect(m_endTile, &QPushButton::clicked, this, [this] {
        m_edit.editingStart = false;
        showEdit();
    });
    // Must come last: it uses both tiles and the calendar slot, and creates the first calendar.
    showEdit();
}

// Call this after any change to m_edit, as nothing else brings the tiles and calendar up to date.
// On the first call m_calendar is null and deleting it does nothing; later the deletion also takes
// the old calendar out of its layout.
void JournalDateRangeDialog::showEdit()
{
    showRangeTile(m_startTile, QStringLiteral("开始日期"), m_edit.start, m_edit.editingStart);
    showRangeTile(m_endTile, QStringLiteral("结束日期"), m_edit.end, !m_edit.editingStart);
    // A calendar of its own for every change, keyed by what it shows.
    delete m_calendar;
    const QDate shown = m_edit.shownDay();
    m_calendar = new QCalendarWidget(this);
    // The number is local midnight of the shown day in milliseconds, so it depends on the time
    // zone. In UTC, 2 January 1970 gives "desktop-cashier-calendar-start-86400000" while the start
    // is edited.
    m_calendar->setObjectName(QStringLiteral("desktop-cashier-calendar-%1-%2")
                                  .arg(m_edit.editingStart ? QStringLiteral("start") : QStringLiteral("end"))
                                  .arg(QDateTime(shown, QTime(0, 0)).toMSecsSinceEpoch()));
    m_calendar->setFixedHeight(kRangeCalendarHeight);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(m_firstDate, m_lastDate);
    m_calendar->setSelectedDate(shown);
    QTextCharFormat todayMark;
    todayMark.setFontWeight(QFont::Bold);
    todayMark.setForeground(QColor(0xFF245493));
    // The clock is read anew for each calendar, so the mark follows the current day, unlike the
    // presets.
    m_calendar->setDateTextFormat(kestrin::ui::currentDateTime().date(), todayMark);
    // Listens to mouse clicks on a day, not to selection changes, so setting the date above does
    // not count as a choice. The day is captured by value, since showEdit() deletes the calendar
    // that sent it. The queued call is bound to the dialog and is dropped if the dialog is
    // destroyed first.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) {
        // Rebuilt on the next turn of the loop: the calendar is inside its own click.
        QMetaObject::invokeMethod(
            this,
            [this, day] {
                m_edit.tapDay(day);
                showEdit();
            },
            Qt::QueuedConnection);
    });
    m_calendarSlot->addWidget(m_calendar);
}

// The range is taken by value because a coroutine outlives the caller's expression, and a
// reference could dangle. The context widget is used only before the wait, so it may disappear
// while the dialog is open. Without a context the dialog gets no window.
QCoro::Task<std::optional<kestrin::ui::DateRange>> pickJournalDateRange(QWidget *context, kestrin::ui::DateRange initial,
                                                                         QDate firstDate, QDate lastDate)
{
    auto *dialog = new JournalDateRangeDialog(context ? context->window() : nullptr, initial, firstDate, lastDate);
    // The dialog deletes itself on closing, so nothing after the wait may touch it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Read when "确定" is pressed: the dialog may be gone by the time the wait resumes.
    auto chosen = std::make_shared<std::optional<kestrin::ui::DateRange>>();
    // The handler and the coroutine share ownership of the result, so it stays valid whichever of
    // them goes first.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] {
        *chosen = kestrin::ui::DateRange{dialog->edit().start, dialog->edit().end};
    });
    // Returns at once, unlike exec(), so the event loop goes on while the coroutine waits. The
    // handler is connected beforehand to be in place for any confirmation.
    dialog->open();
    co_await kestrin::ui::dialogEnd(dialog);
    // Still empty unless the accepted handler ran, which is how the caller tells a cancelled
    // dialog from a chosen range.
    co_return *chosen;
}

}  // namespace kestrin::finance
