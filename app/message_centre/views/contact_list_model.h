#pragma once
// The contacts list flattened for one list view: department headers, each followed by its members
// while the department is open, or the friends. Rows are replaced by key; the view key of a
// person's row is "desktop-contact-" + user id, of a department header "desktop-contact-dept-" + label.

#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/views/keyed_list_model.h"

#include <QSet>

namespace kestrin::message_centre {

struct ContactRow {
    enum class Kind { department, member, friendRow };
    Kind kind = Kind::member;
    QString department;  // the label of a header or of a member's department
    bool expanded = false;
    int memberCount = 0;
    ContactCard card;

    bool operator==(const ContactRow &) const = default;
};

QString contactRowKey(const ContactRow &row);
// A department header's painted texts: "研发部（3）" and its toggle, "展开" or "收起".
QString departmentHeaderTitle(const ContactRow &row);
QString departmentToggleText(const ContactRow &row);
QString contactRowViewKey(const ContactRow &row);

// Headers of the (already filtered) departments with the members of the open ones.
QList<ContactRow> directoryRows(const QList<ContactGroupView> &groups, const QSet<QString> &expanded);
QList<ContactRow> friendRows(const QList<FriendCard> &friends);

class ContactListModel : public KeyedListModel<ContactRow> {
public:
    explicit ContactListModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

}  // namespace kestrin::message_centre
