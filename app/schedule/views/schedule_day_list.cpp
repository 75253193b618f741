/*
 * Shows one day's entries as painted rows of varying height. ScheduleDayEntryModel holds the
 * entries and asks HeldRows for each row's held text; ScheduleEntryDelegate measures and paints
 * the rows; ScheduleDayList joins them and opens an entry on click or Enter. Measuring and
 * painting share rowFonts and rowGeometry, so a change to the layout must reach both. Measured
 * heights are cached, and the list drops them whenever the model resets or reports changed data.
 */
#include "app/schedule/views/schedule_day_list.h"

#include "app/backend/held_rows.h"
#include "app/schedule/schedule_changes.h"
#include "app/schedule/views/schedule_view_style.h"
#include "app/ui/icons/material_icons.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>

namespace kestrin::schedule {

namespace {

const QColor kTimeInk(0x5A, 0x6B, 0x85);
const QColor kLineInk(0x66, 0x70, 0x85);
const QColor kHeldInk(0xB4, 0x53, 0x09);

constexpr int kRightInset = 6;  // room for the scroll bar's edge
constexpr int kPad = 7;
constexpr int kBarHeight = 34;
// The bar's offset, its width and a gap: 19. The text then starts at 19 + 104 + 8 = 131 and leaves
// 4 + 18 + 6 = 28 free at the right for the chevron. The paint code repeats the bar's 6 and 3 and
// the chevron's 6 as literals, so change them together.
constexpr int kTimeLeft = 6 + 3 + 10;
constexpr int kTimeWidth = 104;
constexpr int kTextLeft = kTimeLeft + kTimeWidth + 8;
constexpr int kChevron = 18;
constexpr int kTextRightRoom = 4 + kChevron + 6;

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The height of text wrapped into width, at most maxLines lines.
int wrappedHeight(const QFont &font, const QString &text, int width, int maxLines)
{
    // Zero marks an absent text; rowGeometry and paint then leave out its gap as well.
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(font);
    // The very tall box lets the text wrap freely, and the width is kept at 1 or more because a
    // narrow list can make the caller's text width negative. Three lines of 20 with maxLines 2
    // come to 60 and are cut to 40; paint clips to that box.
    const int height = metrics.boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap, text).height();
    return qMin(height, maxLines * metrics.lineSpacing());
}

struct RowFonts
{
    QFont time;
    QFont title;
    QFont line;
    QFont held;
};

RowFonts rowFonts(const QFont &base)
{
    // The values fill RowFonts by position, so they must follow the order of its fields.
    return {pixelFont(base, 12, QFont::Bold), pixelFont(base, 14, QFont::DemiBold), pixelFont(base, 12, QFont::Normal),
            pixelFont(base, 12, QFont::DemiBold)};
}

// Where the parts of a row sit, from its text and the row's width.
struct RowGeometry
{
    int divider = 0;  // 1 above every row but the first
    int timeHeight = 0;
    int titleHeight = 0;
    int heldHeight = 0;  // "处理中" or "结果未知，正在核对" under the title, when held
    int lineHeight = 0;
    int height = 0;
};

RowGeometry rowGeometry(const RowFonts &fonts, const QModelIndex &index, int width)
{
    RowGeometry geometry;
    geometry.divider = index.row() > 0 ? 1 : 0;
    // Must equal the textWidth in paint, or the text wraps differently from the height reserved
    // for it. For a row 400 wide both give 235: here 400 - 6 - 131 - 28, there 394 - 131 - 28 on a
    // body already short of the right inset.
    const int textWidth = width - kRightInset - kTextLeft - kTextRightRoom;
    geometry.timeHeight = wrappedHeight(fonts.time, index.data(ScheduleDayEntryModel::kTimeRole).toString(), kTimeWidth, 2);
    geometry.titleHeight = wrappedHeight(fonts.title, index.data(Qt::DisplayRole).toString(), textWidth, 2);
    geometry.heldHeight = wrappedHeight(fonts.held, index.data(ScheduleDayEntryModel::kHeldRole).toString(), textWidth, 2);
    geometry.lineHeight = wrappedHeight(fonts.line, index.data(ScheduleDayEntryModel::kSecondLineRole).toString(), textWidth, 4);
    const int texts = geometry.titleHeight + (geometry.heldHeight > 0 ? 3 + geometry.heldHeight : 0) +
                      (geometry.lineHeight > 0 ? 3 + geometry.lineHeight : 0);
    geometry.height = geometry.divider + 2 * kPad + std::max({kBarHeight, geometry.timeHeight, texts});
    return geometry;
}

class ScheduleEntryDelegate : public QStyledItemDelegate
{
public:
    explicit ScheduleEntryDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

