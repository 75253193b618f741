/*
 * Shows people as tickable rows and keeps the selection in GroupCandidateModel, apart from the
 * rows, so filtering does not lose ticks. GroupCandidateFilter narrows the rows by a query,
 * GroupCandidateDelegate paints them and turns clicks into setData calls, and GroupCandidateList
 * adds the keyboard. Both input paths end in setSelected, which updates the selection and then
 * signals. The lock is checked on those paths, before setSelected.
 */
#include "app/messaging/groups/group_candidate_list.h"

#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/im_avatar_painter.h"
#include "app/ui/format/accessible_row_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kestrin::messaging {

namespace group_candidate_parts {

constexpr int kAvatarSize = 30;
constexpr int kCheckSize = 18;
const QColor kCheckedColor{0x1F, 0x4B, 0x8F};

ImAvatarLook avatarLook(const GroupMemberCandidate &candidate)
{
    ImAvatarLook look;
    look.initial = candidate.initial;
    look.backgroundColor = candidate.avatarColor;
    look.size = kAvatarSize;
    look.imageUrl = candidate.avatarUrl.value_or(QString());
    look.cornerFactor = 0.5;
    return look;
}

// Sizes are in pixels, so the text fits the fixed row height whatever point size the view's font
// has.
QFont sizedFont(const QFont &base, int pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void paintCheckBox(QPainter &painter, const QRectF &box, bool checked)
{
    // The outline is inset by 0.75, half the pen width of 1.5, so the stroke stays within the box
    // and is not cut off.
    painter.setPen(QPen(checked ? kCheckedColor : QColor(0x9C, 0xA3, 0xAF), 1.5));
    painter.setBrush(checked ? kCheckedColor : QColor(Qt::white));
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    if (!checked)
        return;
    QPainterPath tick;
    // Tick points are fractions of the box, so they scale with it: in an 18 pixel box the stroke
    // starts 4.32 from the left and 9.36 from the top.
    tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
    tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

void paintTagChip(QPainter &painter, const QFont &font, const QString &tag, const QRectF &chip)
{
    // One tag text gets the blue colours; any other gets the green ones.
    const bool inside = tag == QStringLiteral("内部");
    painter.setPen(Qt::NoPen);
    painter.setBrush(inside ? QColor(0xE8, 0xF1, 0xFD) : QColor(0xE7, 0xF6, 0xEC));
    painter.drawRoundedRect(chip, 4, 4);
    painter.setFont(font);
    painter.setPen(inside ? QColor(0x1E, 0x6F, 0xD9) : QColor(0x2E, 0x7D, 0x32));
    painter.drawText(chip, Qt::AlignCenter, tag);
}

}  // namespace group_candidate_parts

GroupCandidateModel::GroupCandidateModel(QList<GroupMemberCandidate> candidates, const QList<qint64> &initiallySelected,
                                         QObject *parent)
    : QAbstractListModel(parent), m_candidates(std::move(candidates))
{
    // Maps each user id to its row, so a tick can be announced without a search. Candidate ids are
    // expected to be unique, as the map holds one row per id.
    for (int row = 0; row < m_candidates.size(); ++row)
        m_rowOfUser.insert(m_candidates[row].userId, row);
    // Keeps the given order and drops repeats: 5, 3, 5 becomes 5, 3. Ids without a candidate row
    // stay selected too and count in selectedIds.
    for (const qint64 id : initiallySelected)
        if (!m_selected.contains(id))
            m_selected.append(id);
}

// Works under the lock as well, for callers in code; user input has to come through toggle or
// setData. Newly ticked ids go to the end, so unticking and ticking someone again moves them last.
void GroupCandidateModel::setSelected(qint64 userId, bool selected)
{
    // No change means no signals, which spares listeners needless refreshes.
    if (selected == m_selected.contains(userId))
        return;
    if (selected)
        m_selected.append(userId);
    else
        m_selected.removeAll(userId);
    // A selected id may have no row; then there is nothing to repaint, but selectionChanged is
    // still sent.
    if (const auto found = m_rowOfUser.constFind(userId); found != m_rowOfUser.cend()) {
        const QModelIndex changed = index(*found);
        Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole, Qt::AccessibleTextRole});
    }
    Q_EMIT selectionChanged(userId);
}

