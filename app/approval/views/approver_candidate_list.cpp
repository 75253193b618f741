/*
 * Shows approver candidates as painted rows that can be ticked and searched.
 * ApproverCandidateModel holds the people and, separately, the ticked ids in order, so a tick
 * belongs to an id and not to a row. The list shows the model through a filter proxy, which asks
 * the model's rowMatches() about each source row. A click or key reaches the delegate's
 * editorEvent(), goes through the proxy to setData() and toggle(), and comes back as dataChanged,
 * which repaints the row.
 */
#include "app/approval/views/approver_candidate_list.h"

#include "app/approval/views/approver_picker_dialog.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/theme/theme_colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace kestrin::approval {

namespace {

constexpr int kRowHeight = 60;
constexpr int kCheckSize = 16;
constexpr int kTextGap = 12;

QFont sizedFont(const QFont &base, int pixelSize)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    return font;
}

// One candidate row: a tick box, the name above the account, a thin divider above every row but
// the first. The texts are drawn as they stand (never as markup).
class ApproverCandidateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height is the same for each row, which the list's uniform item sizes rely on.
        return {std::max(option.rect.width(), 240), kRowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Pen and font are changed below; save and restore keep them from leaking into the next
        // row.
        painter->save();
        const QRect row = option.rect;
        if (option.state.testFlag(QStyle::State_MouseOver) || option.state.testFlag(QStyle::State_HasFocus))
            painter->fillRect(row, QColor::fromRgb(kestrin::ui::colors::kHoverFill));
        // The row number is the filtered one, so the first visible match has no divider wherever
        // it stands in the source.
        if (index.row() > 0)
            painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), QColor::fromRgb(kestrin::ui::colors::kDivider));

        QStyleOptionViewItem check(option);
        check.rect = QRect(row.left(), row.top() + 12, kCheckSize, kCheckSize);
        // The copied state is replaced, not extended, so hover and focus flags do not alter how
        // the box is drawn.
        check.state = QStyle::State_Enabled
                      | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

        // QRect::right() is the last pixel inside, hence the + 1. For a row starting at 0 and 472
        // wide, the text starts at 16 + 12 = 28 and has 471 - 28 = 443 pixels.
        const int left = check.rect.right() + 1 + kTextGap;
        const int width = std::max(0, row.right() - left);
        const QFont nameFont = sizedFont(option.font, 14);
        const QFont subtitleFont = sizedFont(option.font, 12);
        const int nameHeight = QFontMetrics(nameFont).height();
        painter->setFont(nameFont);
        painter->setPen(QColor::fromRgb(kestrin::ui::colors::kTextPrimary));
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(QRect(left, row.top() + 10, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, width));
        painter->setFont(subtitleFont);
        painter->setPen(QColor::fromRgb(kestrin::ui::colors::kTextSecondary));
        const QString subtitle = index.data(ApproverCandidateModel::subtitleRole).toString();
        // The account starts 2 pixels below the name: with a name height of 20, the name covers 10
        // to 30 and the account begins at 32.
        painter->drawText(QRect(left, row.top() + 12 + nameHeight, width, QFontMetrics(subtitleFont).height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(subtitleFont).elidedText(subtitle, Qt::ElideRight, width));
        painter->restore();
    }

    // Returning true tells the view that the event is used up; false leaves it to the view's own
    // handling. The whole row acts as the tick box, as the release is tested against the row and
    // not the box.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        bool toggles = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            toggles = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true;  // the two presses of a double click already ticked and unticked
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            toggles = key == Qt::Key_Space || key == Qt::Key_Select;
        }
        if (!toggles)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // This model is the proxy, and the index belongs to it. The proxy maps both to the source,
        // so a tick lands on the right person while a search is active.
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

}  // namespace

