// The compact detail page as it lays out a detail: the field grid's breakpoint, business sections
// with line items and attachment tiles, the application form and payroll groups, the timeline's
// comment boxes, and the action bar; plus the card model's roles and its paging.
#include "app/approval/views/compact/compact_approval_detail_page.h"

#include "app/approval/views/compact/compact_attachment_tile.h"
#include "app/approval/views/compact/compact_detail_parts.h"
#include "app/approval/views/compact/compact_task_card_delegate.h"
#include "app/approval/views/compact/compact_task_list_model.h"
#include "app/approval/views/compact/compact_timeline_section.h"
#include "app/approval/views/approval_paint.h"
#include "app/backend/login_test_support.h"
#include "app/ui/controls/state_views.h"
#include "fakes/wait_for_task.h"
#include "support/pixel_checks.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::ui::ApprovalBucket;
using kestrin::ui::ApprovalBusinessScene;

namespace {

// The value is optional because a missing value and an empty text are different inputs. The url
// works the same way, and a tile built without one has nothing to open.
BusinessCardItem compactItem(QString title, std::optional<QString> value, QString subtitle = {}, QStringList tags = {},
                             std::optional<QString> url = std::nullopt)
{
    BusinessCardItem item;
    item.title = std::move(title);
    item.value = std::move(value);
    item.subtitle = std::move(subtitle);
    item.tags = std::move(tags);
    item.url = std::move(url);
    return item;
}

// The plain detail that the tests vary. It has form values but no business card and no timeline
// entries, so a page built from it shows the application form and the placeholder of the timeline.
ApprovalDetail compactDetail()
{
    ApprovalDetail detail;
    detail.id = 9;
    detail.title = QStringLiteral("差旅费报销");
    detail.statusLabel = QStringLiteral("已驳回");
    detail.flowDefName = QStringLiteral("费用报销审批");
    detail.initiatorName = QStringLiteral("张三");
    // The word "null" as text, as a server may send it; the page has to treat it like a missing
    // value.
    detail.initiatorDeptName = QStringLiteral("null");
    detail.currentNodeName = QStringLiteral("财务审批");
    detail.startTime = QDateTime(QDate(2026, 5, 1), QTime(8, 3));
    detail.formValues = {{QStringLiteral("reason"), QStringLiteral("拜访")}};
    return detail;
}

// Collects the labels of all descendants, hidden ones included, so finding a text proves that it
// was built and not that it can be seen.
QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Owns a page that is already shown and laid out, so tests can read sizes at once. The arguments
// are ordered for the tests, with actions before busy, while the page itself takes busy first.
struct ShownPage {
    std::unique_ptr<CompactApprovalDetailPage> page;
    explicit ShownPage(const ApprovalDetail &detail, CompactDetailActions actions = {}, bool busy = false,
                       AttachmentLinkOpener::Launcher launcher = {})
        : page(std::make_unique<CompactApprovalDetailPage>(detail, busy, std::move(actions), std::move(launcher)))
    {
        // 390 px is a phone's width, and the height of 1400 px leaves room for long details.
        page->resize(390, 1400);
        page->show();
        // Runs the pending layout and show events; before that the widths of the children are not
        // settled.
        QCoreApplication::processEvents();
    }
    template<typename W = QWidget>
    W *find(const QString &key) const { return page->findChild<W *>(key); }
};

}  // namespace

