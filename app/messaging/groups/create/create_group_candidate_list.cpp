#include "app/messaging/groups/create/create_group_candidate_list.h"

#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/im_avatar_painter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace kestrin::messaging {

namespace {

constexpr int kCandidateAvatar = 30;

ImAvatarLook candidateAvatarLook(const GroupMemberCandidate &candidate)
{
    ImAvatarLook look;
    look.initial = candidate.initial;
    look.backgroundColor = candidate.avatarColor;
    look.size = kCandidateAvatar;
    look.imageUrl = candidate.avatarUrl.value_or(QString());
    look.cornerFactor = 0.5;
    return look;
}

QFont candidateFont(const QFont &base, qreal pointSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(int(pointSize));
    font.setWeight(weight);
    return font;
}

}  // namespace

CreateGroupCandidateModel::CreateGroupCandidateModel(CreateGroupDialogState *state, QObject *parent)
    : QAbstractListModel(parent), m_state(state)
{
    const QList<GroupMemberCandidate> &candidates = m_state->inputs().candidates;
    for (int row = 0; row < candidates.size(); ++row)
        m_rowOfUser.insert(candidates[row].userId, row);
    connect(m_state, &CreateGroupDialogState::selectionChanged, this, [this](qint64 userId) {
        const auto found = m_rowOfUser.constFind(userId);
        if (found == m_rowOfUser.cend())
            return;
        const QModelIndex changed = index(*found);
        Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole});
    });
}

int CreateGroupCandidateModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_state->inputs().candidates.size());
}

QVariant CreateGroupCandidateModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GroupMemberCandidate &candidate = m_state->inputs().candidates[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return candidate.name;
    case Qt::CheckStateRole:
        return m_state->isSelected(candidate.userId) ? Qt::Checked : Qt::Unchecked;
    case userIdRole:
        return candidate.userId;
    case subtitleRole:
        return candidate.subtitle;
    case tagRole:
        return candidate.tag;
    case avatarLookRole:
        return QVariant::fromValue(candidateAvatarLook(candidate));
    default:
        return {};
    }
}

bool CreateGroupCandidateModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || m_state->submitting())
        return false;
    m_state->setSelected(m_state->inputs().candidates[index.row()].userId, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CreateGroupCandidateModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

CreateGroupCandidateFilter::CreateGroupCandidateFilter(CreateGroupDialogState *state, QObject *parent)
    : QSortFilterProxyModel(parent), m_state(state)
{
    connect(m_state, &CreateGroupDialogState::searchChanged, this, [this] { invalidateRowsFilter(); });
}

bool CreateGroupCandidateFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return groupCandidateMatches(m_state->inputs().candidates[sourceRow], m_state->searchText());
}

CreateGroupCandidateDelegate::CreateGroupCandidateDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view), m_avatars(new AvatarImageLoads(this))
{
    connect(m_avatars, &AvatarImageLoads::pictureSettled, view->viewport(), [viewport = view->viewport()] { viewport->update(); });
}

QSize CreateGroupCandidateDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(240, kRowHeight);
}

QRect CreateGroupCandidateDelegate::checkBoxRect(const QRect &row)
{
    return QRect(row.right() - 4 - 20, row.center().y() - 10, 20, 20);
}

void CreateGroupCandidateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillRect(row, QColor(0xF5, 0xF8, 0xFC));

    const auto look = index.data(CreateGroupCandidateModel::avatarLookRole).value<ImAvatarLook>();
    m_avatars->request(look);
    const QRectF avatar(row.left() + 4, row.center().y() - kCandidateAvatar / 2.0, kCandidateAvatar, kCandidateAvatar);
    paintImAvatar(*painter, avatar, look);

    const QRect box = checkBoxRect(row);
    const int textLeft = int(avatar.right()) + 12;
    const int textRight = box.left() - 12;
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString tag = index.data(CreateGroupCandidateModel::tagRole).toString();
    const QString group = index.data(CreateGroupCandidateModel::subtitleRole).toString();

    const QFont tagFont = candidateFont(option.font, 10, QFont::Medium);
    const QFontMetrics tagMetrics(tagFont);
    const int tagWidth = tag.isEmpty() ? 0 : tagMetrics.horizontalAdvance(tag) + 12;
    const QFont nameFont = candidateFont(option.font, 13, QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    const int nameSpace = std::max(0, textRight - textLeft - (tagWidth > 0 ? tagWidth + 6 : 0));
    const QString shownName = nameMetrics.elidedText(name, Qt::ElideRight, nameSpace);
    const int nameTop = row.top() + 9;
    painter->setFont(nameFont);
    painter->setPen(QColor(0x1F, 0x29, 0x37));
    painter->drawText(QRect(textLeft, nameTop, nameSpace, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shownName);

    if (tagWidth > 0) {
        const bool inside = tag == QStringLiteral("内部");
        const QRectF chip(textLeft + nameMetrics.horizontalAdvance(shownName) + 6,
                          nameTop + (nameMetrics.height() - tagMetrics.height() - 2) / 2.0, tagWidth, tagMetrics.height() + 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(inside ? QColor(0xE8, 0xF1, 0xFD) : QColor(0xE7, 0xF6, 0xEC));
        painter->drawRoundedRect(chip, 4, 4);
        painter->setFont(tagFont);
        painter->setPen(inside ? QColor(0x1E, 0x6F, 0xD9) : QColor(0x2E, 0x7D, 0x32));
        painter->drawText(chip, Qt::AlignCenter, tag);
    }

    const QFont groupFont = candidateFont(option.font, 11, QFont::Normal);
    const QFontMetrics groupMetrics(groupFont);
    painter->setFont(groupFont);
    painter->setPen(QColor(0x8A, 0x94, 0xA3));
    painter->drawText(QRect(textLeft, nameTop + nameMetrics.height() + 3, std::max(0, textRight - textLeft), groupMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, groupMetrics.elidedText(group, Qt::ElideRight, std::max(0, textRight - textLeft)));

    QStyleOptionButton check;
    check.rect = box;
    check.state = QStyle::State_Enabled
                  | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);

    painter->setPen(QColor(0xEE, 0xF1, 0xF5));
    painter->drawLine(QPointF(textLeft, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
    painter->restore();
}

bool CreateGroupCandidateDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;  // a double click is two toggles already
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

CreateGroupCandidateList::CreateGroupCandidateList(CreateGroupDialogState *state, QWidget *parent)
    : QListView(parent)
{
    auto *model = new CreateGroupCandidateModel(state, this);
    m_filter = new CreateGroupCandidateFilter(state, this);
    m_filter->setSourceModel(model);
    setModel(m_filter);
    setItemDelegate(new CreateGroupCandidateDelegate(this));
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_Hover);
}

}  // namespace kestrin::messaging
