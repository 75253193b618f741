// The conversation list model on 10,000 rows: only changed rows reported, a lifted conversation as
// one move, other changes as removed and inserted rows (never a reset), always matching the list it
// was given.
#include "app/message_centre/conversation_list_model.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

namespace {

struct Reorder {
    const char *name;
    std::function<void(ConversationList &)> change;
    bool keepsEveryRow;  // every surviving row keeps its persistent index (moves, not a replaced block)
};

// The new list after each kind of refresh, from a list of 10,000.
const QList<Reorder> &reorders()
{
    static const QList<Reorder> cases = {
        {"rows 3000 and 6000 lifted to the top",
         [](ConversationList &list) {
             const ConversationEntry second = list.takeAt(6000);
             const ConversationEntry first = list.takeAt(3000);
             list.prepend(second);
             list.prepend(first);
         },
         true},
        {"three rows moved down and one up",
         [](ConversationList &list) {
             list.move(10, 9000);
             list.move(11, 500);
             list.move(0, 9999);
             list.move(8000, 1);
         },
         true},
        {"rows gone from three places and new ones among them",
         [](ConversationList &list) {
             list.remove(7000, 5);
             list.removeAt(20);
             list.removeLast();
             const ConversationList fresh = rows(10003).sliced(10000);
             list.insert(4000, fresh[0]);
             list.insert(4001, fresh[1]);
             list.prepend(fresh[2]);
             list.move(9000, 3);
         },
         true},
        {"the whole list reversed", [](ConversationList &list) { std::reverse(list.begin(), list.end()); }, false},
        {"a hundred rows lifted", [](ConversationList &list) {
             for (int i = 0; i < 100; ++i)
                 list.move(100 + 90 * i, 0);
         },
         false},
        {"a key repeated", [](ConversationList &list) { list[5] = list[9]; list.move(40, 2); }, false},
    };
    return cases;
}

}  // namespace

// Every kind of reorder ends with the rows of a fresh build, reported without a reset; moved rows
// and the rows around them keep their persistent indexes, so selection and the current row stay.
TEST(ConversationListModelTest, ReordersEndAsAFreshBuildWithoutReset)
{
    for (const Reorder &reorder : reorders()) {
        SCOPED_TRACE(reorder.name);
        ConversationListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ConversationList list = rows(10000);
        model.setConversations(list);
        QList<QPersistentModelIndex> followed;
        for (const int row : {0, 3, 2999, 3000, 4500, 6000, 9999})
            followed.append(model.index(row));
        QStringList followedKeys;
        for (const QPersistentModelIndex &index : followed)
            followedKeys.append(index.data(ConversationListModel::keyRole).toString());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        reorder.change(list);
        list[1].preview = QStringLiteral("新消息");
        model.setConversations(list);

        EXPECT_EQ(reset.size(), 0);
        expectMatches(model, list);
        EXPECT_EQ(model.data(model.index(1), ConversationListModel::previewRole).toString(), QStringLiteral("新消息"));
        if (!reorder.keepsEveryRow)
            continue;
        for (int i = 0; i < followed.size(); ++i) {
            const int shouldBeAt = int(std::find_if(list.cbegin(), list.cend(), [&](const ConversationEntry &e) {
                                           return e.key() == followedKeys[i];
                                       }) - list.cbegin());
            if (shouldBeAt == list.size())
                EXPECT_FALSE(followed[i].isValid()) << followedKeys[i].toStdString();
            else
                EXPECT_EQ(followed[i].row(), shouldBeAt) << followedKeys[i].toStdString();
        }
    }
}

// Two conversations lifted to the top in a list of 10,000: two row moves, nothing inserted or
// removed; the selected conversation and the current one stay so in the view.
TEST(ConversationListModelTest, LiftingTwoRowsKeepsSelectionAndCurrentRow)
{
    ConversationListModel model;
    ConversationList list = rows(10000);
    model.setConversations(list);
    QListView view;
    view.setModel(&model);
    view.selectionModel()->setCurrentIndex(model.index(6000), QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(model.index(4500), QItemSelectionModel::Select);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    const ConversationEntry second = list.takeAt(6000);
    const ConversationEntry first = list.takeAt(3000);
    list.prepend(second);
    list.prepend(first);
    model.setConversations(list);

    EXPECT_EQ(moved.size(), 2);
    EXPECT_EQ(inserted.size() + removed.size(), 0);
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(view.currentIndex().data(ConversationListModel::keyRole).toString(), second.key());
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].data(ConversationListModel::keyRole).toString(), rows(4501).last().key());
    EXPECT_EQ(selected[0].row(), 4501);
}
