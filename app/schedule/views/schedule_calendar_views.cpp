/*
 * Builds the calendar's widgets from a ScheduleCalendarView: scheduleCalendarPanel lays out seven
 * tall cells or a 6 × 7 grid of small ones, and dayCell copies each date's count and flags into
 * its cell. A cell keeps that snapshot for life, so a new selection or count shows only in a newly
 * built panel. Clicks leave through the view's selectDay callback; nothing here moves the
 * selection itself. ScheduleDayPanel, by contrast, stays in place and is refilled through showDay.
 */
#include "app/schedule/views/schedule_calendar_views.h"

#include "app/schedule/schedule_calendar_rules.h"
#include "app/schedule/views/schedule_day_list.h"
#include "app/schedule/views/schedule_view_style.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/soft_shadow.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::schedule {

using namespace style;

namespace {

// The bordered rounded box of both panels (white or pale).
void paintPanelBox(QWidget *panel, const QColor &fill)
{
    // Opening a QPainter on a widget works only while that widget is being painted, so call this
    // from the panel's own paintEvent.
    QPainter painter(panel);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset centres the 1-wide pen inside the widget; on the bare rect, half of the
    // border would fall outside and be cut off.
    box.addRoundedRect(QRectF(panel->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, fill);
    painter.setPen(QPen(kPanelBorder, 1));
    painter.drawPath(box);
}

class SchedulePanelBox : public QWidget {
public:
    SchedulePanelBox(const QString &key, QColor fill, QWidget *parent = nullptr) : QWidget(parent), m_fill(fill)
    {
        setObjectName(key);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintPanelBox(this, m_fill); }

private:
    QColor m_fill;
};

QLabel *styledLabel(const QString &text, int pixelSize, int weight, const QColor &colour, QWidget *parent = nullptr)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QWidget *divider(QWidget *parent = nullptr)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget paints no background of its own, so without this the line would stay
    // invisible whatever its palette says.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kPanelBorder);
    line->setPalette(palette);
    return line;
}

// Turns one date into a cell; both layouts go through here, so the flags mean the same in each. A
// view without a dayCount counts 0, because calling an empty std::function throws.
ScheduleDayCell *dayCell(const ScheduleCalendarView &view, QDate date, bool compact, QWidget *parent)
{
    ScheduleDayCellInput input;
    input.date = date;
    input.weekdayLabel = compact ? QString() : scheduleWeekdayLabel(date.dayOfWeek());
    input.count = view.dayCount ? view.dayCount(date) : 0;
    input.selected = date == view.selected;
    input.today = date == view.today;
    // Comparing the month number alone is enough: the grid spans 42 days in a row, too few to
    // reach the same month of another year. The week row never greys a day, even where it crosses
    // a month's end.
    input.outsideMonth = compact && date.month() != view.selected.month();
    input.compact = compact;
    auto *cell = new ScheduleDayCell(input, parent);
    // The callback and the date are captured by value, because the cell outlives this call and
    // perhaps the view it was built from. With the cell as context, the connection ends with it.
    QObject::connect(cell, &QAbstractButton::clicked, cell, [select = view.selectDay, date] {
        if (select)
            select(date);
    });
    return cell;
}

}  // namespace