TEST(CompactDetailPageTest, SummaryAndTheFormWhenThereIsNoBusinessCard)
{
    kestrin::backend::testing::applyAppTheme();
    ShownPage shown(compactDetail());
    auto *status = shown.find<ApprovalPill>(QStringLiteral("mobile-approval-status"));
    EXPECT_EQ(status->text(), QStringLiteral("已驳回"));
    EXPECT_EQ(status->textColour(), QColor(0xB42318));
    const QStringList summary = labelTexts(shown.find(QStringLiteral("mobile-approval-summary")));
    // The time was given as 8:03, so this also checks that the hour is padded to two digits.
    EXPECT_TRUE(summary.contains(QStringLiteral("2026-05-01 08:03")));
    EXPECT_TRUE(summary.contains(QStringLiteral("—")));  // the department read "null"
    EXPECT_NE(shown.find(QStringLiteral("mobile-approval-custom-form-detail")), nullptr);
    // Without callbacks the bar is not created at all, which is why the lookup gives null instead
    // of a hidden widget.
    EXPECT_EQ(shown.find(QStringLiteral("mobile-approval-detail-actions")), nullptr);  // nothing offered

    ApprovalDetail bare = compactDetail();
    // An empty form keeps its section and shows a sentence in it, so the section's key can still
    // be found.
    bare.formValues.clear();
    ShownPage empty(bare);
    EXPECT_TRUE(labelTexts(empty.find(QStringLiteral("mobile-approval-custom-form-detail"))).contains(QStringLiteral("暂无可展示的申请明细")));
    EXPECT_TRUE(labelTexts(empty.find(QStringLiteral("mobile-approval-timeline"))).contains(QStringLiteral("暂无审批流转记录")));

    ApprovalDetail payroll = compactDetail();
    // The flow name and both field keys now speak of payroll, which moves the values from the form
    // into the payroll section.
    payroll.flowDefName = QStringLiteral("工资发放");
    payroll.formValues = {{QStringLiteral("payrollMonth"), QStringLiteral("2026-04")}, {QStringLiteral("grossTotal"), QStringLiteral("9000")}};
    ShownPage sheet(payroll);
    ASSERT_NE(sheet.find(QStringLiteral("mobile-approval-payroll-detail")), nullptr);
    const QStringList groups = labelTexts(sheet.find(QStringLiteral("mobile-approval-payroll-detail")));
    EXPECT_TRUE(groups.contains(QStringLiteral("基本信息")));
    EXPECT_TRUE(groups.contains(QStringLiteral("工资汇总")));
    // The two fields fill the groups checked above. A group without fields must not leave its
    // heading behind.
    EXPECT_FALSE(groups.contains(QStringLiteral("补充信息")));
}

TEST(CompactDetailPageTest, BusinessSectionsTakeThePlaceOfTheForm)
{
    ApprovalDetail detail = compactDetail();
    ApprovalBusinessCard card;
    card.scene = ApprovalBusinessScene::expenseReimbursement;
    // Each section is a title, fields, items and an optional sentence for when it is empty. The
    // five of them cover fields, line items, attachments, an empty section with its own sentence
    // and one without.
    card.sections = {
        {QStringLiteral("报销信息"), {{QStringLiteral("报销事由"), QStringLiteral("出差"), false}}, {}, std::nullopt},
        {QStringLiteral("费用明细"), {}, {compactItem(QStringLiteral("机票"), QStringLiteral("¥ 1,280.00"), QStringLiteral("交通")),
                                          compactItem(QStringLiteral("酒店"), QStringLiteral("pending"), {}, {QStringLiteral("金额 300")}),
                                          compactItem(QStringLiteral("餐费"), QStringLiteral("¥ 80"), {}, {QStringLiteral("金额已核")})}, std::nullopt},
        {QStringLiteral("附件"), {}, {compactItem(QStringLiteral("发票.PDF"), QStringLiteral("0"), QStringLiteral("uploaded"), {}, QStringLiteral("https://f/1.pdf"))}, std::nullopt},
        {QStringLiteral("补充说明"), {}, {}, QStringLiteral("无补充说明")},
        {QStringLiteral("其他"), {}, {}, std::nullopt}};
    detail.businessCard = card;
    ShownPage shown(detail);
    // The form values from compactDetail() are still set; the business card takes precedence over
    // them.
    EXPECT_EQ(shown.find(QStringLiteral("mobile-approval-custom-form-detail")), nullptr);
    QWidget *finance = shown.find(QStringLiteral("mobile-approval-finance-detail"));
    ASSERT_NE(finance, nullptr);
    const QStringList texts = labelTexts(finance);
    // An empty section shows its own sentence if it has one. The last section has none and falls
    // back to the general text checked next.
    EXPECT_TRUE(texts.contains(QStringLiteral("无补充说明")));
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无明细")));
    const auto amountChips = finance->findChildren<ApprovalPill *>(QStringLiteral("mobile-approval-line-item-amount"));
    ASSERT_EQ(amountChips.size(), 1);  // 酒店 has no amount value, 餐费 a tag that names the amount
    EXPECT_EQ(amountChips[0]->text(), QStringLiteral("金额 ¥ 1,280.00"));
    const auto badges = finance->findChildren<ApprovalPill *>(QStringLiteral("mobile-approval-line-item-status"));
    // The badge comes from the hotel's value "pending", which is read as a status and translated.
    // The two values that are sums of money give no badge.
    ASSERT_EQ(badges.size(), 1);
    EXPECT_EQ(badges[0]->text(), QStringLiteral("待处理"));
    auto *tile = shown.find<CompactAttachmentTile>(QStringLiteral("mobile-approval-attachment-发票.PDF"));
    ASSERT_NE(tile, nullptr);
    // The type comes from the ending in the title, whatever its case, and "uploaded" is
    // translated. The value "0" is not part of the line.
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("mobile-approval-attachment-subtitle"))->text(), QStringLiteral("PDF 文件 · 已上传"));
}

