/*
 * Builds the member picker as one modal step: addableGroupCandidates removes the people already
 * active in the group, and showAddMemberDialog shows the rest and waits for an answer. The
 * candidate model is the single source of the choice. The search field changes only the filter
 * over it, the count label follows its signal, and the confirm button reads its ids. Those ids
 * travel through the dialog's QVariant result back to the awaiting caller. A close by any other
 * route carries no value and becomes nullopt.
 */
#include "app/messaging/groups/panel/add_member_dialog.h"

#include "app/messaging/groups/group_candidate_list.h"
#include "app/messaging/groups/panel/group_panel_style.h"
#include "app/messaging/groups/panel/group_roles.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/field_leading_picture.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/icons/material_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace add_member_parts {

// Serves both the first label text and each later update, so the wording stays the same; a count
// of 3 reads "已选 3 人".
QString selectedCountText(int count)
{
    return QStringLiteral("已选 %1 人").arg(count);
}

}  // namespace add_member_parts


QList<GroupMemberCandidate> addableGroupCandidates(const QList<GroupMemberCandidate> &candidates, const ChatGroup &group)
{
    // A set keeps each lookup cheap when the address book is long. Only active members enter it,
    // so somebody whose membership is no longer active can be offered again. With candidates 3, 5,
    // 9 and 5 active, the result is 3, 9.
    QSet<qint64> present;
    for (const ChatGroupMember &member : activeGroupMembers(group))
        present.insert(member.userId);
    QList<GroupMemberCandidate> addable;
    for (const GroupMemberCandidate &candidate : candidates)
        if (!present.contains(candidate.userId))
            addable.append(candidate);
    return addable;
}

// The list is taken by value so that the coroutine owns it while the dialog is open.
QCoro::Task<std::optional<QList<qint64>>> showAddMemberDialog(QWidget *anchor, QList<GroupMemberCandidate> candidates)
{
    if (!anchor)
        co_return std::nullopt;
    // A percentage, divided by 100.0 further down to give 0.76; an integer division by 100 would
    // give 0.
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
        ui::addLeadingPicture(search, QStringLiteral("search"), QColor(0x8A, 0x94, 0xA6), 18);
        search->setClearButtonEnabled(true);
        // Tab passes this field by; it takes the keyboard only when clicked.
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

        // The list is moved out of the coroutine's parameter, so this builder can serve one dialog
        // only. No initial ticks are given, which matches the label's starting count of 0. With
        // body as parent the model lives as long as the widgets and connections that use it.
        auto *model = new GroupCandidateModel(std::move(candidates), {}, body);
        auto *list = new GroupCandidateList(model, false, body);
        auto *filter = list->filter();
        list->setObjectName(QStringLiteral("group-add-member-list"));
        // Room for three rows, 3 * 56 = 168 pixels, even when the search leaves fewer.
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
        // Otherwise Enter in the search field could press this button, as QDialog does with
        // auto-default buttons.
        confirm->setAutoDefault(false);
        confirm->setCursor(Qt::PointingHandCursor);
        confirm->setMinimumHeight(40);
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                              " font-weight: 600; font-size: 14px; }")
                                   .arg(kGroupPrimaryColor.name()));
        column->addWidget(confirm);

        // Counts the rows left after filtering, so an empty address book and a search without a
        // match show the same text. The captures are pointer copies because the lambda is used
        // long after the builder has returned. The cast gives both branches one type, which two
        // unrelated widget pointers lack.
        const auto showListOrEmpty = [stack, list, empty, filter] {
            stack->setCurrentWidget(filter->rowCount() > 0 ? static_cast<QWidget *>(list) : empty);
        };
        showListOrEmpty();
        // The query goes in first, since the page is chosen from the row count it leaves.
        QObject::connect(search, &QLineEdit::textChanged, body, [filter, showListOrEmpty](const QString &text) {
            filter->setQuery(text);
            showListOrEmpty();
        });
        // Counts the model's ids, not the visible rows, so ticks hidden by the search still count.
        // The error disappears with the first tick and does not return when the last one is
        // removed.
        QObject::connect(model, &GroupCandidateModel::selectionChanged, body, [model, count, error] {
            count->setText(add_member_parts::selectedCountText(int(model->selectedIds().size())));
            if (!model->selectedIds().isEmpty())
                error->hide();
        });
        QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, model, error] {
            // An empty choice is refused here and the dialog stays open, so a list that reaches
            // the caller holds at least one id.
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
    // The type must be exactly the one wrapped by fromValue above; another type would give an
    // empty list.
    co_return value->value<QList<qint64>>();
}

}  // namespace kestrin::messaging
