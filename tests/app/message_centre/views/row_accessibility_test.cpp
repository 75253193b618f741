// Every painted row of the message centre reads, to an assistive tool, what a sighted user reads
// on it: the texts in reading order, the unread count in words, and the row's buttons by name.
#include "app/message_centre/conversation_list_model.h"
#include "app/message_centre/views/contact_list_model.h"
#include "app/message_centre/views/friend_request_views.h"
#include "app/message_centre/views/notice_list_model.h"
#include "tests/support/accessibility.h"

#include <QListView>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace kestrin::message_centre;
using kestrin::test_support::accessibleRowTexts;

namespace {

// Compares the accessible name and description of every row in four lists with fixed texts. Each
// builder function fills one real list model with rows that differ in state, such as unread and
// read or pending and accepted; the test puts the model into a plain QListView and reads the rows
// back through the accessibility helper. The expected texts stand in row order, so a change to a
// builder needs the matching change in the test's table.
struct CentreRowCase {
    const char *list;
    // Takes the parent for the new model, which lets the view own it.
    std::function<QAbstractItemModel *(QObject *)> build;
    std::vector<std::string> names;
    // One entry per row, like the names; an empty one means that the row offers no buttons.
    std::vector<std::string> descriptions;
};

// The first row ends in its unread count, where "3" is read as "3 条未读". The second has no count
// and ends in "已置顶" because it is pinned.
QAbstractItemModel *conversations(QObject *parent)
{
    auto *model = new ConversationListModel(parent);
    ConversationEntry unread;
    unread.channelId = QStringLiteral("u1");
    unread.channelType = 1;
    unread.title = QStringLiteral("王五");
    unread.preview = QStringLiteral("明天上午开会");
    unread.timeLabel = QStringLiteral("10:24");
    unread.unreadText = QStringLiteral("3");
    ConversationEntry quiet;
    quiet.channelId = QStringLiteral("g1");
    quiet.channelType = 2;
    quiet.title = QStringLiteral("项目群");
    quiet.preview = QStringLiteral("[图片]");
    quiet.timeLabel = QStringLiteral("昨天");
    quiet.pinned = true;
    model->setConversations({unread, quiet});
    return model;
}

QAbstractItemModel *contacts(QObject *parent)
{
    auto *model = new ContactListModel(parent);
    ContactGroupView group{QStringLiteral("研发部"),
                           {{QStringLiteral("张三"), QStringLiteral("研发部 · 工程师"), QStringLiteral("张"), Qt::blue, 7, {}}}};
    ContactGroupView closed{QStringLiteral("市场部"), {{QStringLiteral("钱八"), QString(), QStringLiteral("钱"), Qt::red, 8, {}}}};
    // Only 研发部 is listed as open, so its header is followed by 张三, while 市场部 gives a header alone
    // and 钱八 gets no row. That makes three rows from two groups.
    model->setRows(directoryRows({group, closed}, {QStringLiteral("研发部")}));
    return model;
}

QAbstractItemModel *notices(QObject *parent)
{
    auto *model = new NoticeListModel(parent);
    NoticeItem fresh;
    fresh.id = 1;
    fresh.title = QStringLiteral("审批提醒");
    fresh.body = QStringLiteral("您有一条待办");
    fresh.timeLabel = QStringLiteral("昨天");
    // A copy, so body and time stay the same and the names differ only in the title and in the
    // "未读" that a read notice drops.
    NoticeItem seen = fresh;
    seen.id = 2;
    seen.title = QStringLiteral("系统通知");
    seen.read = true;
    model->setRows({fresh, seen});
    return model;
}

// Covers the three button sets: a pending received request offers reject and accept, a pending
// sent one offers withdrawal, and an accepted one offers nothing.
QAbstractItemModel *friendRequests(QObject *parent)
{
    auto *model = new FriendRequestListModel(parent);
    FriendRequestCard received;
    received.id = 1;
    received.name = QStringLiteral("李四");
    received.summary = QStringLiteral("我是李四");
    received.status = QStringLiteral("PENDING");
    FriendRequestCard sent = received;
    sent.id = 2;
    sent.name = QStringLiteral("赵六");
    sent.outgoing = true;
    // Still outgoing, as a copy of the sent request, yet its name must say "已通过" instead of
    // "已发申请": once accepted, the status decides the wording.
    FriendRequestCard accepted = sent;
    accepted.id = 3;
    accepted.status = QStringLiteral("ACCEPTED");
    model->setRows({received, sent, accepted});
    return model;
}

}  // namespace

TEST(CentreRowAccessibilityTest, EachRowReadsWhatItPaints)
{
    const QList<CentreRowCase> cases{
        {"conversations", conversations,
         {"王五，明天上午开会，10:24，3 条未读", "项目群，[图片]，昨天，已置顶"},
         {"", ""}},
        {"contacts", contacts,
         {"研发部（1），收起", "张三，研发部 · 工程师", "市场部（1），展开"},
         {"", "", ""}},
        {"notices", notices,
         {"审批提醒，您有一条待办，昨天，未读", "系统通知，您有一条待办，昨天"},
         {"", ""}},
        {"friend requests", friendRequests,
         {"李四，收到申请，我是李四", "赵六，已发申请，我是李四",
          "赵六，已通过，我是李四"},
         {"可操作：拒绝、同意", "可操作：撤销", ""}},
    };
    for (const CentreRowCase &row : cases) {
        SCOPED_TRACE(row.list);
        QListView view;
        // setModel does not take ownership, so the view is also passed as the parent and deletes
        // the model when the case ends.
        view.setModel(row.build(&view));
        // Whole vectors are compared, so an additional or missing row fails as well as a wrong
        // text.
        EXPECT_EQ(accessibleRowTexts(&view), row.names);
        EXPECT_EQ(accessibleRowTexts(&view, 0, QAccessible::Description), row.descriptions);
    }
}