TEST(CompactDetailPageTest, FieldGridBreakpointAndWideFields)
{
    // Four fields that differ in what decides their width: two ordinary ones, a short value under
    // a label that takes the whole row, and a value of 30 characters under an ordinary label.
    CompactFieldGrid grid({{QStringLiteral("金额"), QStringLiteral("100"), true},
                           {QStringLiteral("日期"), QStringLiteral("2026-05-01"), false},
                           {QStringLiteral("出差事由"), QStringLiteral("短"), false},
                           {QStringLiteral("地点"), QString(30, QLatin1Char('x')), false}});
    grid.show();
    struct Case {
        int width;
        int tileWidth;
        bool sameLine;
    };
    // The two widths lie on either side of the breakpoint. At 319 px there is one column and a
    // tile takes the full width; at 320 px there are two, with (320 - 10) / 2 = 155 px each and a
    // gap of 10 px.
    for (const Case &c : {Case{319, 319, false}, Case{320, 155, true}}) {
        // The grid stands alone with no parent layout to apply its height for width, so the test
        // sets the height itself.
        grid.resize(c.width, grid.heightForWidth(c.width));
        QCoreApplication::processEvents();
        QWidget *first = grid.findChild<QWidget *>(QStringLiteral("mobile-approval-field-0"));
        QWidget *second = grid.findChild<QWidget *>(QStringLiteral("mobile-approval-field-1"));
        QWidget *wide = grid.findChild<QWidget *>(QStringLiteral("mobile-approval-field-2"));
        EXPECT_EQ(first->width(), c.tileWidth) << c.width;
        EXPECT_EQ(first->y() == second->y(), c.sameLine) << c.width;
        EXPECT_EQ(wide->width(), c.width) << c.width;  // "事由" takes the row
        // The long value stays in a normal tile, so it is the label and not these 30 characters
        // that makes a field wide.
        EXPECT_EQ(grid.findChild<QWidget *>(QStringLiteral("mobile-approval-field-3"))->width(), c.tileWidth) << c.width;
    }
}