// Takes a row of this model, not of the filter. The range check also covers the -1 an invalid
// index gives.
void GroupCandidateModel::toggle(int row)
{
    if (m_locked || row < 0 || row >= m_candidates.size())
        return;
    const qint64 id = m_candidates[row].userId;
    setSelected(id, !isSelected(id));
}

int GroupCandidateModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_candidates.size());
}

QVariant GroupCandidateModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_candidates.size())
        return {};
    const GroupMemberCandidate &candidate = m_candidates[index.row()];
    const bool selected = isSelected(candidate.userId);
    switch (role) {
    case Qt::DisplayRole:
        return candidate.name;
    case Qt::AccessibleTextRole:
        return ui::accessibleRowText({candidate.name, candidate.subtitle, selected ? QStringLiteral("已选") : QString()});
    case taggedAccessibleTextRole:
        return ui::accessibleRowText(
            {candidate.name, candidate.tag.trimmed(), candidate.subtitle, selected ? QStringLiteral("已选") : QString()});
    case Qt::CheckStateRole:
        return selected ? Qt::Checked : Qt::Unchecked;
    case userIdRole:
        return candidate.userId;
    case subtitleRole:
        return candidate.subtitle;
    case tagRole:
        return candidate.tag;
    case avatarLookRole:
        return QVariant::fromValue(group_candidate_parts::avatarLook(candidate));
    default:
        return {};
    }
}

bool GroupCandidateModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || m_locked)
        return false;
    // Only Checked ticks; Unchecked and PartiallyChecked both untick. The call reports success
    // even when the tick was already as asked.
    setSelected(m_candidates[index.row()].userId, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags GroupCandidateModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

void GroupCandidateFilter::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Re-tests the rows against the new query; the ticks live in the source model and are
    // unaffected.
    invalidateRowsFilter();
}

QVariant GroupCandidateFilter::data(const QModelIndex &index, int role) const
{
    // When tags are painted, assistive tools asking for the usual text get the variant that
    // includes the tag, so both show the same facts.
    if (role == Qt::AccessibleTextRole && m_showsTags)
        role = GroupCandidateModel::taggedAccessibleTextRole;
    return QSortFilterProxyModel::data(index, role);
}

bool GroupCandidateFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The filter depends on this model's candidate list; with another source model the cast gives
    // null and no row is accepted.
    const auto *candidates = qobject_cast<const GroupCandidateModel *>(sourceModel());
    return candidates && groupCandidateMatches(candidates->candidates()[sourceRow], m_query);
}

// The view owns the delegate and the delegate owns the avatar loads. The viewport is repainted on
// their changes, so a picture that arrives late replaces what was painted before.
GroupCandidateDelegate::GroupCandidateDelegate(QAbstractItemView *view, bool showTags)
    : QStyledItemDelegate(view), m_avatars(new AvatarImageLoads(this)), m_showTags(showTags)
{
    m_avatars->repaintOnChange(view->viewport());
}

QSize GroupCandidateDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is fixed, which the list's uniform item sizes rely on; the width has a floor of
    // 240.
    return {std::max(option.rect.width(), 240), kRowHeight};
}

