/*
 * Shows a month as a grid of day cells with count badges and lets the user pick one day.
 * openChronicleDateCalendar puts the calendar in a bottom sheet, starts loading the counts without
 * waiting for them and suspends until the sheet closes. loadCalendarCounts fetches the counts for
 * m_displayedMonth, and rebuild turns them into fresh cells with one badge layer on top. m_loading
 * ties these together: while it is set, the grid stays hidden and a month change is ignored. A tap
 * travels from the cell through dayPicked to the opener, which stores the day and dismisses the
 * sheet.
 */
#include "app/chronicle/views/day_count_calendar.h"

#include "app/chronicle/chronicle_api.h"
#include "app/chronicle/chronicle_records.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCoroSignal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::chronicle {

namespace {

// Works on a copy of the theme's base font, so the shared font keeps its own size and weight. The
// weight is on Qt's scale, where 400 is normal and 700 bold.
QFont pixelFont(int pixels, int weight)
{
    QFont font = ui::appTheme().baseFont;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

CalendarDayCell::CalendarDayCell(QDate day, qint64 count, bool inMonth, bool selected, QWidget *parent)
    : QWidget(parent), m_day(day), m_count(count), m_inMonth(inMonth), m_selected(selected)
{
    setObjectName(QStringLiteral("desktop-chronicle-calendar-day-") + formatDateKey(day));
    setCursor(Qt::PointingHandCursor);
    // The cell takes its share of the row's width, and heightForWidth in the header returns that
    // same width as the height, which aims at square cells.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumSize(30, 30);
    setAccessibleName(count > 0 ? QStringLiteral("%1，%2 条").arg(formatDateKey(day)).arg(count) : formatDateKey(day));
}

// The result is in the cell's own coordinates and reaches beyond its rect. For a cell 40 wide, an
// overhang of 2 and a badge 16 wide, x is 40 + 2 - 16 = 26 and y is -2. The font measured here
// must match the one CalendarBadgeLayer paints with, or the number no longer fits its badge.
QRect CalendarDayCell::badgeRect() const
{
    const QFontMetrics metrics(pixelFont(9, 700));
    const int width = qMax(style::kBadgeMinWidth, metrics.horizontalAdvance(QString::number(m_count)) + 2 * style::kBadgePadding);
    return QRect(this->width() + style::kBadgeOutside - width, -style::kBadgeOutside, width, style::kBadgeHeight);
}

void CalendarDayCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the 1-pixel border on a pixel centre, which keeps it
    // sharp under antialiasing.
    const QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    // Selection wins over the count tint. A selected day with entries still shows them through its
    // bold number and its badge.
    if (m_selected) {
        painter.setPen(QPen(QColor(style::kAccent), 1));
        painter.setBrush(QColor(style::kAccentFill));
        painter.drawRoundedRect(box, style::kDayCellRadius, style::kDayCellRadius);
    } else if (m_count >= 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(style::kAccentTint));
        painter.drawRoundedRect(box, style::kDayCellRadius, style::kDayCellRadius);
    }
    QColor ink(m_inMonth ? style::kInk : style::kMutedInk);
    if (!m_inMonth)
        ink.setAlphaF(0.42);
    painter.setPen(ink);
    painter.setFont(pixelFont(12, m_count >= 1 ? 700 : 500));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_day.day()));
}

void CalendarDayCell::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that got the press, even if the pointer has left it, so
    // the position check lets the user cancel a tap by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_day);
}

// The badge sits 2 outside the cell's top-right corner, so it is painted by the grid above the
// cells instead of by the cell (whose painting is clipped to itself).
class CalendarBadgeLayer : public QWidget
{
public:
    explicit CalendarBadgeLayer(QWidget *grid) : QWidget(grid)
    {
        // The layer covers the whole grid, so without this it would swallow the taps meant for the
        // cells below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("desktop-chronicle-calendar-badges"));
        setGeometry(grid->rect());
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The layer is not managed by the grid's layout, so it follows the grid's size here and
        // moves back to the top of the stacking order.
        if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        // The event is only observed. Returning true would keep the grid from handling its own
        // resize and layout.
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(pixelFont(9, 700));
        for (CalendarDayCell *cell : parentWidget()->findChildren<CalendarDayCell *>()) {
            // rebuild stores this property on each cell. A cell without it reads as 0 and gets no
            // badge.
            const qint64 count = cell->property("dayCount").toLongLong();
            if (count <= 0)
                continue;
            // badgeRect is relative to the cell. Adding the cell's position gives grid
            // coordinates, which are also the layer's, since both start at the same corner.
            const QRectF badge = QRectF(cell->badgeRect().translated(cell->pos())).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(QColor(style::kPaper), 1));
            painter.setBrush(QColor(style::kAccent));
            painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, QString::number(count));
        }
    }
};

