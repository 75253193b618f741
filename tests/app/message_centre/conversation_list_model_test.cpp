// The conversation list model on 10,000 rows: only changed rows reported, a lifted conversation as
// one move, other changes as removed and inserted rows (never a reset), always matching the list it
// was given.
#include "app/message_centre/conversation_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::message_centre;

namespace {

ConversationList rows(int count)
{
    ConversationList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        ConversationEntry e;
        e.channelId = QString::number(i);
        e.title = QStringLiteral("会话") + QString::number(i);
        e.preview = QStringLiteral("p");
        list.append(e);
    }
    return list;
}

void expectMatches(const ConversationListModel &model, const ConversationList &list)
{
    ASSERT_EQ(model.rowCount(), list.size());
    for (int i = 0; i < list.size(); ++i)
        ASSERT_EQ(model.data(model.index(i), ConversationListModel::keyRole).toString(), list[i].key()) << i;
}

}  // namespace

TEST(ConversationListModelTest, TenThousandRowsUpdateByKey)
{
    ConversationListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ConversationList list = rows(10000);
    model.setConversations(list);
    expectMatches(model, list);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    list[4321].unreadText = QStringLiteral("3");
    list[4322].preview = QStringLiteral("新");
    list[9999].title = QStringLiteral("改名");
    model.setConversations(list);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0].at(0).toModelIndex().row(), 4321);
    EXPECT_EQ(changed[0].at(1).toModelIndex().row(), 4322);
    EXPECT_EQ(changed[1].at(0).toModelIndex().row(), 9999);
    EXPECT_EQ(model.data(model.index(4321), ConversationListModel::unreadTextRole).toString(), QStringLiteral("3"));
    EXPECT_EQ(reset.size(), 0);

    // A sent message lifts row 5000 to the top: one move, and its new preview.
    changed.clear();
    ConversationEntry lifted = list.takeAt(5000);
    lifted.preview = QStringLiteral("刚发的");
    list.prepend(lifted);
    model.setConversations(list);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    expectMatches(model, list);
    EXPECT_EQ(model.data(model.index(0), ConversationListModel::previewRole).toString(), QStringLiteral("刚发的"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].at(0).toModelIndex().row(), 0);

    // A row moved down (unpinned) is one move as well.
    list.move(0, 7000);
    model.setConversations(list);
    EXPECT_EQ(moved.size(), 2);
    expectMatches(model, list);

    // A new conversation on top: one inserted row, the others untouched.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    changed.clear();
    list.prepend(rows(10001).last());
    model.setConversations(list);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0].at(1).toInt(), 0);
    EXPECT_EQ(inserted[0].at(2).toInt(), 0);
    EXPECT_EQ(changed.size(), 0);
    expectMatches(model, list);

    // Rows gone and new rows: the block between them is replaced, still without a reset.
    list.removeAt(10);
    list.append(rows(10002).last());
    model.setConversations(list);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(removed.size(), 1);
    expectMatches(model, list);
}
