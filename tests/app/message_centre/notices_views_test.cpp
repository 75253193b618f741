// The notices tab: its breakpoint and list width, the unread count, opening a notice into the
// detail pane (placeholder, loading line, detail) and the compact rows below 760.
#include "centre_page_fixture.h"

#include "app/message_centre/views/notice_detail_pane.h"
#include "app/message_centre/views/notice_list_model.h"
#include "app/message_centre/views/notices_pane.h"

#include "app/ui/controls/elided_label.h"

#include <QListView>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;

namespace {

// Adds two notices to the page fixture and opens the page on the notices tab at a chosen width.
// Tests then click list rows and watch which view the detail pane shows; the data is set after the
// base SetUp and before openPage.
struct NoticesViewTest : CentrePageFixture {
    void SetUp() override
    {
        CentrePageFixture::SetUp();
        data->notices = Json::parse(R"([{"id": 5, "title": "审批提醒", "content": "报销单待审批"},
                                        {"id": 6, "title": "<b>系统</b>", "content": "已读", "read": true}])");
        data->noticeUnreadCount = 3;
    }
    NoticesPane *pane() const { return page->noticesPane(); }
    void openNotices(int tabWidth)
    {
        // The tab gets 76 less than the page's width, so tests state the tab's own width and the
        // difference is added here and in later resizes. Processing events afterwards lets the
        // views catch up with the tab change.
        openPage(tabWidth + 76);
        state()->selectMessageCentreTab(1, true);
        QCoreApplication::processEvents();
    }
};

TEST_F(NoticesViewTest, SplitsFrom760WithTheListAThirdWithinBounds)
{
    openNotices(759);
    EXPECT_FALSE(pane()->isSplit());
    EXPECT_FALSE(pane()->detailPane()->isVisible());
    // The list takes 0.34 of the tab, held between 340 and 390: 760 gives 258 and is raised to
    // 340, 1100 gives 374, and 1300 gives 442 and is cut to 390.
    const QList<QPair<int, int>> widths{{760, 340}, {1100, 374}, {1300, 390}};
    for (const auto &[tab, listWidth] : widths) {
        resizePage(tab + 76);
        EXPECT_TRUE(pane()->isSplit()) << tab;
        EXPECT_EQ(pane()->listPanel()->width(), listWidth) << tab;
    }
    // The label shows the count reported by the server, 3, not the number of unread rows, which is
    // 1.
    EXPECT_EQ(pane()->unreadLabel()->text(), QStringLiteral("3 条未读"));
    EXPECT_EQ(pane()->detailPane()->shownView()->objectName(), QStringLiteral("desktop-notice-empty-detail"));
}

TEST_F(NoticesViewTest, OpeningANoticeShowsItsLoadingLineThenItsDetail)
{
    fakes::FakeResponse slow = fakes::FakeResponse::envelope(Json::parse(R"({"id": 5, "title": "审批提醒", "content": "完整内容"})"));
    // The delay keeps the loading view up long enough to be examined right after the click.
    slow.delayMs = 300;
    data->replaced.insert(QStringLiteral("/im/systemNotice/5"), slow);
    openNotices(1000);
    QListView *list = pane()->listView();
    EXPECT_EQ(viewKeys(list), (QStringList{"desktop-notice-row-5", "desktop-notice-row-6"}));
    ASSERT_TRUE(clickRow(list, QStringLiteral("desktop-notice-row-5")));
    EXPECT_EQ(pane()->detailPane()->shownView()->objectName(), QStringLiteral("desktop-notice-detail-loading"));
    auto *loading = pane()->detailPane()->shownView()->findChild<ui::ElidedLabel *>(QStringLiteral("notice-detail-loading-text"));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->fullText(), QStringLiteral("正在加载“审批提醒”"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return pane()->detailPane()->shownView()->objectName() == "desktop-notice-detail-5"; }, 3000));
    // The count falls from 3 to 2 once the notice has been marked read, which may come later than
    // the detail, hence a wait of its own.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return pane()->unreadLabel()->text() == QStringLiteral("2 条未读"); }, 3000));
}

TEST_F(NoticesViewTest, ServerTextsStayPlainTextInTheDetail)
{
    openNotices(1000);
    ASSERT_TRUE(clickRow(pane()->listView(), QStringLiteral("desktop-notice-row-6")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return pane()->detailPane()->shownView()->objectName() == "desktop-notice-detail-6"; }, 3000));
    auto *title = pane()->detailPane()->shownView()->findChild<QLabel *>(QStringLiteral("notice-detail-title"));
    ASSERT_NE(title, nullptr);
    // The format is checked as well as the text, because text() returns the tags even from a label
    // that renders them as rich text.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("<b>系统</b>"));
}

}  // namespace
