// The shared people picker of the group dialogs: ticks by mouse anywhere on a row and by keyboard
// on the current row, always on the person shown even while filtered, kept in tick order, and
// ignored while a submission holds the list.

#include "app/messaging/groups/group_candidate_list.h"
#include "support/screenshots.h"

#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace kestrin::messaging::testing::group_candidate_list_tests {
namespace {

GroupMemberCandidate pickerCandidate(qint64 id, const QString &name, const QString &group, const QString &tag)
{
    return {id, name, group, name.left(1), QColor(0x4C, 0x7D, 0xD6), tag, std::nullopt};
}

class GroupCandidateListTest : public ::testing::Test {
protected:
    GroupCandidateListTest()
        : model({pickerCandidate(3, QStringLiteral("张三"), QStringLiteral("研发部"), QStringLiteral("内部")),
                 pickerCandidate(5, QStringLiteral("赵六"), QStringLiteral("好友"), QStringLiteral("外部")),
                 pickerCandidate(8, QStringLiteral("Qian Ba"), QStringLiteral("市场部"), QStringLiteral("内部"))}),
          list(&model, true)
    {
        list.resize(360, 240);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list, kestrin::testing::kWaitCeilingMs));
    }

    QModelIndex shownRow(int row) const { return list.model()->index(row, 0); }
    void clickAt(const QPoint &point) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point); }

    GroupCandidateModel model;
    GroupCandidateList list;
};

TEST_F(GroupCandidateListTest, SpaceAndEnterTickTheCurrentRowOfTheFilteredList)
{
    list.filter()->setQuery(QStringLiteral("市场"));
    ASSERT_EQ(list.model()->rowCount(), 1);
    list.setFocus();
    list.setCurrentIndex(shownRow(0));  // Qian Ba, the last row of the unfiltered list
    const struct {
        Qt::Key key;
        QList<qint64> expected;
    } presses[] = {
        {Qt::Key_Space, {8}},
        {Qt::Key_Return, {}},
        {Qt::Key_Enter, {8}},
        {Qt::Key_A, {8}},  // any other key leaves the ticks alone
    };
    for (const auto &press : presses) {
        const std::unique_ptr<char[]> keyName(QTest::toString(press.key));  // QTest hands over a new[] copy
        SCOPED_TRACE(keyName.get());
        QTest::keyClick(&list, press.key);
        // Compared as vectors: QList's == hands memcmp a null pointer for an empty list, which UBSan reports.
        const QList<qint64> &ticked = model.selectedIds();
        EXPECT_EQ(std::vector<qint64>(ticked.begin(), ticked.end()),
                  std::vector<qint64>(press.expected.begin(), press.expected.end()));
        EXPECT_EQ(shownRow(0).data(Qt::CheckStateRole).toInt(), press.expected.isEmpty() ? Qt::Unchecked : Qt::Checked);
    }
}

TEST_F(GroupCandidateListTest, AClickAnywhereOnARowTogglesItAndTicksKeepTheirOrderAcrossFiltering)
{
    const QRect third = list.visualRect(shownRow(2));
    clickAt(QPoint(third.left() + 4, third.center().y()));  // on the avatar, far from the check box
    list.filter()->setQuery(QStringLiteral("好友"));
    ASSERT_EQ(list.model()->rowCount(), 1);
    clickAt(list.visualRect(shownRow(0)).center());
    list.filter()->setQuery(QString());
    EXPECT_EQ(model.selectedIds(), (QList<qint64>{8, 5}));
    // Read out as painted: name, tag chip, group, tick; a list without chips reads no tag.
    EXPECT_EQ(shownRow(2).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Qian Ba，内部，市场部，已选"));
    const GroupCandidateList untagged(&model, false);
    EXPECT_EQ(untagged.model()->index(2, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Qian Ba，市场部，已选"));
    kestrin::testing::saveScreenshot(&list, QStringLiteral("group-candidate-list"));

    clickAt(list.visualRect(shownRow(2)).center());
    EXPECT_EQ(model.selectedIds(), QList<qint64>{5});
    EXPECT_EQ(shownRow(2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(GroupCandidateListTest, ALockedListIgnoresTheUserButNotTheProgram)
{
    model.setLocked(true);
    list.setFocus();
    list.setCurrentIndex(shownRow(0));
    QTest::keyClick(&list, Qt::Key_Space);
    clickAt(list.visualRect(shownRow(1)).center());
    EXPECT_TRUE(model.selectedIds().isEmpty());

    model.setSelected(3, true);
    EXPECT_EQ(model.selectedIds(), QList<qint64>{3});
    model.setLocked(false);
    list.setCurrentIndex(shownRow(0));
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(model.selectedIds().isEmpty());
}

}  // namespace
}  // namespace kestrin::messaging::testing::group_candidate_list_tests
