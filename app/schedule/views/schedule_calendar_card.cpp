/*
 * Presents the schedule calendar as a card with a header, a summary, loading and error rows, and a
 * calendar beside or above a day list. The constructor builds the fixed parts once. The paging,
 * mode, today and refresh controls only call the state object; its changed signal leads to
 * render(), which copies the state back into the widgets. Creating and opening entries go out
 * through the actions given by the host. Width is handled apart from this: each resize runs
 * applyWidth, which turns the header and body between row and column.
 */
#include "app/schedule/views/schedule_calendar_card.h"

#include "app/schedule/schedule_calendar_rules.h"
#include "app/schedule/views/schedule_calendar_views.h"
#include "app/schedule/views/schedule_day_list.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/segmented_tab_bar.h"
#include "app/ui/controls/soft_shadow.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace kestrin::schedule {

namespace {

constexpr int kCardPadding = 16;
constexpr int kBodyHeight = 420;
// A band along the left, right and bottom edges kept free for the shadow. The layout margins, the
// width sum in applyWidth and the painted box all use it and must agree.
constexpr int kShadowRoom = 4;
const QColor kTodayColour(0x1F, 0x6F, 0xEB);
const QColor kOverdueColour(0xD9, 0x2D, 0x20);

// The buttons show an icon only, so the tooltip text also serves as the name for assistive tools.
QToolButton *pagingButton(const QString &key, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor(0x34, 0x40, 0x54), 22));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The state is a child of the card and is deleted with it.
ScheduleCalendarCard::ScheduleCalendarCard(bool productionBuild, ScheduleCardActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_state(new ScheduleCalendarState(productionBuild, this))
{
    setObjectName(QStringLiteral("desktop-schedule-calendar-card"));
    // The card is as tall as its size hint, so a change of content height reaches the host only
    // through the hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    // The sides and the bottom get 16 + 4 = 20, the top only 16, because the painted box starts at
    // the top edge without shadow room.
    column->setContentsMargins(kCardPadding + kShadowRoom, kCardPadding, kCardPadding + kShadowRoom,
                               kCardPadding + kShadowRoom);
    column->setSpacing(0);

    // Header: range group and toolbar.
    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header->setSpacing(8);
    auto *range = new QWidget(this);
    range->setObjectName(QStringLiteral("desktop-schedule-range"));
    auto *rangeRow = new QHBoxLayout(range);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    rangeRow->setSpacing(4);
    QToolButton *previous = pagingButton(QStringLiteral("desktop-schedule-previous"), QStringLiteral("chevron_left"),
                                         QStringLiteral("上一页"), range);
    m_rangeTitle = ui::plainTextLabel(QString(), range);
    m_rangeTitle->setObjectName(QStringLiteral("desktop-schedule-range-title"));
    m_rangeTitle->setAlignment(Qt::AlignCenter);
    // Titles narrower than this leave the paging arrows in place when the range changes.
    m_rangeTitle->setMinimumWidth(150);
    m_rangeTitle->setStyleSheet(QStringLiteral("color:#1F2937;font-size:16px;font-weight:700;"));
    QToolButton *next = pagingButton(QStringLiteral("desktop-schedule-next"), QStringLiteral("chevron_right"),
                                     QStringLiteral("下一页"), range);
    rangeRow->addWidget(previous);
    rangeRow->addWidget(m_rangeTitle);
    rangeRow->addWidget(next);
    // The sign gives the direction. Nothing on the card is changed here; that happens in render()
    // once the state reports it.
    connect(previous, &QToolButton::clicked, this, [this] { m_state->shiftRange(-1); });
    connect(next, &QToolButton::clicked, this, [this] { m_state->shiftRange(1); });

    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("desktop-schedule-toolbar"));
    auto *tools = new QHBoxLayout(toolbar);
    tools->setSpacing(8);
    tools->setContentsMargins(0, 0, 0, 0);
    // Index 0 is the week and 1 the month. The slot below and render() both rely on this order.
    m_mode = new ui::SegmentedTabBar({QStringLiteral("周"), QStringLiteral("月")}, 1, {}, true, toolbar);
    m_mode->setObjectName(QStringLiteral("desktop-schedule-mode"));
    m_mode->setFixedWidth(112);
    connect(m_mode, &ui::SegmentedTabBar::selected, this, [this](int index) { m_state->setMonthMode(index == 1); });
    auto *today = new QPushButton(QStringLiteral("今天"), toolbar);
    today->setObjectName(QStringLiteral("desktop-schedule-today"));
    ui::setButtonKind(today, ui::ButtonKind::outlined);
    connect(today, &QPushButton::clicked, this, [this] { m_state->goToToday(); });
    m_refresh = pagingButton(QStringLiteral("desktop-schedule-refresh"), QStringLiteral("refresh"),
                             QStringLiteral("刷新日程"), toolbar);
    m_refresh->setAutoRaise(false);
    // render() disables this button while the state is loading, so a click cannot start another
    // load on top.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_state->loadRange(); });
    auto *create = new QPushButton(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, Qt::white, 18),
                                   QStringLiteral("新建日程"), toolbar);
    create->setObjectName(QStringLiteral("desktop-schedule-create"));
    ui::setButtonKind(create, ui::ButtonKind::filled);
    // The host may leave the action empty; the button then does nothing.
    connect(create, &QPushButton::clicked, this, [this] {
        if (m_actions.create)
            m_actions.create();
    });
    tools->addWidget(m_mode);
    tools->addWidget(today);
    tools->addWidget(m_refresh);
    tools->addWidget(create);
    m_header->addWidget(range);
    m_header->addStretch(1);
    m_header->addWidget(toolbar);
    column->addLayout(m_header);

    // Summary row.
    column->addSpacing(12);
    auto *summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(0);
    m_summary = new ui::ElidedLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("desktop-schedule-summary"));
    m_summary->setMaximumLines(2);
    m_summary->setStyleSheet(QStringLiteral("color:#344054;font-size:13px;"));
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addSpacing(12);
    // Both chips start without text; render() fills in the counts.
    m_todayChip = new ui::StatusChip(QString(), kTodayColour, this);
    m_todayChip->setObjectName(QStringLiteral("desktop-schedule-today-chip"));
    m_overdueChip = new ui::StatusChip(QString(), kOverdueColour, this);
    m_overdueChip->setObjectName(QStringLiteral("desktop-schedule-overdue-chip"));
    summaryRow->addWidget(m_todayChip);
    summaryRow->addSpacing(8);
    summaryRow->addWidget(m_overdueChip);
    column->addLayout(summaryRow);

    // The 10 above the bar and the error go with them.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("desktop-schedule-progress"));
    // A range from 0 to 0 makes the bar a busy indicator, as no amount of progress is known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progressGap = new QWidget(this);
    m_progressGap->setFixedHeight(10);
    column->addWidget(m_progressGap);
    column->addWidget(m_progress);
    m_error = ui::plainTextLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("desktop-schedule-error"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(0, 10, 0, 0);
    m_error->setStyleSheet(QStringLiteral("color:#D92D20;font-size:12px;"));
    column->addWidget(m_error);

    column->addSpacing(14);
    // A QBoxLayout and not a QHBoxLayout member, because applyWidth changes its direction. It
    // stays empty until render() adds the two panels.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setSpacing(12);
    column->addLayout(m_body);

    connect(m_state, &ScheduleCalendarState::changed, this, &ScheduleCalendarCard::render);
    // The first render creates both panels, so the card is complete before any host is set.
    // applyWidth then picks the directions for the present width, and later widths arrive through
    // resizeEvent.
    render();
    applyWidth();
}