TEST(CompactDetailPageTest, TimelineShowsCommentsThatAddSomething)
{
    // The time and the person are the same in all entries, so the differences in the result come
    // from the action, the comment and the projected flag.
    const auto entry = [](QString id, QString title, QString action, QString comment, bool projected = false) {
        return ApprovalTimelineEntry{id, title, QStringLiteral("05-01 08:00"), action, QStringLiteral("张三"), comment, projected, QColor(0x2F5FA8)};
    };
    // One entry for each case: a comment on submitting, one that repeats the action, one that
    // merely says the step is pending, a real opinion, and a projected step without a comment.
    const QList<ApprovalTimelineEntry> timeline{entry("a", "提交申请", "提交", "请尽快"), entry("b", "部门审批", "同意", "同意"),
                                                entry("c", "财务审批", "待处理", "当前节点待处理"), entry("d", "总经理审批", "审批", "预算内", false),
                                                entry("e", "归档", "待处理", "", true)};
    // The section comes back without a parent, so the test has to own it.
    std::unique_ptr<QWidget> section(newCompactTimelineSection(timeline));
    // Null here means that no comment box was built for the entry.
    const auto comment = [&](const char *id) {
        return section->findChild<QLabel *>(QStringLiteral("mobile-approval-timeline-comment-") + QLatin1String(id));
    };
    ASSERT_NE(comment("a"), nullptr);
    EXPECT_TRUE(comment("a")->text().contains(QStringLiteral("申请说明：")));
    // The comment "同意" equals the action, which the status pill already shows, so a box would say
    // the same thing twice.
    EXPECT_EQ(comment("b"), nullptr);
    EXPECT_EQ(comment("c"), nullptr);
    ASSERT_NE(comment("d"), nullptr);
    EXPECT_TRUE(comment("d")->text().contains(QStringLiteral("审批意见：")));
    EXPECT_EQ(comment("e"), nullptr);
    // The flag is readable as a dynamic property on the node, so the test does not need to judge
    // how a projected step is painted.
    EXPECT_TRUE(section->findChild<QWidget *>(QStringLiteral("mobile-approval-timeline-node-e"))->property("projected").toBool());
    EXPECT_EQ(section->findChild<ApprovalPill *>(QStringLiteral("mobile-approval-timeline-status-b"))->text(), QStringLiteral("同意"));
}

TEST(CompactDetailPageTest, ActionBarHoldsTheOfferedButtonsAndBusyDisablesThem)
{
    int revoked = 0;
    // The callbacks left empty stand for actions that are not offered, and no button is made for
    // them.
    CompactDetailActions onlyRevoke;
    onlyRevoke.onRevoke = [&] { ++revoked; };
    ShownPage shown(compactDetail(), onlyRevoke);
    QWidget *bar = shown.find(QStringLiteral("mobile-approval-detail-actions"));
    const auto buttons = bar->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->width(), bar->width() - 28);  // across the bar inside its 14 px padding
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(revoked, 1);
    // Busy is switched on the live page, and the button found earlier is checked again: the bar
    // changes its buttons in place and does not rebuild them.
    shown.page->setBusy(true);
    EXPECT_FALSE(buttons[0]->isEnabled());

    CompactDetailActions all{[] {}, [] {}, [] {}, [] {}};
    // This page is busy from the start, so the constructor's way into the busy state is covered
    // besides setBusy().
    ShownPage full(compactDetail(), all, true);
    QStringList order;
    // findChildren returns the buttons in the order of the widget tree, and cutting off the common
    // prefix leaves the action's name.
    for (QPushButton *button : full.find(QStringLiteral("mobile-approval-detail-actions"))->findChildren<QPushButton *>())
        order << button->objectName().mid(QStringLiteral("mobile-approval-action-").size());
    EXPECT_EQ(order, (QStringList{"revoke", "return", "reject", "approve"}));
    auto *approve = full.find<QPushButton>(QStringLiteral("mobile-approval-action-approve"));
    EXPECT_FALSE(approve->isEnabled());
    EXPECT_TRUE(approve->text().isEmpty());  // the ring stands in for the label
    EXPECT_TRUE(approve->findChild<kestrin::ui::ProgressRing *>()->isVisible());
    auto *reject = full.find<QPushButton>(QStringLiteral("mobile-approval-action-reject"));
    // Approve and reject share the width in the ratio 5 to 4. The tolerance is there because
    // widths are whole pixels.
    EXPECT_NEAR(double(approve->width()) / reject->width(), 5.0 / 4.0, 0.05);
}