ScheduleDayCell::ScheduleDayCell(ScheduleDayCellInput input, QWidget *parent)
    : QAbstractButton(parent), m_input(std::move(input))
{
    setObjectName(QStringLiteral("schedule-day-") + ui::formatDateYmd(m_input.date));
    setCursor(Qt::PointingHandCursor);
    // Month cells stretch so the six rows can share the panel's height; week cells keep the height
    // of their sizeHint, 86.
    setSizePolicy(QSizePolicy::Expanding, m_input.compact ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // The name is read from m_input since input has been moved from. Weekday and count join it
    // only when present, so a month cell without entries is announced by its date alone.
    QString accessible = ui::formatDateYmd(m_input.date);
    if (!m_input.weekdayLabel.isEmpty())
        accessible += QLatin1Char(' ') + m_input.weekdayLabel;
    if (m_input.count > 0)
        accessible += QStringLiteral("，%1 项安排").arg(m_input.count);
    setAccessibleName(accessible);
}

QSize ScheduleDayCell::sizeHint() const { return m_input.compact ? QSize(44, 34) : QSize(64, 86); }

// These minimums bound the panel's width: seven month cells with six gaps of 8 and two margins of
// 12 need 7 * 24 + 48 + 24 = 240, the week row 7 * 36 + 36 + 24 = 312.
QSize ScheduleDayCell::minimumSizeHint() const { return m_input.compact ? QSize(24, 34) : QSize(36, 60); }

void ScheduleDayCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor fill(0xF3, 0xF5, 0xF8);
    QColor border(0xD9, 0xDE, 0xE6);
    // The first match wins: selected, then today, then outside the month. Today keeps its blue
    // border when it falls outside the month, though its number is still greyed below.
    if (m_input.selected) {
        ui::paintSoftShadow(painter, box, 14, QColor(0x4F, 0x7C, 0xC2, 60), QPointF(0, 1), 3);
        fill = QColor(0xDC, 0xE8, 0xFA);
        border = kCellBlue;
    } else if (m_input.today) {
        fill = QColor(0xEE, 0xF4, 0xFD);
        border = kCellBlue;
    } else if (m_input.outsideMonth) {
        fill = QColor(0xFC, 0xFD, 0xFE);
        border = QColor(0xEC, 0xEF, 0xF3);
    }
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);

    // Here outsideMonth is tested before selected, the reverse of the fill. The two cannot meet in
    // cells made by dayCell, as the selected date is always in its own month.
    const QColor textColour = m_input.outsideMonth ? kCellGrey : m_input.selected ? kCellDarkBlue : kCellText;
    const QColor badgeColour = m_input.selected ? kCellDarkBlue : kCellBlue;
    QFont font = this->font();
    // Centres a pill of height 15 on the area. It grows with the number: a text 12 wide in a month
    // cell gives max(15, 12 + 8) = 20, while a narrow digit stays at the minimum of 15 and forms a
    // circle. It leaves the painter's font and pen changed, so it comes last in both layouts.
    const auto drawBadge = [&](const QRectF &area, int minimum) {
        QFont badgeFont = this->font();
        badgeFont.setPixelSize(9);
        badgeFont.setBold(true);
        painter.setFont(badgeFont);
        const QString text = QString::number(m_input.count);
        const qreal width = qMax<qreal>(minimum, QFontMetricsF(badgeFont).horizontalAdvance(text) + (m_input.compact ? 8 : 10));
        const QRectF pill(area.center().x() - width / 2, area.center().y() - 7.5, width, 15);
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, 7.5, 7.5);
        painter.fillPath(pillPath, badgeColour);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, text);
    };
    if (m_input.compact) {
        const QRectF inner = QRectF(rect()).adjusted(6, 4, -6, -4);
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(textColour);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, QString::number(m_input.date.day()));
        if (m_input.count >= 1) {
            const QRectF badgeArea(inner.right() - 22, inner.bottom() - 15, 22, 15);
            drawBadge(badgeArea, 15);
        }
        return;
    }
    const QRectF inner = QRectF(rect()).adjusted(6, 8, -6, -8);
    QFont labelFont = this->font();
    labelFont.setPixelSize(11);
    labelFont.setWeight(QFont::DemiBold);
    QColor labelColour = textColour;
    labelColour.setAlphaF(0.82f);
    const qreal labelHeight = QFontMetricsF(labelFont).height();
    font.setPixelSize(18);
    font.setBold(true);
    const qreal dayHeight = QFontMetricsF(font).height();
    const qreal total = labelHeight + 4 + dayHeight + 4 + 18;
    // Centres the stack of weekday, day number and badge. The 18 for the badge is counted even
    // when there is none, so numbers line up across the week. With fonts 15 and 25 high, total is
    // 66; a cell 86 high has 70 inside, so the stack starts 2 down. If space runs out it starts at
    // the top and overflows below.
    qreal y = inner.top() + qMax<qreal>(0, (inner.height() - total) / 2);
    painter.setFont(labelFont);
    painter.setPen(labelColour);
    painter.drawText(QRectF(inner.left(), y, inner.width(), labelHeight), Qt::AlignCenter, m_input.weekdayLabel);
    y += labelHeight + 4;
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(QRectF(inner.left(), y, inner.width(), dayHeight), Qt::AlignCenter,
                     QStringLiteral("%1").arg(m_input.date.day(), 2, 10, QLatin1Char('0')));
    y += dayHeight + 4;
    if (m_input.count >= 1)
        drawBadge(QRectF(inner.left(), y, inner.width(), 18), 18);
}