// Keeps the trimmed query and leaves the matching to the model. It hides rows only; the ticked ids
// live in the source model and are not touched.
class ApproverCandidateList::Filter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setQuery(const QString &query)
    {
        const QString trimmed = query.trimmed();
        // Typing a space after "li" gives the same trimmed query, so the rows are not filtered
        // again.
        if (trimmed == m_query)
            return;
        m_query = trimmed;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        // The cast is unchecked: the source must be an ApproverCandidateModel, which the list's
        // constructor ensures.
        const auto *candidates = static_cast<const ApproverCandidateModel *>(sourceModel());
        return candidates->rowMatches(sourceRow, m_query);
    }

private:
    QString m_query;
};

ApproverCandidateModel::ApproverCandidateModel(QList<ApproverCandidate> candidates, QStringList chosen, QObject *parent)
    : QAbstractListModel(parent), m_candidates(std::move(candidates)), m_chosen(std::move(chosen))
{
}

// Takes a row of this model, not of the filtered list; a row out of range does nothing. With a and
// b chosen, toggling a leaves b, and toggling a again gives b, a: a renewed tick goes to the end.
void ApproverCandidateModel::toggle(int row)
{
    if (row < 0 || row >= m_candidates.size())
        return;
    const QString &id = m_candidates[row].id;
    const bool wasChosen = m_chosen.contains(id);
    // removeAll() also clears an id that was passed in more than once, so one untick is enough.
    m_chosen.removeAll(id);
    if (!wasChosen)
        m_chosen.append(id);
    const QModelIndex changed = index(row);
    // The spoken text includes the tick, so it is announced as changed along with the check state.
    Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole, Qt::AccessibleTextRole});
}

// The row must be valid and the query already trimmed, as neither is checked here. A candidate
// without an account can match by name only.
bool ApproverCandidateModel::rowMatches(int row, const QString &query) const
{
    if (query.isEmpty())
        return true;
    const ApproverCandidate &candidate = m_candidates[row];
    return candidate.name.contains(query, Qt::CaseInsensitive)
           || (candidate.account && candidate.account->contains(query, Qt::CaseInsensitive));
}

int ApproverCandidateModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has a count of 0.
    return parent.isValid() ? 0 : int(m_candidates.size());
}

QVariant ApproverCandidateModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_candidates.size())
        return {};
    const ApproverCandidate &candidate = m_candidates[index.row()];
    const bool chosen = m_chosen.contains(candidate.id);
    switch (role) {
    case Qt::DisplayRole:
        return candidate.name;
    case subtitleRole:
        return approverCandidateSubtitle(candidate);
    case idRole:
        return candidate.id;
    case Qt::CheckStateRole:
        return chosen ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        return kestrin::ui::accessibleRowText(
            {candidate.name, approverCandidateSubtitle(candidate), chosen ? QStringLiteral("已选") : QString()});
    default:
        return {};
    }
}

// Sets a wanted state rather than flipping, so writing Checked to a ticked row changes nothing and
// still returns true. Any value other than Checked counts as unticked.
bool ApproverCandidateModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    const bool wanted = value.toInt() == Qt::Checked;
    if (wanted != m_chosen.contains(m_candidates[index.row()].id))
        toggle(index.row());
    return true;
}

Qt::ItemFlags ApproverCandidateModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

// Neither setSourceModel() nor setModel() takes ownership. The filter is a child of the list,
// while the candidates stay with their creator.
ApproverCandidateList::ApproverCandidateList(ApproverCandidateModel *candidates, QWidget *parent)
    : QListView(parent), m_filter(new Filter(this))
{
    m_filter->setSourceModel(candidates);
    setModel(m_filter);
    setItemDelegate(new ApproverCandidateDelegate(this));
    // The view can measure one row and use that size for all, which matters with thousands of
    // rows.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    // This stops editors from opening, but the view still offers events to the delegate first, so
    // ticking works.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setViewportMargins(24, 0, 24, 0);  // the rows line up with the dialog's title and buttons
}

void ApproverCandidateList::setQuery(const QString &query)
{
    m_filter->setQuery(query);
}

}  // namespace kestrin::approval