// Keeps only the year and month of initialMonth, so 17 May becomes 1 May. No request starts here:
// m_loading begins as true, and the calendar shows its progress ring and ignores month steps until
// a caller runs loadCalendarCounts.
DayCountCalendar::DayCountCalendar(backend::ApiClientPtr client, QDate initialMonth, std::optional<QDate> selectedDate,
                                   QWidget *parent)
    : QWidget(parent),
      m_client(std::move(client)),
      m_displayedMonth(initialMonth.year(), initialMonth.month(), 1),
      m_selectedDate(selectedDate)
{
    setObjectName(QStringLiteral("desktop-chronicle-calendar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("按日期查看"));
    title->setFont(pixelFont(17, 700));
    title->setStyleSheet(QStringLiteral("color:#342F28;"));
    titleRow->addWidget(title, 1);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("desktop-chronicle-calendar-cancel"));
    ui::setButtonKind(cancel, ui::ButtonKind::text);
    connect(cancel, &QPushButton::clicked, this, &DayCountCalendar::cancelled);
    titleRow->addWidget(cancel);
    column->addLayout(titleRow);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("desktop-chronicle-calendar-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule names the card's object name so that the border and background do not spread to the
    // child widgets.
    card->setStyleSheet(QStringLiteral("#desktop-chronicle-calendar-card{background:#FFFAF3;border:1px solid #EDE4D6;"
                                       "border-radius:18px;}"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 10, 12, 12);
    cardColumn->setSpacing(8);

    auto *monthRow = new QHBoxLayout;
    m_previous = new QPushButton;
    m_previous->setObjectName(QStringLiteral("desktop-chronicle-calendar-previous"));
    m_previous->setIcon(ui::materialIcon(QStringLiteral("chevron_left"), ui::IconStyle::outlined, QColor(style::kInk), 22));
    ui::setButtonKind(m_previous, ui::ButtonKind::icon);
    m_next = new QPushButton;
    m_next->setObjectName(QStringLiteral("desktop-chronicle-calendar-next"));
    m_next->setIcon(ui::materialIcon(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor(style::kInk), 22));
    ui::setButtonKind(m_next, ui::ButtonKind::icon);
    m_monthLabel = new QLabel;
    m_monthLabel->setObjectName(QStringLiteral("desktop-chronicle-calendar-month"));
    m_monthLabel->setAlignment(Qt::AlignCenter);
    m_monthLabel->setFont(pixelFont(15, 700));
    m_monthLabel->setStyleSheet(QStringLiteral("color:#342F28;"));
    // The returned task is dropped and the coroutine carries on by itself; rebuild shows its
    // progress and result.
    connect(m_previous, &QPushButton::clicked, this, [this] { changeChronicleMonth(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { changeChronicleMonth(1); });
    monthRow->addWidget(m_previous);
    monthRow->addWidget(m_monthLabel, 1);
    monthRow->addWidget(m_next);
    cardColumn->addLayout(monthRow);

    auto *weekdays = new QHBoxLayout;
    // Same spacing as the day grid below, so that the weekday names line up with its seven
    // columns.
    weekdays->setSpacing(4);
    for (const char *name : {"一", "二", "三", "四", "五", "六", "日"}) {
        auto *label = new QLabel(QString::fromUtf8(name));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(pixelFont(12, 500));
        label->setStyleSheet(QStringLiteral("color:#807565;"));
        weekdays->addWidget(label, 1);
    }
    cardColumn->addLayout(weekdays);

    m_progress = new QWidget;
    m_progress->setObjectName(QStringLiteral("desktop-chronicle-calendar-loading"));
    auto *progressColumn = new QVBoxLayout(m_progress);
    progressColumn->setContentsMargins(24, 24, 24, 24);
    progressColumn->addWidget(new ui::ProgressRing(24), 0, Qt::AlignCenter);
    cardColumn->addWidget(m_progress);

    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("desktop-chronicle-calendar-grid"));
    auto *gridLayout = new QGridLayout(m_grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(4);
    cardColumn->addWidget(m_grid);
    column->addWidget(card);
    rebuild();
}

// A day missing from the fetched counts yields 0, so a cleared or partial table needs no special
// case.
qint64 DayCountCalendar::countOf(QDate day) const
{
    return m_dayCounts.value(formatDateKey(day), 0);
}

// Brings all widgets in line with m_loading, m_displayedMonth and m_dayCounts, so call it after
// changing any of them. While loading it stops before the grid, and the old cells stay hidden
// until the next full pass.
void DayCountCalendar::rebuild()
{
    m_monthLabel->setText(QStringLiteral("%1年%2月").arg(m_displayedMonth.year()).arg(m_displayedMonth.month()));
    m_previous->setEnabled(!m_loading);
    m_next->setEnabled(!m_loading);
    m_progress->setVisible(m_loading);
    m_grid->setVisible(!m_loading);
    if (m_loading)
        return;
    auto *grid = static_cast<QGridLayout *>(m_grid->layout());
    // Removes the previous cells and badge layer. Only direct children are listed, because
    // deleting a parent also deletes its children and a nested one would be deleted twice. The
    // layout is not a widget and stays.
    qDeleteAll(m_grid->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    const QString selectedKey = m_selectedDate ? formatDateKey(*m_selectedDate) : QString();
    const QList<QDate> days = calendarGridDays(m_displayedMonth);
    for (int i = 0; i < days.size(); ++i) {
        const QDate day = days[i];
        const qint64 count = countOf(day);
        // Comparing the month without the year is enough, as 42 consecutive days cannot reach the
        // same month of another year.
        auto *cell = new CalendarDayCell(day, count, day.month() == m_displayedMonth.month(),
                                         formatDateKey(day) == selectedKey);
        // Read back by CalendarBadgeLayer when it paints the badges.
        cell->setProperty("dayCount", count);
        connect(cell, &CalendarDayCell::tapped, this, &DayCountCalendar::dayPicked);
        // Seven cells to a row: index 9 lands in row 1, column 2.
        grid->addWidget(cell, i / 7, i % 7);
    }
    auto *badges = new CalendarBadgeLayer(m_grid);
    // The cells are shown by their layout, but the layer is outside it and needs an explicit show
    // once the grid is already visible.
    badges->raise();
    badges->show();
}

// The part before the first co_await runs at once, so the ring appears before the caller gets
// control back. Both outcomes end in rebuild, unless the calendar was destroyed during the wait.
QCoro::Task<> DayCountCalendar::loadCalendarCounts()
{
    m_loading = true;
    rebuild();
    QPointer<DayCountCalendar> guard = this;
    // A local copy of the pointer, so the waiting coroutine does not depend on a member of a
    // calendar that may be gone.
    const backend::ApiClientPtr client = m_client;
    try {
        QHash<QString, qint64> counts = co_await fetchCalendarCounts(client, m_displayedMonth);
        // The sheet can close during the request and take the calendar with it. No member may be
        // touched after the wait before this check.
        if (!guard)
            co_return;
        m_dayCounts = std::move(counts);
    } catch (...) {
        if (!guard)
            co_return;
        m_dayCounts.clear();  // shown without counts, without a message
    }
    // Must be cleared before rebuild, which otherwise returns early and leaves the grid hidden.
    m_loading = false;
    rebuild();
}

QCoro::Task<> DayCountCalendar::changeChronicleMonth(int step)
{
    // One load at a time keeps the arriving counts matched to the displayed month. The arrows are
    // disabled then too, but this method is public and can be called directly.
    if (m_loading)
        co_return;
    m_displayedMonth = shiftMonth(m_displayedMonth, step);
    co_await loadCalendarCounts();
}

// Completes with no day at once when the anchor or client is missing.
QCoro::Task<std::optional<QDate>> openChronicleDateCalendar(QWidget *anchor, backend::ApiClientPtr client,
                                                            QDate initialMonth, std::optional<QDate> selectedDate)
{
    if (!anchor || !client)
        co_return std::nullopt;
    auto *calendar = new DayCountCalendar(client, initialMonth, selectedDate);
    auto *panel = new ui::SheetPanel(calendar, std::nullopt, nullptr, 0.92, QMargins(18, 14, 18, 22));
    QPointer<ui::BottomSheet> sheet = ui::BottomSheet::show(anchor, panel);
    sheet->setObjectName(QStringLiteral("desktop-chronicle-calendar-sheet"));
    // Shared between the handler that writes the day and this coroutine, which reads it after the
    // sheet has closed. It stays empty if the sheet closes without a pick.
    auto picked = std::make_shared<std::optional<QDate>>();
    // The day is stored before dismissing, because closing the sheet is what lets the coroutine go
    // on to read it.
    QObject::connect(calendar, &DayCountCalendar::dayPicked, sheet, [sheet, picked](QDate day) {
        *picked = day;
        if (sheet)
            sheet->dismiss();
    });
    QObject::connect(calendar, &DayCountCalendar::cancelled, sheet, [sheet] {
        if (sheet)
            sheet->dismiss();
    });
    // Closed by an answer, a dismissal, or the window going away.
    auto closed = ui::untilSheetClosed(sheet);
    // Not awaited, so a day can be picked or the sheet closed while this function waits. The wait
    // for closing is set up first, so a close during the load is not missed.
    calendar->loadCalendarCounts();
    co_await std::move(closed);
    co_return *picked;
}

}  // namespace kestrin::chronicle