void ScheduleCalendarCard::setHost(backend::ApiClientPtr client, const QString &sessionKey, int reloadVersion)
{
    // The state must have the new client first, since followChanges reads the client from it.
    m_state->setHost(std::move(client), sessionKey, reloadVersion);
    followChanges();
}

void ScheduleCalendarCard::followChanges()
{
    // Ties the day list to the change ledger of the current client, or to none without a client.
    // It does nothing before the day panel exists; render() calls it again right after creating
    // the panel.
    if (m_dayPanel)
        m_dayPanel->list()->entries()->followChanges(m_state->client() ? m_state->client()->changes() : nullptr);
}

// Rebuilds what is shown from the state alone, so it may run at any time after the constructor has
// made the widgets, and as often as needed.
void ScheduleCalendarCard::render()
{
    m_rangeTitle->setText(scheduleRangeTitle(m_state->selectedDay(), m_state->monthMode()));
    // The bar follows the state, so it stays right however the mode was changed.
    m_mode->setSelectedIndex(m_state->monthMode() ? 1 : 0);
    m_refresh->setEnabled(!m_state->loading());
    m_summary->setFullText(scheduleSummaryText(m_state->nextTitle(), m_state->nextTime(), m_state->todayCount()));
    m_todayChip->setText(QStringLiteral("今日 %1").arg(m_state->todayCount()));
    m_overdueChip->setText(QStringLiteral("逾期 %1").arg(m_state->overdueCount()));
    m_progress->setVisible(m_state->loading());
    m_progressGap->setVisible(m_state->loading());
    m_error->setVisible(m_state->errorText().has_value());
    m_error->setText(m_state->errorText().value_or(QString()));

    ScheduleCalendarView view;
    view.monthMode = m_state->monthMode();
    view.selected = m_state->selectedDay();
    view.today = m_state->today();
    // The callbacks are handed to panels, and a replaced panel lives on for a moment. Once the
    // state is gone, a day count is 0 and selecting a day does nothing.
    QPointer<ScheduleCalendarState> state = m_state;
    view.dayCount = [state](QDate day) { return state ? state->dayCount(day) : 0; };
    view.entries = m_state->itemsForDay(view.selected);
    view.selectDay = [state](QDate day) {
        if (state)
            state->selectDay(day);
    };
    // Copies the action into the callback, so opening an entry does not go through the card
    // itself. An empty action is skipped.
    view.openEntry = [open = m_actions.openEntry](const ScheduleEntry &entry) {
        if (open)
            open(entry);
    };
    // The calendar panel (at most 42 cells) is made anew; the old one goes (a tap that caused this
    // finishes first). The day panel stays and takes the day's entries.
    if (m_calendarPanel) {
        m_body->removeWidget(m_calendarPanel);
        // deleteLater waits for the event loop; without hiding, the old panel would stay visible
        // together with the new one until then.
        m_calendarPanel->hide();
        m_calendarPanel->deleteLater();
    }
    m_calendarPanel = scheduleCalendarPanel(view);
    m_calendarPanel->setFixedHeight(kBodyHeight);
    // Index 0 keeps the calendar ahead of the day panel, which stays in the layout. Side by side
    // the stretches 6 and 5 share the width: of 1100 pixels about 600 go to the calendar and 500
    // to the day. Stacked, each panel keeps its fixed 420 height.
    m_body->insertWidget(0, m_calendarPanel, 6);
    // Shown now rather than from the event loop, so the card never stands without its panels.
    m_calendarPanel->show();
    // Runs in the first render only. The panel receives the open callback here once; later renders
    // pass it just the day and its entries.
    if (!m_dayPanel) {
        m_dayPanel = new ScheduleDayPanel(view.openEntry, this);
        m_dayPanel->setFixedHeight(kBodyHeight);
        m_body->addWidget(m_dayPanel, 5);
        m_dayPanel->show();
        followChanges();
    }
    m_dayPanel->showDay(view.selected, view.entries);
}