    // Row heights wrap three texts, so they are kept per width until the entries change: a layout
    // at a width seen before (a resize back, a reset to the same entries' count) measures nothing.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int width = m_view->viewport()->width();
        // Width in the upper half, row in the lower, so one hash serves many widths. The key knows
        // nothing of the text, which is why forgetHeights must run whenever a row's content
        // changes.
        const qint64 key = (qint64(width) << 32) | quint32(index.row());
        if (const auto known = m_heights.constFind(key); known != m_heights.cend())
            return QSize(width, *known);
        // Dragging a window's edge adds an entry per row at every new width; emptying the table
        // past the limit bounds it at the cost of measuring again.
        if (m_heights.size() > kMaxKeptHeights)
            m_heights.clear();
        const int height = rowGeometry(rowFonts(option.font), index, width).height;
        m_heights.insert(key, height);
        return QSize(width, height);
    }
    void forgetHeights() { m_heights.clear(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const RowFonts fonts = rowFonts(option.font);
        // Measured again rather than taken from m_heights, which keeps only the total while
        // painting needs the height of each part.
        const RowGeometry geometry = rowGeometry(fonts, index, option.rect.width());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect.adjusted(0, 0, -kRightInset, 0);
        if (geometry.divider)
            painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), style::kPanelBorder);
        const QRect body = row.adjusted(0, geometry.divider, 0, 0);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(body), 8, 8);
            painter->fillPath(fill, QColor(0xF3, 0xF6, 0xFB));
        }
        const int top = body.top() + kPad;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(body.left() + 6, top, 3, kBarHeight), 1, 1);
        painter->fillPath(bar, style::kCellBlue);

        // Text past its line limit is cut off by the clip. The save and restore around it matter:
        // a clip left behind would hide the chevron, which is drawn later outside these boxes.
        const auto text = [painter](const QRect &box, const QFont &font, const QColor &ink, const QString &value) {
            painter->save();
            painter->setClipRect(box);
            painter->setFont(font);
            painter->setPen(ink);
            painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value);
            painter->restore();
        };
        text(QRect(body.left() + kTimeLeft, top, kTimeWidth, geometry.timeHeight), fonts.time, kTimeInk,
             index.data(ScheduleDayEntryModel::kTimeRole).toString());
        const int textWidth = body.width() - kTextLeft - kTextRightRoom;
        text(QRect(body.left() + kTextLeft, top, textWidth, geometry.titleHeight), fonts.title, style::kCellText,
             index.data(Qt::DisplayRole).toString());
        int below = top + geometry.titleHeight;
        if (geometry.heldHeight > 0) {
            text(QRect(body.left() + kTextLeft, below + 3, textWidth, geometry.heldHeight), fonts.held, kHeldInk,
                 index.data(ScheduleDayEntryModel::kHeldRole).toString());
            below += 3 + geometry.heldHeight;
        }
        if (geometry.lineHeight > 0)
            text(QRect(body.left() + kTextLeft, below + 3, textWidth, geometry.lineHeight), fonts.line, kLineInk,
                 index.data(ScheduleDayEntryModel::kSecondLineRole).toString());
        // Passing the device's pixel ratio lets the icon be rendered for the screen it is painted
        // on, so it stays sharp on a scaled display.
        const QPixmap chevron = ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, style::kCellGrey, kChevron,
                                                   painter->device()->devicePixelRatioF());
        painter->drawPixmap(body.right() - 6 - kChevron, body.center().y() - kChevron / 2, chevron);
        painter->restore();
    }

private:
    static constexpr qsizetype kMaxKeptHeights = 100000;

    QListView *m_view;
    mutable QHash<qint64, int> m_heights;  // by width and row
};

}  // namespace

