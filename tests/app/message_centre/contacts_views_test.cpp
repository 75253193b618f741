// The contacts tab: its breakpoint and list width, the flattened directory with search and open
// departments, inline profiles where only the newest answer shows, the selection hidden by a
// search, and the friend-request rows.
#include "centre_page_fixture.h"

#include "app/message_centre/views/centre_list_frame.h"
#include "app/message_centre/views/contact_detail_pane.h"
#include "app/message_centre/views/contact_list_model.h"
#include "app/message_centre/views/contact_profile_cards.h"
#include "app/message_centre/views/contacts_pane.h"
#include "app/message_centre/views/contacts_sub_tab_strip.h"
#include "app/message_centre/views/friend_request_views.h"
#include "app/ui/controls/search_box.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;

namespace {

constexpr int kRail = 76;

struct ContactsViewTest : CentrePageFixture {
    void SetUp() override
    {
        CentrePageFixture::SetUp();
        data->orgMembers = Json::parse(R"([
            {"user": {"id": 8, "name": "李四"}, "dept": {"name": "研发部"}},
            {"user": {"id": 9, "name": "王五"}, "dept": {"name": "研发部"}},
            {"user": {"id": 10, "name": "赵六"}, "dept": {"name": "财务部"}}])");
        data->friends = Json::parse(R"([{"friendUserId": 12, "user": {"name": "Lily"}}, {"friendUserId": 13, "user": {"name": "老周"}}])");
        data->incomingRequests = Json::parse(R"([{"relationId": 1, "requesterUserId": 20, "requester": {"name": "甲"}}])");
    }
    ContactsPane *pane() const { return page->contactsPane(); }
    QListView *list() const { return pane()->contactList(); }
    void openContacts(int tabWidth)
    {
        openPage(tabWidth + kRail);
        state()->selectMessageCentreTab(2, true);
        QCoreApplication::processEvents();
    }
};

TEST_F(ContactsViewTest, SplitsFrom760WithTheListClampedBetween340And380)
{
    openContacts(759);
    EXPECT_FALSE(pane()->isSplit());
    EXPECT_EQ(pane()->width(), 759);
    EXPECT_FALSE(find(QStringLiteral("desktop-contact-detail-area"))->isVisible());
    EXPECT_TRUE(pane()->searchBox()->isVisible());

    const QList<QPair<int, int>> widths{{760, 340}, {1000, 340}, {1100, 352}, {1300, 380}, {1600, 380}};
    for (const auto &[tab, listWidth] : widths) {
        resizePage(tab + kRail);
        EXPECT_EQ(pane()->width(), tab);
        EXPECT_TRUE(pane()->isSplit()) << tab;
        EXPECT_EQ(pane()->listPanel()->width(), listWidth) << tab;
    }
    EXPECT_TRUE(find(QStringLiteral("desktop-contact-empty-state"))->isVisible());
}

TEST_F(ContactsViewTest, DepartmentsOpenOnTapAndASearchNarrowsWithoutOpeningThem)
{
    openContacts(1000);
    EXPECT_EQ(viewKeys(list()), (QStringList{"desktop-contact-dept-研发部", "desktop-contact-dept-财务部"}));
    EXPECT_EQ(pane()->listCount()->text(), QStringLiteral("3 人"));
    ASSERT_TRUE(clickRow(list(), QStringLiteral("desktop-contact-dept-研发部")));
    EXPECT_EQ(viewKeys(list()), (QStringList{"desktop-contact-dept-研发部", "desktop-contact-8", "desktop-contact-9",
                                             "desktop-contact-dept-财务部"}));

    // A matching department label keeps all its members; a member match keeps that member; closed stays closed.
    typeText(pane()->searchBox()->lineEdit(), QStringLiteral("财务"));
    EXPECT_EQ(viewKeys(list()), QStringList{"desktop-contact-dept-财务部"});
    pane()->searchBox()->lineEdit()->clear();
    typeText(pane()->searchBox()->lineEdit(), QStringLiteral("王"));
    EXPECT_EQ(viewKeys(list()), (QStringList{"desktop-contact-dept-研发部", "desktop-contact-9"}));
    EXPECT_EQ(pane()->listCount()->text(), QStringLiteral("1 人"));
}