TEST(CompactAttachmentTileTest, OpensLinkedFilesOnceAndIgnoresMissingAddresses)
{
    QList<std::pair<QUrl, kestrin::backend::UrlLaunchMode>> launches;
    // Holds the launch open, so that the second click falls into the time when the first is still
    // running.
    bool release = false;
    const AttachmentLinkOpener::Launcher launcher = [&](QUrl url, kestrin::backend::UrlLaunchMode mode) -> QCoro::Task<bool> {
        // Recorded before the wait, so a second launch would be counted even though it could not
        // finish yet.
        launches.append({url, mode});
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return true;
    };
    // The title has no file ending while the address does, and a query follows it. The subtitle
    // therefore stays general, but the launch mode still recognises the png.
    CompactAttachmentTile tile(compactItem(QStringLiteral("报价单"), std::nullopt, {}, {}, QStringLiteral("https://f/a.png?x=1")),
                               ApprovalBusinessScene::contract, launcher);
    tile.resize(360, 70);
    tile.show();
    EXPECT_EQ(tile.findChild<QLabel *>(QStringLiteral("mobile-approval-attachment-subtitle"))->text(), QStringLiteral("附件"));
    QTest::mouseClick(&tile, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(launches.size(), 1, 2000);
    EXPECT_EQ(launches[0].second, kestrin::backend::UrlLaunchMode::inAppBrowserView);  // the address says png
    // The tile refuses presses for as long as its launch is running, which is what keeps the next
    // click from opening the file twice.
    EXPECT_FALSE(tile.pressable());
    QTest::mouseClick(&tile, Qt::LeftButton);
    release = true;
    QTRY_VERIFY_WITH_TIMEOUT(tile.pressable(), 2000);
    // Checked after the tile can be pressed again, when a queued second launch would have shown
    // up.
    EXPECT_EQ(launches.size(), 1);

    // An address of blanks counts as no address: the tile cannot be pressed and shows the icon for
    // a missing link. The title "null" is treated as missing as well.
    CompactAttachmentTile unlinked(compactItem(QStringLiteral("null"), std::nullopt, {}, {}, QStringLiteral("  ")),
                                   ApprovalBusinessScene::contract, launcher);
    EXPECT_FALSE(unlinked.pressable());
    EXPECT_EQ(unlinked.findChild<QLabel *>(QStringLiteral("mobile-approval-attachment-trailing"))->property("iconName").toString(),
              QStringLiteral("link_off"));
    EXPECT_EQ(unlinked.findChild<QLabel *>(QStringLiteral("mobile-approval-attachment-title"))->text(), QStringLiteral("—"));
}

TEST(CompactTaskListModelTest, RolesAmountsAndPaging)
{
    ApprovalTask task;
    task.id = 7;
    task.documentNumber = QStringLiteral("BX-AB12CD");
    task.flowTitle = QStringLiteral("报销审批-差旅费");
    task.flowDefName = QStringLiteral("报销审批");
    task.amountText = QStringLiteral("1,200.00");
    task.summary = QStringLiteral("北京出差");
    task.status = QStringLiteral("待审核");
    CompactTaskListModel model;
    // The first flag says whether more pages follow. It is false here, so the model holds the card
    // without a footer row.
    model.setTasks(ApprovalBucket::initiated, {task}, false, false);
    const QModelIndex card = model.index(0);
    EXPECT_EQ(card.data(CompactTaskListModel::ViewKeyRole).toString(), QStringLiteral("mobile-approval-task-7"));
    // The flow name and the hyphen are cut from the front of "报销审批-差旅费", which leaves "差旅费".
    EXPECT_EQ(card.data(CompactTaskListModel::TitleRole).toString(), QStringLiteral("差旅费"));
    EXPECT_EQ(card.data(CompactTaskListModel::DocumentNumberRole).toString(), QStringLiteral("BX-AB12CD"));
    // On the user's own requests the summary and the labelled amount share one line. On the to-do
    // list further down they are two lines with the amount first.
    EXPECT_EQ(card.data(CompactTaskListModel::AmountLinesRole).toStringList(), QStringList{QStringLiteral("北京出差 · 金额 1,200.00")});
    EXPECT_FALSE(card.data(CompactTaskListModel::HasActionRole).toBool());

    // The number is the title itself: no second line.
    ApprovalTask numbered = task;
    numbered.flowTitle = QStringLiteral("BX-AB12CD");
    // Without a flow name there is no prefix to cut, so the title is used as it stands.
    numbered.flowDefName.clear();
    // More pages are announced this time, which adds a footer row behind the card.
    model.setTasks(ApprovalBucket::todo, {numbered}, true, false);
    EXPECT_EQ(model.index(0).data(CompactTaskListModel::TitleRole).toString(), QStringLiteral("BX-AB12CD"));
    EXPECT_TRUE(model.index(0).data(CompactTaskListModel::DocumentNumberRole).toString().isEmpty());
    EXPECT_EQ(model.index(0).data(CompactTaskListModel::AmountLinesRole).toStringList(),
              (QStringList{QStringLiteral("1,200.00"), QStringLiteral("北京出差")}));
    EXPECT_TRUE(model.index(0).data(CompactTaskListModel::HasActionRole).toBool());

    // The spies are created after the earlier setTasks calls, so they count the next two calls and
    // nothing from before.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ApprovalTask next = numbered;
    next.id = 8;
    // The new list begins with the row already shown and adds one. The model must see this as a
    // continuation and insert, which keeps the view's position.
    model.setTasks(ApprovalBucket::todo, {numbered, next}, false, false);  // a next page
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);  // the footer went with hasMore
    // The first row is now a different task, so the list is not a continuation and the model
    // starts over.
    model.setTasks(ApprovalBucket::todo, {next}, false, false);  // a filter
    EXPECT_EQ(reset.count(), 1);
}