void ScheduleCalendarCard::applyWidth()
{
    // The width left for content: a card 800 wide leaves 800 - 2 * 20 = 760. Header and body
    // compare it with separate limits, so one can be stacked while the other is still a row.
    const int available = width() - 2 * (kCardPadding + kShadowRoom);
    const auto header = available >= kScheduleHeaderOneRowWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    const auto body = available >= kScheduleBodySideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Most resizes cross no limit and need no new layout. It also ends the cycle when the new
    // height makes the host resize the card again at the same width.
    if (header == m_header->direction() && body == m_body->direction())
        return;
    m_header->setDirection(header);
    m_body->setDirection(body);
    // The resize that brought this was laid out already: lay out again, and tell the host the
    // card's height changed.
    layout()->invalidate();
    updateGeometry();
}

void ScheduleCalendarCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void ScheduleCalendarCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves the shadow band at the sides and bottom and half a pixel at the top, so that the
    // upper border line is not clipped.
    const QRectF box = QRectF(rect()).adjusted(kShadowRoom, 0.5, -kShadowRoom, -kShadowRoom);
    // The shadow goes first, so the white fill covers its inner part and the border is drawn on
    // top of both.
    ui::paintSoftShadow(painter, box, 12, QColor(15, 23, 42, 28), QPointF(0, 2), kShadowRoom);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(QColor(0xE3, 0xE8, 0xEF), 1));
    painter.drawPath(path);
}

}  // namespace kestrin::schedule
