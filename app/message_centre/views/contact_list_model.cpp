/*
 * Flattens department groups or friends into ContactRow values and answers a view's role queries
 * for them. directoryRows and friendRows build the rows, contactRowKey gives KeyedListModel each
 * row's identity, and data derives the texts from the row alone. Open or closed is part of the
 * row, so toggling a department means building the rows again with another expanded set.
 */
#include "app/message_centre/views/contact_list_model.h"

#include "app/ui/format/accessible_row_text.h"

namespace kestrin::message_centre {

// The prefix keeps the kinds apart, and a member's key includes the department because one person
// may be listed in several: user 42 in 研发部 gives "m:42:研发部", as a friend "f:42".
QString contactRowKey(const ContactRow &row)
{
    switch (row.kind) {
    case ContactRow::Kind::department:
        return QStringLiteral("d:") + row.department;
    case ContactRow::Kind::member:
        return QStringLiteral("m:") + QString::number(row.card.userId) + QLatin1Char(':') + row.department;
    case ContactRow::Kind::friendRow:
        return QStringLiteral("f:") + QString::number(row.card.userId);
    }
    return {};
}

// Unlike contactRowKey this leaves out a member's department, so one person's rows in two
// departments share a view key.
QString contactRowViewKey(const ContactRow &row)
{
    if (row.kind == ContactRow::Kind::department)
        return QStringLiteral("desktop-contact-dept-") + row.department;
    return QStringLiteral("desktop-contact-") + QString::number(row.card.userId);
}

QList<ContactRow> directoryRows(const QList<ContactGroupView> &groups, const QSet<QString> &expanded)
{
    QList<ContactRow> rows;
    for (const ContactGroupView &group : groups) {
        const bool open = expanded.contains(group.label);
        // The count comes from the group and not from the rows added, so a closed department of
        // three still reads "（3）".
        rows.append(ContactRow{ContactRow::Kind::department, group.label, open, int(group.members.size()), {}});
        if (!open)
            continue;
        for (const ContactCard &member : group.members)
            rows.append(ContactRow{ContactRow::Kind::member, group.label, false, 0, member});
    }
    return rows;
}

QList<ContactRow> friendRows(const QList<FriendCard> &friends)
{
    QList<ContactRow> rows;
    rows.reserve(friends.size());
    for (const FriendCard &card : friends)
        rows.append(ContactRow{ContactRow::Kind::friendRow, QString(), false, 0, contactCardFromFriend(card)});
    return rows;
}

ContactListModel::ContactListModel(QObject *parent) : KeyedListModel<ContactRow>(contactRowKey, parent) {}

QString departmentHeaderTitle(const ContactRow &row)
{
    return row.department + QStringLiteral("（") + QString::number(row.memberCount) + QStringLiteral("）");
}

QString departmentToggleText(const ContactRow &row)
{
    return row.expanded ? QStringLiteral("收起") : QStringLiteral("展开");
}

QVariant ContactListModel::data(const QModelIndex &index, int role) const
{
    const ContactRow *row = rowAt(index.row());
    if (!row)
        return {};
    if (role == kViewKeyRole)
        return contactRowViewKey(*row);
    if (role == Qt::DisplayRole)
        return row->kind == ContactRow::Kind::department ? row->department : row->card.name;
    // Screen readers get the count and the toggle word as well, while DisplayRole gives only the
    // bare label.
    if (role == Qt::AccessibleTextRole) {
        if (row->kind == ContactRow::Kind::department)
            return ui::accessibleRowText({departmentHeaderTitle(*row), departmentToggleText(*row)});
        return ui::accessibleRowText({row->card.name, row->card.subtitle});
    }
    return {};
}

}  // namespace kestrin::message_centre
