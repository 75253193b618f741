/*
 * Builds the small widgets of the message centre and the assistant directly, without a page or a
 * backend, and checks their child widgets, sizes, callbacks and some painted colours. Optional
 * parts must be absent, not merely empty, when their text is blank or their callback is missing,
 * so those checks look for a null pointer. Clicks are counted through captured integers, which are
 * declared before the widgets that refer to them. Widgets are given a size before they are
 * rendered, since the pixel checks depend on the area.
 */
#include "app/messaging/views/assistant_views.h"
#include "app/messaging/views/centre_state_views.h"
#include "app/messaging/views/compact_rows.h"
#include "app/messaging/views/profile_field_list.h"
#include "app/messaging/views/surface_card.h"
#include "app/ui/controls/elided_label.h"
#include "message_views_test_support.h"
#include "support/pixel_checks.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace kestrin::messaging::building_blocks_test {

using view_testing::MessageViewTest;

class CentreBuildingBlocksTest : public MessageViewTest {};

TEST_F(CentreBuildingBlocksTest, MessageCardShowsItsButtonOnlyWithLabelAndCallback)
{
    int taps = 0;
    MessageCard full(QStringLiteral("消息加载失败"), QStringLiteral("请检查网络后重试"), QStringLiteral("重试"), [&] { ++taps; });
    // Asserted, because the next line clicks the button through this pointer.
    ASSERT_NE(full.actionButton(), nullptr);
    QTest::mouseClick(full.actionButton(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // A label without a callback gives no button, and the next line shows the same for a callback
    // without a label.
    EXPECT_EQ(MessageCard(QStringLiteral("暂无会话"), QString(), QStringLiteral("重试"), {}).actionButton(), nullptr);
    EXPECT_EQ(MessageCard(QStringLiteral("暂无会话"), QString(), QString(), [] {}).actionButton(), nullptr);
    EXPECT_NE(full.findChild<SurfaceCard *>(), nullptr);
    full.resize(360, full.sizeHint().height());
    view_testing::renderOnWhite(full, QStringLiteral("message-card"));
}

TEST_F(CentreBuildingBlocksTest, SectionHeaderAndErrorBannerCallBack)
{
    // A label of one space counts as no label, even though a callback is given.
    EXPECT_EQ(SectionHeader(QStringLiteral("好友申请"), QStringLiteral(" "), [] {}).actionButton(), nullptr);
    int adds = 0;
    SectionHeader header(QStringLiteral("好友申请"), QStringLiteral("添加好友"), [&] { ++adds; });
    QTest::mouseClick(header.actionButton(), Qt::LeftButton);
    EXPECT_EQ(adds, 1);

    int retries = 0;
    InlineErrorBanner banner(QStringLiteral("刷新失败：网络不可用"), [&] { ++retries; });
    QTest::mouseClick(banner.findChild<QPushButton *>(QStringLiteral("inline-error-retry")), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    banner.resize(420, banner.sizeHint().height());
    const QImage shot = view_testing::renderOnWhite(banner, QStringLiteral("inline-error-banner"));
    // White differs from this colour by 8 in green and 10 in blue, so with a tolerance of 1 the
    // white page behind the banner is not counted and the matches come from the banner's own fill.
    EXPECT_GT(test_support::pixelsNear(shot, QColor::fromRgb(0xFFF7F5), 1), 2000);
}

TEST_F(CentreBuildingBlocksTest, PlaceholdersCarryTheirKeysAndTexts)
{
    const auto texts = [](const QWidget &pane) {
        QStringList all;
        // Labels without text are left out, so the exact comparison below covers only the wording
        // a user can read.
        for (const QLabel *label : pane.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                all.append(label->text());
        return all;
    };
    NoticeDetailPlaceholder notice;
    EXPECT_EQ(notice.objectName(), QStringLiteral("desktop-notice-empty-detail"));
    EXPECT_EQ(texts(notice), (QStringList{QStringLiteral("请选择一条通知"), QStringLiteral("通知内容和可执行操作将在这里显示")}));
    ContactDetailPlaceholder contact;
    EXPECT_EQ(contact.objectName(), QStringLiteral("desktop-contact-empty-state"));
    EXPECT_TRUE(texts(contact).contains(QStringLiteral("请选择联系人查看资料")));
    NoConversationPlaceholder conversation;
    EXPECT_TRUE(texts(conversation).contains(QStringLiteral("请选择一个会话")));
    conversation.resize(520, 360);
    view_testing::renderOnWhite(conversation, QStringLiteral("no-conversation-placeholder"));

    // Eleven characters repeated eight times make a title of 88, far too long for one line at the
    // width of 360 set below.
    NoticeDetailLoading loading(QString(QStringLiteral("关于年度预算调整的通知")).repeated(8));
    EXPECT_EQ(loading.objectName(), QStringLiteral("desktop-notice-detail-loading"));
    loading.resize(360, 200);
    // Showing the widget activates its layout, which gives the label the width that its shortening
    // depends on.
    loading.show();
    auto *line = loading.findChild<ui::ElidedLabel *>(QStringLiteral("notice-detail-loading-text"));
    // The full text keeps the whole sentence up to the closing quote, while the displayed text
    // ends in an ellipsis. Checking both shows that the title is cut for display only.
    EXPECT_TRUE(line->fullText().startsWith(QStringLiteral("正在加载“关于")));
    EXPECT_TRUE(line->fullText().endsWith(QStringLiteral("”")));
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("…")));
    // Less than two text lines high, so the long title was shortened and not wrapped.
    EXPECT_LT(line->height(), 2 * line->fontMetrics().height());
}

TEST_F(CentreBuildingBlocksTest, CompactConversationRowBadgeAndTap)
{
    CompactConversationRowLook look;
    look.title = QStringLiteral("销售部群");
    look.preview = QStringLiteral("张三：<b>合同</b>已经发给客户了");
    look.timeLabel = QStringLiteral("09:12");
    look.avatarColour = QColor::fromRgb(0x7B1FA2);
    look.pinned = true;
    look.unreadText = QStringLiteral("9999");
    // The avatar data carries the count unchanged; it is avatarBadgeText that caps it, turning
    // 9999 into 99+.
    EXPECT_EQ(compactConversationAvatar(look).badge, QStringLiteral("9999"));
    EXPECT_EQ(avatarBadgeText(compactConversationAvatar(look).badge), QStringLiteral("99+"));
    EXPECT_EQ(compactConversationAvatar(look).initial, QStringLiteral("销"));
    EXPECT_DOUBLE_EQ(compactConversationAvatar(look).cornerFactor, 0.1);
    int taps = 0;
    CompactConversationRow row(look, [&] { ++taps; });
    // Only the width is set here; the row keeps the height it chose for itself.
    row.resize(360, row.height());
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    const QImage shot = view_testing::renderOnWhite(row, QStringLiteral("compact-conversation-row"));
    const QRect avatar = compactConversationAvatarRect(QRectF(row.rect())).toRect();
    // The badge overhangs the top right corner of the avatar, so the area searched for its red is
    // extended by 4 pixels upwards and 6 to the right.
    EXPECT_GT(test_support::pixelsNear(shot, QColor::fromRgb(0xFA5151), 6, avatar.adjusted(0, -4, 6, 0)), 40);

    look.unreadText = QString();
    // With no unread text the badge text comes out empty as well, rather than as a zero.
    EXPECT_TRUE(avatarBadgeText(compactConversationAvatar(look).badge).isEmpty());

    int noticeTaps = 0;
    CompactNoticeRow notice({QStringLiteral("📢"), QStringLiteral("系统维护通知"), QStringLiteral("今晚 22:00 至 23:00 暂停服务"),
                             QStringLiteral("昨天"), QColor::fromRgb(0x1976D2)},
                            [&] { ++noticeTaps; });
    notice.resize(360, notice.height());
    notice.show();
    QTest::mouseClick(&notice, Qt::LeftButton);
    EXPECT_EQ(noticeTaps, 1);
    view_testing::renderOnWhite(notice, QStringLiteral("compact-notice-row"));
}

TEST_F(CentreBuildingBlocksTest, ProfileFieldsInOrderAsPlainText)
{
    ProfileFieldList list({{QStringLiteral("账号"), QStringLiteral("zhangsan")},
                           {QStringLiteral("部门"), QStringLiteral("<b>销售部</b>")},
                           {QStringLiteral("邮箱"), QStringLiteral("zs@example.com")}});
    QStringList labels;
    for (const QLabel *label : list.findChildren<QLabel *>(QStringLiteral("profile-field-label")))
        labels.append(label->text());
    EXPECT_EQ(labels, (QStringList{QStringLiteral("账号"), QStringLiteral("部门"), QStringLiteral("邮箱")}));
    const QList<QLabel *> values = list.findChildren<QLabel *>(QStringLiteral("profile-field-value"));
    // Guards the access to the second value below.
    ASSERT_EQ(values.size(), 3);
    // The department contains markup, and the plain text format makes the label show the tags as
    // typed instead of turning the text bold.
    EXPECT_EQ(values.at(1)->textFormat(), Qt::PlainText);
    list.resize(360, list.sizeHint().height());
    view_testing::renderOnWhite(list, QStringLiteral("profile-field-list"));
}

TEST_F(CentreBuildingBlocksTest, ResultCardShowsHighlightAndBadgeOnlyWhenFilled)
{
    ResultCardInput input;
    input.title = QStringLiteral("项目预算");
    input.badgeText = QStringLiteral("   ");
    input.highlightLabel = QStringLiteral("剩余");
    input.highlightValue = QStringLiteral(" ");
    // The badge text and the highlight value consist of spaces and count as unfilled. The
    // highlight label alone is not enough to make the highlight appear.
    ResultCard bare(input);
    EXPECT_EQ(bare.findChild<QWidget *>(QStringLiteral("result-card-badge")), nullptr);
    EXPECT_EQ(bare.findChild<QWidget *>(QStringLiteral("result-card-highlight")), nullptr);

    input.badgeText = QStringLiteral("进行中");
    input.badgeBackground = QColor::fromRgb(0xE8F5E9);
    input.badgeForeground = QColor::fromRgb(0x2E7D32);
    input.highlightValue = QStringLiteral("¥12,000");
    auto *metrics = new QWidget;
    auto *row = new QHBoxLayout(metrics);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new MetricTile(QStringLiteral("预算"), QStringLiteral("¥50,000")));
    row->addWidget(new MetricTile(QStringLiteral("已用"), QStringLiteral("¥38,000")));
    int opens = 0;
    // The children are set only after the bare card was built, so the metrics and the button are
    // handed to one card.
    input.children = {metrics, new CardActionButton(QStringLiteral("查看详情"), true, [&] { ++opens; })};
    ResultCard card(input);
    EXPECT_NE(card.findChild<QWidget *>(QStringLiteral("result-card-badge")), nullptr);
    EXPECT_NE(card.findChild<QWidget *>(QStringLiteral("result-card-highlight")), nullptr);
    card.resize(380, card.sizeHint().height());
    card.show();
    // The label must be at least as wide as its text needs, otherwise the amount would be cut off
    // beside its caption.
    EXPECT_GE(card.findChild<QLabel *>(QStringLiteral("result-card-highlight-value"))->width(),
              card.findChild<QLabel *>(QStringLiteral("result-card-highlight-value"))->sizeHint().width());
    QTest::mouseClick(card.findChild<CardActionButton *>(), Qt::LeftButton);
    EXPECT_EQ(opens, 1);
    card.resize(380, card.sizeHint().height());
    view_testing::renderOnWhite(card, QStringLiteral("assistant-result-card"));
}

TEST_F(CentreBuildingBlocksTest, SuggestionTilesPromptChipsAndButtons)
{
    int taps = 0;
    SuggestionTile compact(QStringLiteral("本周待办"), QStringLiteral("看看还有哪些审批没处理"), true, [&] { ++taps; });
    SuggestionTile regular(QStringLiteral("本周待办"), QStringLiteral("看看还有哪些审批没处理"), false, {});
    // The compact flag changes the icon from 30 to 28 pixels, and this pair of checks pins both
    // sizes.
    EXPECT_EQ(compact.findChild<QLabel *>(QStringLiteral("suggestion-icon"))->width(), 28);
    EXPECT_EQ(regular.findChild<QLabel *>(QStringLiteral("suggestion-icon"))->width(), 30);
    EXPECT_EQ(compact.findChild<QLabel *>(QStringLiteral("suggestion-chevron"))->width(), 18);
    EXPECT_EQ(regular.layout()->contentsMargins().top(), 11);
    // Only the compact tile has a callback, so it is the one that is clicked; the regular tile is
    // measured and rendered.
    QTest::mouseClick(&compact, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    regular.resize(320, regular.sizeHint().height());
    view_testing::renderOnWhite(regular, QStringLiteral("assistant-suggestion-tile"));

    int prompts = 0;
    PromptChip chip(QStringLiteral("帮我写一份周报"), true, [&] { ++prompts; });
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(prompts, 1);

    int sends = 0;
    SquareIconButton send(QStringLiteral("send"), QColor::fromRgb(0x07C160), Qt::white, [&] { ++sends; });
    EXPECT_EQ(send.size(), QSize(42, 42));
    QTest::mouseClick(&send, Qt::LeftButton);
    EXPECT_EQ(sends, 1);
    const QImage shot = view_testing::renderOnWhite(send, QStringLiteral("assistant-send-button"));
    // The button covers 42 * 42 = 1764 pixels. More than 1000 of them must be green, which leaves
    // room for the white icon and any rounding at the corners.
    EXPECT_GT(test_support::pixelsNear(shot, QColor::fromRgb(0x07C160), 4), 1000);
}

}  // namespace kestrin::messaging::building_blocks_test
