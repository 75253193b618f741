#include "app/messaging/groups/panel/add_member_dialog.h"

#include "app/messaging/groups/panel/group_panel_style.h"
#include "app/messaging/groups/panel/group_roles.h"
#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/im_avatar_painter.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/icons/material_icons.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::messaging {

namespace add_member_parts {

constexpr int kCandidateAvatar = 30;
constexpr int kCheckSize = 18;

ImAvatarLook candidateAvatarLook(const GroupMemberCandidate &candidate)
{
    ImAvatarLook look;
    look.initial = candidate.initial;
    look.backgroundColor = candidate.avatarColor;
    look.size = kCandidateAvatar;
    look.imageUrl = candidate.avatarUrl.value_or(QString());
    return look;
}

void paintCheckBox(QPainter &painter, const QRectF &box, bool checked)
{
    painter.setPen(QPen(checked ? kGroupPrimaryColor : QColor(0x9C, 0xA3, 0xAF), 1.5));
    painter.setBrush(checked ? kGroupPrimaryColor : QColor(Qt::white));
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    if (!checked)
        return;
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
    tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

QString selectedCountText(int count)
{
    return QStringLiteral("已选 %1 人").arg(count);
}

// Space or Enter ticks the current candidate, as a click does: the list is usable from the keyboard.
class CandidateKeyToggle : public QObject {
public:
    CandidateKeyToggle(QListView *list, GroupCandidateListModel *model, GroupCandidateFilter *filter)
        : QObject(list), m_list(list), m_model(model), m_filter(filter)
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = m_list->currentIndex();
        if ((key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) || !current.isValid())
            return false;
        m_model->toggle(m_filter->mapToSource(current).row());
        return true;
    }

private:
    QListView *m_list;
    GroupCandidateListModel *m_model;
    GroupCandidateFilter *m_filter;
};

}  // namespace add_member_parts


QList<GroupMemberCandidate> addableGroupCandidates(const QList<GroupMemberCandidate> &candidates, const ChatGroup &group)
{
    QSet<qint64> present;
    for (const ChatGroupMember &member : activeGroupMembers(group))
        present.insert(member.userId);
    QList<GroupMemberCandidate> addable;
    for (const GroupMemberCandidate &candidate : candidates)
        if (!present.contains(candidate.userId))
            addable.append(candidate);
    return addable;
}

bool groupCandidateMatches(const GroupMemberCandidate &candidate, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    return QStringLiteral("%1 %2 %3").arg(candidate.name, candidate.subtitle, candidate.tag).toLower().contains(needle);
}

GroupCandidateListModel::GroupCandidateListModel(QList<GroupMemberCandidate> candidates, QObject *parent)
    : QAbstractListModel(parent), m_candidates(std::move(candidates))
{
}

void GroupCandidateListModel::toggle(int row)
{
    if (row < 0 || row >= m_candidates.size())
        return;
    const qint64 id = m_candidates.at(row).userId;
    if (!m_selected.removeOne(id))
        m_selected.append(id);
    Q_EMIT dataChanged(index(row), index(row), {SelectedRole, Qt::AccessibleTextRole});
    Q_EMIT selectionChanged();
}

int GroupCandidateListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_candidates.size());
}

QVariant GroupCandidateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_candidates.size())
        return {};
    const GroupMemberCandidate &candidate = m_candidates.at(index.row());
    if (role == Qt::DisplayRole)
        return candidate.name;
    if (role == SelectedRole)
        return m_selected.contains(candidate.userId);
    if (role == Qt::AccessibleTextRole)
        return candidate.name + QStringLiteral("，") + candidate.subtitle +
               (m_selected.contains(candidate.userId) ? QStringLiteral("，已选") : QString());
    return {};
}

void GroupCandidateFilter::setQuery(const QString &query)
{
    m_query = query;
    invalidateFilter();
}

bool GroupCandidateFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *candidates = qobject_cast<const GroupCandidateListModel *>(sourceModel());
    return candidates && groupCandidateMatches(candidates->candidateAt(sourceRow), m_query);
}

GroupCandidateDelegate::GroupCandidateDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view), m_loads(new AvatarImageLoads(this))
{
    connect(m_loads, &AvatarImageLoads::pictureSettled, view, [view] { view->viewport()->update(); });
}

QSize GroupCandidateDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), kRowHeight};
}

void GroupCandidateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *filter = qobject_cast<const QSortFilterProxyModel *>(index.model());
    const auto *candidates = filter ? qobject_cast<const GroupCandidateListModel *>(filter->sourceModel()) : nullptr;
    if (!candidates)
        return;
    const GroupMemberCandidate &candidate = candidates->candidateAt(filter->mapToSource(index).row());
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, QColor(0xF5, 0xF7, 0xFA));
    const ImAvatarLook look = add_member_parts::candidateAvatarLook(candidate);
    m_loads->request(look);
    const QRectF avatar(rect.left() + 8, rect.center().y() - add_member_parts::kCandidateAvatar / 2.0 + 0.5, add_member_parts::kCandidateAvatar, add_member_parts::kCandidateAvatar);
    paintImAvatar(*painter, avatar, look);
    const QRectF check(rect.right() - 8 - add_member_parts::kCheckSize, rect.center().y() - add_member_parts::kCheckSize / 2.0 + 0.5, add_member_parts::kCheckSize, add_member_parts::kCheckSize);
    add_member_parts::paintCheckBox(*painter, check, index.data(GroupCandidateListModel::SelectedRole).toBool());

    const qreal left = avatar.right() + 12;
    const qreal width = std::max<qreal>(0, check.left() - 12 - left);
    QFont nameFont = option.font;
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    QFont labelFont = option.font;
    labelFont.setPixelSize(11);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF labelMetrics(labelFont);
    painter->setFont(nameFont);
    painter->setPen(QColor(0x1F, 0x29, 0x37));
    painter->drawText(QRectF(left, rect.top() + 8, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(candidate.name.simplified(), Qt::ElideRight, width));
    painter->setFont(labelFont);
    painter->setPen(QColor(0x8A, 0x94, 0xA6));
    painter->drawText(QRectF(left, rect.top() + 29, width, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      labelMetrics.elidedText(candidate.subtitle.simplified(), Qt::ElideRight, width));
    painter->restore();
}

QCoro::Task<std::optional<QList<qint64>>> showAddMemberDialog(QWidget *anchor, QList<GroupMemberCandidate> candidates)
{
    if (!anchor)
        co_return std::nullopt;
    const int panelShare = 76;
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(anchor, [&](ui::CenteredDialog *dialog) {
        auto *body = new QWidget(dialog);
        body->setObjectName(QStringLiteral("group-add-member-dialog"));
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);

        auto *search = new QLineEdit(body);
        search->setObjectName(QStringLiteral("group-add-member-search"));
        search->setPlaceholderText(QStringLiteral("搜索可添加成员"));
        search->addAction(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, QColor(0x8A, 0x94, 0xA6), 18),
                          QLineEdit::LeadingPosition);
        search->setClearButtonEnabled(true);
        search->setFocusPolicy(Qt::ClickFocus);
        search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #D5DCE6; border-radius: 8px; padding: 6px 8px;"
                                             " background: white; font-size: 13px; }"));
        column->addWidget(search);

        auto *count = new QLabel(add_member_parts::selectedCountText(0), body);
        count->setObjectName(QStringLiteral("group-add-member-count"));
        count->setStyleSheet(QStringLiteral("color: #4B5563; font-size: 12px;"));
        column->addWidget(count);

        auto *error = new QLabel(body);
        error->setObjectName(QStringLiteral("group-add-member-error"));
        error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kGroupErrorTextColor.name()));
        error->hide();
        column->addWidget(error);

        auto *model = new GroupCandidateListModel(std::move(candidates), body);
        auto *filter = new GroupCandidateFilter(body);
        filter->setSourceModel(model);
        auto *list = new QListView(body);
        list->setObjectName(QStringLiteral("group-add-member-list"));
        list->setModel(filter);
        list->setItemDelegate(new GroupCandidateDelegate(list));
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFrameShape(QFrame::NoFrame);
        list->setMouseTracking(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMinimumHeight(GroupCandidateDelegate::kRowHeight * 3);
        auto *empty = new QLabel(QStringLiteral("没有可添加的成员"), body);
        empty->setObjectName(QStringLiteral("group-add-member-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: #8A94A6; font-size: 13px; padding: 24px;"));
        auto *listHolder = new QWidget(body);
        auto *stack = new QStackedLayout(listHolder);
        stack->addWidget(list);
        stack->addWidget(empty);
        column->addWidget(listHolder, 1);

        auto *confirm = new QPushButton(QStringLiteral("确认添加"), body);
        confirm->setObjectName(QStringLiteral("group-add-member-confirm"));
        confirm->setAutoDefault(false);
        confirm->setCursor(Qt::PointingHandCursor);
        confirm->setMinimumHeight(40);
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                              " font-weight: 600; font-size: 14px; }")
                                   .arg(kGroupPrimaryColor.name()));
        column->addWidget(confirm);

        const auto showListOrEmpty = [stack, list, empty, filter] {
            stack->setCurrentWidget(filter->rowCount() > 0 ? static_cast<QWidget *>(list) : empty);
        };
        showListOrEmpty();
        QObject::connect(search, &QLineEdit::textChanged, body, [filter, showListOrEmpty](const QString &text) {
            filter->setQuery(text);
            showListOrEmpty();
        });
        new add_member_parts::CandidateKeyToggle(list, model, filter);
        QObject::connect(list, &QListView::clicked, body, [model, filter](const QModelIndex &index) {
            model->toggle(filter->mapToSource(index).row());
        });
        QObject::connect(model, &GroupCandidateListModel::selectionChanged, body, [model, count, error] {
            count->setText(add_member_parts::selectedCountText(int(model->selectedIds().size())));
            if (!model->selectedIds().isEmpty())
                error->hide();
        });
        QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, model, error] {
            if (model->selectedIds().isEmpty()) {
                error->setText(QStringLiteral("请至少选择1位成员"));
                error->show();
                return;
            }
            dialog->closeWith(QVariant::fromValue(model->selectedIds()));
        });
        auto *panel = new ui::SheetPanel(body, QStringLiteral("添加群成员"), nullptr, panelShare / 100.0,
                                         QMargins(20, 16, 20, 20), dialog);
        panel->setMinimumHeight(360);
        return panel;
    }, 680, 0.84);
    if (!value)
        co_return std::nullopt;
    co_return value->value<QList<qint64>>();
}

}  // namespace kestrin::messaging