TEST_F(ContactsViewTest, OnlyTheNewestProfileAnswerForTheSelectedPersonShows)
{
    data->replaced.insert(QStringLiteral("/im/users/12/profile"), [] {
        fakes::FakeResponse slow = fakes::FakeResponse::envelope(Json{{"name", "Lily 旧资料"}, {"phone", "111"}});
        slow.delayMs = 500;
        return slow;
    }());
    data->replaced.insert(QStringLiteral("/im/users/13/profile"),
                          fakes::FakeResponse::envelope(Json{{"name", "周老师"}, {"phone", "139"}, {"remark", "同学"}}));
    openContacts(1000);
    state()->selectContactCategory(1);
    ASSERT_TRUE(clickRow(list(), QStringLiteral("desktop-contact-12")));
    ASSERT_TRUE(clickRow(list(), QStringLiteral("desktop-contact-13")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state()->data().profileLoading; }, 3000));
    kestrin::testing::waitToRuleOut(1500);  // the first answer (500 ms late) arrives last
    auto *name = find<QLabel>(QStringLiteral("desktop-contact-profile-name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("周老师"));
    ASSERT_TRUE(state()->data().selectedProfile.has_value());
    EXPECT_EQ(state()->data().selectedProfile->name, QStringLiteral("周老师"));
    EXPECT_NE(find(QStringLiteral("desktop-contact-delete-friend")), nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-contact-profile-relation"))->text(), QStringLiteral("我的好友"));

    // A search that hides the selected friend drops the selection.
    typeText(pane()->searchBox()->lineEdit(), QStringLiteral("lily"));
    EXPECT_FALSE(state()->data().selectedContact.has_value());
    EXPECT_TRUE(find(QStringLiteral("desktop-contact-empty-state"))->isVisible());
}

TEST_F(ContactsViewTest, TappingTheSameContactTwiceAppliesOnlyTheSecondAnswer)
{
    int asked = 0;
    server.route("GET", QStringLiteral("/im/users/12/profile"), [&asked](const fakes::FakeRequest &) {
        // The first answer is slow and old; the second comes at once.
        fakes::FakeResponse answer = fakes::FakeResponse::envelope(
            Json{{"name", ++asked == 1 ? "Lily 旧资料" : "Lily 新资料"}, {"phone", "111"}});
        answer.delayMs = asked == 1 ? 500 : 0;
        return answer;
    });
    openContacts(1000);
    state()->selectContactCategory(1);
    ASSERT_TRUE(clickRow(list(), QStringLiteral("desktop-contact-12")));
    ASSERT_TRUE(clickRow(list(), QStringLiteral("desktop-contact-12")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state()->data().profileLoading; }, 3000));
    kestrin::testing::waitToRuleOut(900);  // the first answer arrives last
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(state()->data().selectedProfile.has_value());
    EXPECT_EQ(state()->data().selectedProfile->name, QStringLiteral("Lily 新资料"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-contact-profile-name"))->text(), QStringLiteral("Lily 新资料"));
}

TEST_F(ContactsViewTest, AFailedProfileShowsTheErrorCardWhoseRetryLoadsAgain)
{
    data->replaced.insert(QStringLiteral("/im/users/8/profile"), fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("资料服务繁忙")));
    openContacts(1000);
    state()->toggleDepartmentExpanded(QStringLiteral("研发部"));
    ASSERT_TRUE(clickRow(list(), QStringLiteral("desktop-contact-8")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("desktop-contact-profile-retry")) != nullptr; }, 3000));
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-contact-profile-error-text"))->text(), QStringLiteral("资料服务繁忙"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-contact-profile-name"))->text(), QStringLiteral("李四"));
    EXPECT_EQ(find(QStringLiteral("desktop-contact-delete-friend")), nullptr);
    data->replaced.insert(QStringLiteral("/im/users/8/profile"), fakes::FakeResponse::envelope(Json{{"name", "李四"}, {"account", "lisi"}}));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("desktop-contact-profile-retry")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("desktop-contact-profile-details")) != nullptr; }, 3000));
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-contact-profile-value-0"))->text(), QStringLiteral("lisi"));
}

TEST_F(ContactsViewTest, TheRequestSectionTakesTheFullWidthAndItsRowsAnswerRequests)
{
    openContacts(1000);
    ContactsSubTabStrip *strip = pane()->strip();
    ASSERT_EQ(strip->chips().size(), 3);
    EXPECT_EQ(strip->chips()[2]->badge(), QStringLiteral("1"));
    EXPECT_TRUE(strip->chips()[2]->isAttention());
    QTest::mouseClick(strip->chips()[2], Qt::LeftButton);
    EXPECT_TRUE(pane()->requestPane()->isVisible());
    EXPECT_FALSE(pane()->listPanel()->isVisible());
    EXPECT_EQ(pane()->requestPane()->width(), 1000);

    QListView *requests = pane()->requestList();
    const QRect row = requests->visualRect(rowIndex(requests, QStringLiteral("friend-request-1")));
    const auto buttons = FriendRequestRowDelegate::buttonRects(pane()->requestModel()->rows()[0], row);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0].first, FriendRequestAction::accept);
    QTest::mouseClick(requests->viewport(), Qt::LeftButton, {}, buttons[0].second.center());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !server.requestsTo(QStringLiteral("/im/friends/requests/1/accept")).isEmpty(); }, 3000));
}