// The panel is returned without a parent, so the caller must put it in a layout or own it. Its
// cells are its children and go with it.
QWidget *scheduleCalendarPanel(const ScheduleCalendarView &view)
{
    auto *panel = new SchedulePanelBox(QStringLiteral("desktop-schedule-calendar-panel"), Qt::white);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    if (!view.monthMode) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);  // 3 at each side of a cell
        const QDate monday = scheduleWeekStart(view.selected);
        for (int i = 0; i < 7; ++i)
            row->addWidget(dayCell(view, monday.addDays(i), false, panel), 1);
        column->addLayout(row);
        column->addStretch(1);
        return panel;
    }
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    for (const char *day : {"一", "二", "三", "四", "五", "六", "日"}) {
        QLabel *label = styledLabel(QString::fromUtf8(day), 11, QFont::DemiBold, kCellGrey, panel);
        label->setAlignment(Qt::AlignCenter);
        header->addWidget(label, 1);
    }
    column->addLayout(header);
    column->addSpacing(8);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);  // 4 at each side of a cell
    grid->setVerticalSpacing(8);
    const QDate start = scheduleMonthGridStart(view.selected);
    // Row and column give the day offset: row 2, column 3 is day 17 from the start. The headings
    // above run from Monday, so the grid must start on a Monday for them to match.
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 7; ++col)
            grid->addWidget(dayCell(view, start.addDays(7 * row + col), true, panel), row, col);
        grid->setRowStretch(row, 1);
    }
    for (int col = 0; col < 7; ++col)
        grid->setColumnStretch(col, 1);
    column->addLayout(grid, 1);
    return panel;
}

// Builds both pages once. The empty page is added first and a QStackedWidget shows its first page,
// so the panel reads as having no entries until showDay is called.
ScheduleDayPanel::ScheduleDayPanel(std::function<void(const ScheduleEntry &)> openEntry, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-schedule-day-panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    m_title = styledLabel(QString(), 15, QFont::Bold, kCellText, this);
    m_title->setObjectName(QStringLiteral("desktop-schedule-day-title"));
    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(divider(this));

    m_body = new QStackedWidget(this);
    m_empty = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(0);
    emptyColumn->addStretch(1);
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("event_note"), ui::IconStyle::outlined, kCellGrey, 32));
    icon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(icon);
    emptyColumn->addSpacing(10);
    QLabel *empty = styledLabel(QStringLiteral("当天暂无安排"), 13, QFont::Normal, kCellGrey, m_empty);
    empty->setObjectName(QStringLiteral("desktop-schedule-day-empty"));
    empty->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(empty);
    emptyColumn->addStretch(1);
    m_list = new ScheduleDayList(std::move(openEntry), m_body);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);
}

void ScheduleDayPanel::showDay(QDate day, const QList<ScheduleEntry> &entries)
{
    m_title->setText(scheduleDayTitle(day));
    // Called for an empty day too, which clears the previous day's rows behind the empty page.
    // Entries equal to the current ones leave the model untouched, so the scroll position
    // survives.
    m_list->entries()->setEntries(entries);
    m_body->setCurrentWidget(entries.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
}

void ScheduleDayPanel::paintEvent(QPaintEvent *)
{
    paintPanelBox(this, Qt::white);
}

}  // namespace kestrin::schedule