TEST(CompactTaskCardDelegateTest, CopiedAmountsAreGreyAndToDoAmountsRed)
{
    ApprovalTask task;
    task.id = 1;
    task.flowTitle = QStringLiteral("付款申请");
    task.amountText = QStringLiteral("50,000.00");
    task.status = QStringLiteral("待审核");
    // Paints one card into an image without any view, so colours can be counted in pixels. The
    // model lives inside the lambda because the index is valid only as long as its model.
    const auto paintCard = [](const ApprovalTask &shown, ApprovalBucket bucket) {
        CompactTaskListModel model;
        model.setTasks(bucket, {shown}, false, false);
        CompactTaskCardDelegate delegate;
        const QModelIndex index = model.index(0);
        // The height is computed for the same 360 px as the image is wide, so the card fits in
        // whole.
        QImage image(360, CompactTaskCardDelegate::geometry(index, 360).height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        delegate.paint(&painter, option, index);
        return image;
    };
    // Colours within 30 of the red are counted, since the smoothed edges of text do not have its
    // exact colour.
    const int redOnToDo = kestrin::test_support::pixelsNear(paintCard(task, ApprovalBucket::todo), QColor(0xE53935), 30);
    ApprovalTask copied = task;
    // The task is marked as a copy and is also shown in the list of copies, as a real one would
    // be.
    copied.isCc = true;
    const int redOnCopy = kestrin::test_support::pixelsNear(paintCard(copied, ApprovalBucket::cc), QColor(0xE53935), 30);
    // A lower limit instead of an exact number, because fonts differ between machines. On the copy
    // not a single red pixel is allowed.
    EXPECT_GT(redOnToDo, 40);
    EXPECT_EQ(redOnCopy, 0);
    // The badge "待审核" is amber on the card.
    EXPECT_GT(kestrin::test_support::pixelsNear(paintCard(task, ApprovalBucket::todo), QColor(0xB54708), 30), 10);
}