TEST(FriendRequestStatusTest, EachStatusHasItsChipAndTrailingText)
{
    struct Case {
        const char *status;
        bool outgoing;
        const char *chip;
        QRgb colour;
        const char *trailing;
    };
    const Case cases[] = {{"ACCEPTED", true, "已通过", 0x2E7D32, "已通过"},     {"ACCEPTED", false, "已同意", 0x2E7D32, "已同意"},
                          {"REJECTED", true, "已被拒绝", 0xC0392B, "已被拒绝"}, {"CANCELED", false, "对方已撤销", 0x6C757D, "对方已撤销"},
                          {"DELETED", true, "好友已删除", 0x6C757D, "好友已删除"}, {"DELETED", false, "好友已删除", 0x6C757D, "好友已删除"},
                          {"PENDING", true, "已发申请", 0x1F4B8F, "待对方处理"}, {"PENDING", false, "收到申请", 0x7B1FA2, "待处理"},
                          {"ODD", false, "收到申请", 0x7B1FA2, "待处理"}};
    for (const Case &c : cases) {
        const FriendRequestStatusLook look = friendRequestStatusLook(QString::fromUtf8(c.status), c.outgoing);
        EXPECT_EQ(look.chipLabel, QString::fromUtf8(c.chip)) << c.status << c.outgoing;
        EXPECT_EQ(look.chipText.rgb() & 0xFFFFFF, c.colour) << c.status;
        EXPECT_EQ(look.trailingText, QString::fromUtf8(c.trailing)) << c.status;
    }
    // Buttons only on pending requests: withdraw for sent ones, reject and accept for received ones.
    FriendRequestCard card;
    card.status = QStringLiteral("PENDING");
    card.outgoing = true;
    EXPECT_EQ(FriendRequestRowDelegate::buttonRects(card, QRect(0, 0, 400, 64)).size(), 1);
    card.status = QStringLiteral("ODD");
    EXPECT_TRUE(FriendRequestRowDelegate::buttonRects(card, QRect(0, 0, 400, 64)).isEmpty());
}

TEST(ProfileRowsTest, RowsKeepTheirOrderAndFallBackWhereTheProfileIsBlank)
{
    messaging::ImUserProfile profile;
    profile.account = QStringLiteral(" lisi ");
    profile.phone = QStringLiteral("139");
    profile.orgName = QStringLiteral("总部");
    profile.deptName = QStringLiteral("研发");
    profile.currentPostNames = {QStringLiteral(" "), QString()};
    profile.postNames = {QStringLiteral("工程师"), QStringLiteral(" "), QStringLiteral("组长")};
    const QList<ProfileFieldRow> rows = profileFieldRows(profile);
    EXPECT_EQ(rows, (QList<ProfileFieldRow>{{"账号", "lisi"}, {"手机", "139"}, {"当前身份", "总部"}, {"部门", "研发"}, {"职位", "工程师、组长"}}));
    EXPECT_TRUE(profileFieldRows(std::nullopt).isEmpty());
    // The details card: identity only without rows, the remark always last.
    EXPECT_EQ(profileDetailRows({}, QStringLiteral(" 研发部 · 工程师 "), QStringLiteral(" 老同学 ")),
              (QList<ProfileFieldRow>{{"身份", "研发部 · 工程师"}, {"备注", "老同学"}}));
    EXPECT_EQ(profileDetailRows({{"账号", "a"}}, QStringLiteral("研发部"), QStringLiteral("备注文字")),
              (QList<ProfileFieldRow>{{"账号", "a"}, {"备注", "备注文字"}}));
}

TEST_F(ContactsViewTest, NarrowTabsShowTheCompactBodyAndThePersonalSpaceStrip)
{
    openPage(759 + kRail, 640, true);
    state()->selectMessageCentreTab(2, true);
    QCoreApplication::processEvents();
    ContactsSubTabStrip *strip = pane()->strip();
    ASSERT_EQ(strip->chips().size(), 2);
    EXPECT_EQ(strip->chips()[0]->text(), QStringLiteral("我的好友"));
    EXPECT_TRUE(strip->chips()[0]->isSelected());
    EXPECT_EQ(pane()->searchBox()->lineEdit()->placeholderText(), QStringLiteral("搜索我的好友"));
    EXPECT_EQ(viewKeys(list()), (QStringList{"desktop-contact-12", "desktop-contact-13"}));
    typeText(pane()->searchBox()->lineEdit(), QStringLiteral(" Nobody "));
    EXPECT_EQ(pane()->contactFrame()->shownMessage(), QStringLiteral("当前在我的好友中没有匹配“Nobody”的结果。"));

    // A tapped friend opens the profile card with "发消息" and "删除好友".
    pane()->searchBox()->lineEdit()->clear();
    state()->setSearchText(QString());
    ASSERT_TRUE(clickRow(list(), QStringLiteral("desktop-contact-12")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("contact-profile-card")) != nullptr; }, 3000));
    EXPECT_NE(find(QStringLiteral("contact-profile-card-chat")), nullptr);
    EXPECT_NE(find(QStringLiteral("contact-profile-card-delete")), nullptr);
    EXPECT_FALSE(state()->data().selectedContact.has_value());  // no inline selection below 760
    QTest::mouseClick(find<QPushButton>(QStringLiteral("contact-profile-card-delete")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("delete-friend-dialog")) != nullptr; }, 3000));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete-friend-dialog-cancel")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("delete-friend-dialog")) == nullptr; }, 3000));

    strip->chips()[1]->click();
    EXPECT_TRUE(pane()->requestPane()->isVisible());
    EXPECT_EQ(pane()->searchBox()->lineEdit()->placeholderText(), QStringLiteral("搜索好友申请"));
}

}  // namespace