// Lays the row out from both ends, avatar left and check box right, and gives the text what
// remains. In a row from x 0 to 399 the avatar ends at 38 and the box starts at 373, so text
// starts at 50 and is 373 - 12 - 50 = 311 wide.
void GroupCandidateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace group_candidate_parts;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillRect(row, QColor(0xF5, 0xF8, 0xFC));

    const auto look = index.data(GroupCandidateModel::avatarLookRole).value<ImAvatarLook>();
    m_avatars->request(look);
    // center() names a whole pixel, and 0.5 moves to its middle. A row at y 0 with height 56 has
    // centre 27, so the avatar starts at 27 - 15 + 0.5 = 12.5.
    const QRectF avatar(row.left() + 8, row.center().y() - kAvatarSize / 2.0 + 0.5, kAvatarSize, kAvatarSize);
    paintImAvatar(*painter, avatar, look);
    const QRectF check(row.right() - 8 - kCheckSize, row.center().y() - kCheckSize / 2.0 + 0.5, kCheckSize, kCheckSize);
    paintCheckBox(*painter, check, index.data(Qt::CheckStateRole).toInt() == Qt::Checked);

    const qreal left = avatar.right() + 12;
    const qreal width = std::max<qreal>(0, check.left() - 12 - left);
    // Line breaks and runs of blanks fold to single spaces, as the name has one line.
    const QString name = index.data(Qt::DisplayRole).toString().simplified();
    const QString tag = m_showTags ? index.data(GroupCandidateModel::tagRole).toString().trimmed() : QString();
    const QString label = index.data(GroupCandidateModel::subtitleRole).toString().simplified();

    const QFont tagFont = sizedFont(option.font, 10, QFont::Medium);
    const QFontMetricsF tagMetrics(tagFont);
    const qreal tagWidth = tag.isEmpty() ? 0 : tagMetrics.horizontalAdvance(tag) + 12;
    const QFont nameFont = sizedFont(option.font, 13, QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    // The chip's width and a gap of 6 are set aside before the name is shortened, so a long name
    // cannot push the chip into the check box. With 311 available and a tag 20 wide, the chip
    // takes 32 and the name gets 311 - 38 = 273.
    const qreal nameSpace = std::max<qreal>(0, width - (tagWidth > 0 ? tagWidth + 6 : 0));
    const QString shownName = nameMetrics.elidedText(name, Qt::ElideRight, nameSpace);
    const qreal nameTop = row.top() + 9;
    painter->setFont(nameFont);
    painter->setPen(QColor(0x1F, 0x29, 0x37));
    painter->drawText(QRectF(left, nameTop, nameSpace, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (tagWidth > 0) {
        // Placed after the shortened name's real width, so the chip follows a short name closely
        // and is not pushed to the right edge.
        const QRectF chip(left + nameMetrics.horizontalAdvance(shownName) + 6,
                          nameTop + (nameMetrics.height() - tagMetrics.height() - 2) / 2.0, tagWidth, tagMetrics.height() + 2);
        paintTagChip(*painter, tagFont, tag, chip);
    }

    const QFont labelFont = sizedFont(option.font, 11, QFont::Normal);
    const QFontMetricsF labelMetrics(labelFont);
    painter->setFont(labelFont);
    painter->setPen(QColor(0x8A, 0x94, 0xA3));
    painter->drawText(QRectF(left, nameTop + nameMetrics.height() + 3, width, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      labelMetrics.elidedText(label, Qt::ElideRight, width));

    painter->setPen(QColor(0xEE, 0xF1, 0xF5));
    painter->drawLine(QPointF(left, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
    painter->restore();
}

bool GroupCandidateDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;  // a double click is two toggles already
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // The release must still be inside the row, so dragging off before letting go cancels the
    // click.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    // The tick is toggled through the view's model, so the filter maps the row to the source.
    // While that is locked, setData refuses and the tick stays.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// The model belongs to the caller and must outlive its use here; filter and delegate are children
// of the list.
GroupCandidateList::GroupCandidateList(GroupCandidateModel *candidates, bool showTags, QWidget *parent)
    : QListView(parent), m_candidates(candidates), m_filter(new GroupCandidateFilter(this))
{
    m_filter->setSourceModel(candidates);
    m_filter->setShowsTags(showTags);
    setModel(m_filter);
    setItemDelegate(new GroupCandidateDelegate(this, showTags));
    setUniformItemSizes(true);
    // Mouse tracking and the hover attribute make rows repaint as the pointer moves without a
    // button held; paint() needs that for its highlight.
    setMouseTracking(true);
    // Ticks are model data, so the view's own selection is off. The current index still exists,
    // and the keyboard uses it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_Hover);
}

// Space, Return and Enter toggle the current row; other keys, or no current row, keep the list's
// usual handling.
void GroupCandidateList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool tickKey = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!tickKey || !currentIndex().isValid()) {
        QListView::keyPressEvent(event);
        return;
    }
    // Filtered rows are numbered anew: if the search leaves source rows 3 and 8, current row 1
    // means row 8.
    m_candidates->toggle(m_filter->mapToSource(currentIndex()).row());
    // Accepted even when the lock made toggle do nothing, so Return does not travel on to the
    // dialog and press a default button.
    event->accept();
}

}  // namespace kestrin::messaging
