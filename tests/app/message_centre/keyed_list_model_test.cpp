// Rows replaced by key: what a list model reports for each kind of change, so that views keep their
// scroll position, hover and selection across refreshes.
#include "app/message_centre/views/contact_list_model.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::message_centre;

namespace {

ContactCard person(qint64 id, const QString &name)
{
    ContactCard card;
    card.userId = id;
    card.name = name;
    return card;
}

QList<ContactGroupView> departments()
{
    return {{QStringLiteral("研发"), {person(1, QStringLiteral("甲")), person(2, QStringLiteral("乙"))}},
            {QStringLiteral("财务"), {person(3, QStringLiteral("丙"))}}};
}

struct Reports {
    QSignalSpy resets;
    QSignalSpy changes;
    QSignalSpy inserts;
    QSignalSpy removals;
    explicit Reports(QAbstractItemModel &model)
        : resets(&model, &QAbstractItemModel::modelReset), changes(&model, &QAbstractItemModel::dataChanged),
          inserts(&model, &QAbstractItemModel::rowsInserted), removals(&model, &QAbstractItemModel::rowsRemoved)
    {
    }
    // first and last row of the n-th signal of a spy
    static QPair<int, int> range(const QSignalSpy &spy, int n)
    {
        if (spy[n][0].canConvert<QModelIndex>() && spy[n][1].canConvert<QModelIndex>())
            return {spy[n][0].value<QModelIndex>().row(), spy[n][1].value<QModelIndex>().row()};
        return {spy[n][1].toInt(), spy[n][2].toInt()};
    }
};

TEST(KeyedListModelTest, EachChangeReportsOnlyTheRowsItTouches)
{
    ContactListModel model;
    model.setRows(directoryRows(departments(), {}));
    Reports reports(model);

    // The same rows again: nothing at all.
    model.setRows(directoryRows(departments(), {}));
    EXPECT_EQ(reports.changes.size() + reports.inserts.size() + reports.removals.size() + reports.resets.size(), 0);

    // Opening a department inserts its members after its header.
    model.setRows(directoryRows(departments(), {QStringLiteral("研发")}));
    ASSERT_EQ(reports.inserts.size(), 1);
    EXPECT_EQ(Reports::range(reports.inserts, 0), qMakePair(1, 2));
    EXPECT_EQ(reports.removals.size(), 0);
    // The header row itself changed (now open).
    ASSERT_EQ(reports.changes.size(), 1);
    EXPECT_EQ(Reports::range(reports.changes, 0), qMakePair(0, 0));

    // A renamed member changes that row only.
    QList<ContactGroupView> renamed = departments();
    renamed[0].members[1].name = QStringLiteral("乙二");
    model.setRows(directoryRows(renamed, {QStringLiteral("研发")}));
    ASSERT_EQ(reports.changes.size(), 2);
    EXPECT_EQ(Reports::range(reports.changes, 1), qMakePair(2, 2));

    // Closing it removes the members again; no reset ever.
    model.setRows(directoryRows(renamed, {}));
    ASSERT_EQ(reports.removals.size(), 1);
    EXPECT_EQ(Reports::range(reports.removals, 0), qMakePair(1, 2));
    EXPECT_EQ(reports.resets.size(), 0);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1).data(kViewKeyRole).toString(), QStringLiteral("desktop-contact-dept-财务"));
}

// Friends reordered by a refresh: row moves, never the rows between removed and inserted again,
// so the selected friend stays selected.
TEST(KeyedListModelTest, AReorderedListMovesRows)
{
    QList<FriendCard> friends;
    for (int i = 0; i < 200; ++i) {
        FriendCard card;
        card.userId = 1000 + i;
        card.name = QStringLiteral("好友") + QString::number(i);
        friends.append(card);
    }
    ContactListModel model;
    model.setRows(friendRows(friends));
    const QPersistentModelIndex selected = model.index(100);
    const QString selectedKey = selected.data(kViewKeyRole).toString();
    Reports reports(model);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);

    friends.move(150, 0);
    friends.move(30, 199);
    model.setRows(friendRows(friends));

    EXPECT_EQ(moves.size(), 2);
    EXPECT_EQ(reports.inserts.size() + reports.removals.size() + reports.resets.size(), 0);
    ASSERT_EQ(model.rowCount(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(model.index(i).data(kViewKeyRole).toString(), contactRowViewKey(friendRows(friends)[i])) << i;
    EXPECT_EQ(selected.row(), 100);
    EXPECT_EQ(selected.data(kViewKeyRole).toString(), selectedKey);
}

}  // namespace