// HeldRows gets a function from row to ledger key; an entry without a positive id yields an empty
// key. The function reads m_entries when called, so it follows later setEntries calls, and the row
// must be in range.
ScheduleDayEntryModel::ScheduleDayEntryModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_held(new backend::HeldRows(this, [this](int row) {
        const ScheduleEntry &entry = m_entries.at(row);
        return entry.id && *entry.id > 0 ? scheduleChangeKey(*entry.id) : QString();
    }))
{
    connect(m_held, &backend::HeldRows::rowsChanged, this,
            [this](int first, int last) { Q_EMIT dataChanged(index(first), index(last), {kHeldRole, Qt::AccessibleTextRole}); });
}

void ScheduleDayEntryModel::followChanges(std::shared_ptr<backend::ChangeLedger> ledger)
{
    m_held->follow(std::move(ledger));
}

void ScheduleDayEntryModel::setEntries(const QList<ScheduleEntry> &entries)
{
    // A reset makes the view drop its current row and the list its cached heights, so an unchanged
    // refresh must stop here.
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

// Searches from the top and returns the first match. The row holds only until the next setEntries
// that brings different entries.
int ScheduleDayEntryModel::rowOfKey(const QString &rowKey) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (scheduleEntryRowKey(m_entries[i]) == rowKey)
            return int(i);
    return -1;
}

int ScheduleDayEntryModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so only the invisible root reports rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ScheduleDayEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ScheduleEntry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return entry.title;
    case kTimeRole:
        return entry.timeText;
    case kSecondLineRole:
        return scheduleEntrySecondLine(entry);
    case kRowKeyRole:
        return scheduleEntryRowKey(entry);
    case kHeldRole:
        return m_held->text(index.row());
    case Qt::AccessibleTextRole: {
        QStringList parts{entry.timeText, entry.title, m_held->text(index.row()), scheduleEntrySecondLine(entry)};
        // Drops missing parts so no double spaces remain: "09:00", "Review", no held text and
        // "Room 2" read as "09:00 Review Room 2".
        parts.removeAll(QString());
        return parts.join(QLatin1Char(' ')).trimmed();
    }
    default:
        return {};
    }
}

// The model and the delegate are children of the list. For the delegate this is needed, since
// setItemDelegate does not take ownership.
ScheduleDayList::ScheduleDayList(std::function<void(const ScheduleEntry &)> open, QWidget *parent)
    : QListView(parent), m_model(new ScheduleDayEntryModel(this)), m_open(std::move(open))
{
    setObjectName(QStringLiteral("desktop-schedule-item-list"));
    setAccessibleName(QStringLiteral("当天日程"));
    setModel(m_model);
    auto *delegate = new ScheduleEntryDelegate(this);
    setItemDelegate(delegate);
    // Cleared before the entries are swapped, since a new entry in row 3 would otherwise inherit
    // the height of the old row 3.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, delegate, &ScheduleEntryDelegate::forgetHeights);
    // A held text that comes or goes changes its row's height.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this, delegate] {
        // The heights go first, so the layout scheduled next cannot read the old ones. All rows
        // are dropped, not just those in the changed range.
        delegate->forgetHeights();
        scheduleDelayedItemsLayout();
    });
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Nothing needs sideways scrolling, because sizeHint makes each row as wide as the viewport
    // and the text wraps within it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView{background:transparent;border:none;padding-top:4px;}"));
    connect(this, &QListView::clicked, this, &ScheduleDayList::open);
}

QRect ScheduleDayList::entryRect(const QString &rowKey)
{
    const int row = m_model->rowOfKey(rowKey);
    if (row < 0)
        return {};
    const QModelIndex index = m_model->index(row);
    // Scrolling has to come before visualRect, whose result is in viewport coordinates and would
    // be out of date after a scroll. Asking for the rectangle can therefore move the list.
    scrollTo(index);
    return visualRect(index);
}

void ScheduleDayList::open(const QModelIndex &index)
{
    // Shared by click and Enter. An invalid index, or a list built with an empty callback, does
    // nothing.
    if (index.isValid() && index.row() < m_model->entries().size() && m_open)
        m_open(m_model->entries()[index.row()]);
}

void ScheduleDayList::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        open(currentIndex());
        // Returning without the base call keeps the key from also triggering the view's own
        // handling. Other keys, and Enter without a current row, go on to QListView, which moves
        // the current row with the arrows.
        return;
    }
    QListView::keyPressEvent(event);
}

void ScheduleDayList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // No forgetHeights is needed here: the width is part of the cache key, so a new width is
    // measured and an earlier one is found again.
    scheduleDelayedItemsLayout();  // wrapped rows take the new width
}

}  // namespace kestrin::schedule
