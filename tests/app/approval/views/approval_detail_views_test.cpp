// The wide approval detail and its parts, built from records: the breakpoints of its grids and
// columns (one pixel under and at each), the action bar, the timeline's comment boxes, the
// business document sections with their tiles, the image preview, and the item-application
// building blocks.
#include "app/approval/views/approval_detail_panel.h"

#include "app/approval/views/approval_field_grid.h"
#include "app/approval/views/approval_image_preview.h"
#include "app/approval/views/approval_record_blocks.h"
#include "app/approval/views/business_entry_view.h"
#include "app/approval/views/business_sections_card.h"
#include "app/approval/views/business_value_texts.h"
#include "app/backend/login_test_support.h"
#include "app/ui/controls/elided_label.h"
#include "support/eventually.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::approval;

namespace {

ApprovalDetail sampleDetail()
{
    ApprovalDetail detail;
    detail.id = 5001;
    detail.title = QStringLiteral("请假审批-年假申请");
    detail.flowDefName = QStringLiteral("人事流程");
    detail.statusLabel = QStringLiteral("审批中");
    detail.initiatorName = QStringLiteral("张三");
    detail.initiatorDeptName = QStringLiteral("null");
    detail.currentNodeName = QStringLiteral("部门审批");
    detail.startTime = QDateTime(QDate(2026, 5, 1), QTime(9, 5));
    detail.formValues = {{QStringLiteral("请假类型"), QStringLiteral("年假")}, {QStringLiteral("天数"), QStringLiteral("3")},
                         {QStringLiteral("事由"), QStringLiteral("探亲")}};
    detail.timeline = {
        {QStringLiteral("t1"), QStringLiteral("提交申请"), QStringLiteral("05-01 09:05"), QStringLiteral("发起"),
         QStringLiteral("张三"), QStringLiteral("家中有事"), false, QColor(0x2E7D32)},
        {QStringLiteral("t2"), QStringLiteral("部门审批"), QString(), QStringLiteral("同意"), QStringLiteral("李四"),
         QStringLiteral("同意"), false, QColor(0x2E7D32)},
        {QStringLiteral("t3"), QStringLiteral("人事审批"), QString(), QStringLiteral("审批中"), QStringLiteral("王五"),
         QStringLiteral("请尽快"), false, QColor(0xE65100)},
        {QStringLiteral("t4"), QStringLiteral("归档"), QString(), QStringLiteral("待处理"), QString(), QStringLiteral("null"),
         true, QColor(0x98A2B3)},
    };
    return detail;
}

// Cells of a grid sharing the first cell's line.
int cellsOnFirstLine(const ApprovalFieldGrid *grid)
{
    int count = 0;
    for (QWidget *cell : grid->cells())
        count += cell->y() == grid->cells().first()->y() ? 1 : 0;
    return count;
}

QStringList buttonTexts(const QWidget *bar)
{
    QStringList texts;
    for (auto *button : bar->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        texts << button->text();
    return texts;
}

}  // namespace

TEST(ApprovalDetailViews, EveryBreakpointOnePixelUnderAndAtIt)
{
    kestrin::backend::testing::applyAppTheme();
    ApprovalDetail detail = sampleDetail();
    ApprovalDetailPanel panel(detail, false, {}, nullptr);
    panel.resize(1400, 900);
    panel.show();
    auto *overview = panel.findChild<ApprovalFieldGrid *>(QStringLiteral("desktop-approval-overview-grid"));
    auto *form = panel.findChild<ApprovalFieldGrid *>(QStringLiteral("desktop-approval-form-grid"));
    auto *content = panel.findChild<ApprovalDetailContent *>(QStringLiteral("desktop-approval-detail-content"));
    ASSERT_TRUE(overview && form && content);

    BusinessCardSection section{QStringLiteral("基本信息"),
                                {{QStringLiteral("申请人"), QStringLiteral("张三"), false},
                                 {QStringLiteral("金额"), QStringLiteral("12"), true},
                                 {QStringLiteral("事由"), QStringLiteral("采购"), false}},
                                {},
                                std::nullopt};
    std::unique_ptr<QWidget> fields(newBusinessFieldGrid(section.fields));
    fields->show();
    auto *businessGrid = static_cast<ApprovalFieldGrid *>(fields.get());

    struct Case
    {
        const char *what;
        std::function<void(int)> resize;
        std::function<int()> measure;
        int width;
        int expected;
    };
    const auto resizeGrid = [](ApprovalFieldGrid *grid) { return [grid](int w) { grid->resize(w, grid->heightForWidth(w)); }; };
    const QList<Case> cases{
        {"overview cells per line", resizeGrid(overview), [&] { return cellsOnFirstLine(overview); }, 679, 2},
        {"overview cells per line", resizeGrid(overview), [&] { return cellsOnFirstLine(overview); }, 680, 4},
        {"form cells per line", resizeGrid(form), [&] { return cellsOnFirstLine(form); }, 619, 1},
        {"form cells per line", resizeGrid(form), [&] { return cellsOnFirstLine(form); }, 620, 2},
        {"business fields per line", resizeGrid(businessGrid), [&] { return cellsOnFirstLine(businessGrid); }, 619, 1},
        {"business fields per line", resizeGrid(businessGrid), [&] { return cellsOnFirstLine(businessGrid); }, 620, 2},
        {"process card beside the main column", [&](int w) { content->resize(w, 600); },
         [&] { return content->sideBySide() ? 1 : 0; }, 959, 0},
        {"process card beside the main column", [&](int w) { content->resize(w, 600); },
         [&] { return content->sideBySide() ? 1 : 0; }, 960, 1},
    };
    for (const Case &row : cases) {
        row.resize(row.width);
        EXPECT_EQ(row.measure(), row.expected) << row.what << " at " << row.width;
    }

    // At 700 px the long-text field takes the whole line, the others half of 700 − 16.
    businessGrid->resize(700, businessGrid->heightForWidth(700));
    const QList<QWidget *> cells = businessGrid->cells();
    EXPECT_EQ(cells[0]->width(), 342);
    EXPECT_EQ(cells[1]->width(), 342);
    EXPECT_EQ(cells[1]->x(), 342 + 16);
    EXPECT_EQ(cells[2]->width(), 700);
    EXPECT_GT(cells[2]->y(), cells[1]->y());

    // The process card is 340 px wide at the side, and takes the main column's width below it.
    content->resize(960, 600);
    auto *process = panel.findChild<QWidget *>(QStringLiteral("desktop-approval-process-card"));
    ASSERT_NE(process, nullptr);
    EVENTUALLY_EQ(process->width(), 340, 2000);
}

TEST(ApprovalDetailViews, OverviewFormCardAndTimelineComments)
{
    kestrin::backend::testing::applyAppTheme();
    ApprovalDetailPanel panel(sampleDetail(), false, {}, nullptr);
    panel.resize(1200, 900);
    panel.show();
    EXPECT_EQ(panel.objectName(), QStringLiteral("desktop-approval-detail-5001"));
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("desktop-approval-overview-flow-name"))->text(), QStringLiteral("请假审批"));
    auto *department = panel.findChild<QWidget *>(QStringLiteral("desktop-approval-overview-1"));
    EXPECT_EQ(department->findChild<QLabel *>(QStringLiteral("desktop-approval-overview-value"))->text(), QStringLiteral("—"));
    auto *time = panel.findChild<QWidget *>(QStringLiteral("desktop-approval-overview-2"));
    EXPECT_EQ(time->findChild<QLabel *>(QStringLiteral("desktop-approval-overview-value"))->text(),
              QStringLiteral("2026-05-01 09:05"));
    EXPECT_NE(panel.findChild<QWidget *>(QStringLiteral("desktop-approval-form-card")), nullptr);
    EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("desktop-approval-detail-actions")), nullptr);  // no action at all

    // A submission's comment is "说明"; a comment repeating the action or a "null" one has no box.
    auto *submitted = panel.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-comment-t1"));
    ASSERT_NE(submitted, nullptr);
    EXPECT_TRUE(submitted->findChild<QLabel *>()->text().contains(QStringLiteral("说明：")));
    EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-comment-t2")), nullptr);
    auto *opinion = panel.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-comment-t3"));
    ASSERT_NE(opinion, nullptr);
    EXPECT_TRUE(opinion->findChild<QLabel *>()->text().contains(QStringLiteral("审批意见：")));
    EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("desktop-approval-timeline-comment-t4")), nullptr);

    ApprovalDetail bare = sampleDetail();
    bare.timeline.clear();
    bare.businessCard = ApprovalBusinessCard{kestrin::ui::ApprovalBusinessScene::preApply,
                                             {{QStringLiteral("附件"), {}, {}, QStringLiteral("暂无已上传附件")},
                                              {QStringLiteral("明细"), {}, {}, std::nullopt}}};
    ApprovalDetailPanel withCard(bare, false, {}, nullptr);
    EXPECT_EQ(withCard.findChild<QWidget *>(QStringLiteral("desktop-approval-form-card")), nullptr);
    QStringList texts;
    for (auto *label : withCard.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无审批流转记录")));
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无已上传附件")));
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无明细")));
}

TEST(ApprovalDetailViews, ActionBarOrderAndBusyState)
{
    kestrin::backend::testing::applyAppTheme();
    int approvals = 0;
    ApprovalDetailActions revokeOnly;
    revokeOnly.revoke = [] {};
    ApprovalDetailPanel initiated(sampleDetail(), false, revokeOnly, nullptr);
    EXPECT_EQ(buttonTexts(initiated.findChild<QWidget *>(QStringLiteral("desktop-approval-detail-actions"))),
              QStringList{QStringLiteral("撤回")});

    ApprovalDetailActions all;
    all.approve = [&] { ++approvals; };
    all.reject = [] {};
    all.returnTo = [] {};
    all.revoke = [] {};
    ApprovalDetailPanel panel(sampleDetail(), true, all, nullptr);
    panel.show();
    auto *bar = panel.findChild<ApprovalDetailActionBar *>(QStringLiteral("desktop-approval-detail-actions"));
    EXPECT_EQ(buttonTexts(bar), (QStringList{"撤回", "退回", "拒绝", "同意"}));
    auto *approve = panel.findChild<QPushButton *>(QStringLiteral("desktop-approval-action-approve"));
    for (auto *button : bar->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_TRUE(panel.findChild<QWidget *>(QStringLiteral("desktop-approval-action-approve-ring"))->isVisible());
    QTest::mouseClick(approve, Qt::LeftButton);
    EXPECT_EQ(approvals, 0);

    panel.setBusy(false);
    EXPECT_FALSE(panel.findChild<QWidget *>(QStringLiteral("desktop-approval-action-approve-ring"))->isVisible());
    QTest::mouseClick(approve, Qt::LeftButton);
    EXPECT_EQ(approvals, 1);
}

TEST(ApprovalDetailViews, BusinessFieldsEntriesAndAttachmentTiles)
{
    kestrin::backend::testing::applyAppTheme();
    std::unique_ptr<QWidget> amount(newBusinessFieldCell({QStringLiteral("报销金额"), QStringLiteral("1,280.50"), true}, 0));
    EXPECT_EQ(amount->findChild<QLabel *>(QStringLiteral("desktop-approval-business-field-value"))->text(),
              QStringLiteral("1,280.50 元"));
    EXPECT_EQ(amount->objectName(), QStringLiteral("desktop-approval-business-field-0"));

    BusinessEntryRow plain({QStringLiteral("住宿费"), QStringLiteral("800"), QStringLiteral("两晚"), {}, std::nullopt, std::nullopt});
    EXPECT_FALSE(plain.pressable());
    QStringList plainTexts;
    for (auto *label : plain.findChildren<QLabel *>())
        plainTexts << label->text();
    EXPECT_TRUE(plainTexts.contains(QStringLiteral("金额 800")));
    EXPECT_FALSE(plainTexts.contains(QStringLiteral("点击查看附件")));
    BusinessEntryRow linked({QStringLiteral("合同扫描件"), std::nullopt, QString(), {}, std::nullopt,
                             QStringLiteral("https://files.example.com/a.pdf")});
    EXPECT_TRUE(linked.pressable());

    ApprovalAttachmentTile missing({QStringLiteral("发票.png"), QStringLiteral("1200"), QStringLiteral("Uploaded"), {},
                                    std::nullopt, std::nullopt});
    EXPECT_EQ(missing.objectName(), QStringLiteral("desktop-approval-attachment-发票.png"));
    EXPECT_EQ(missing.openButton()->objectName(), QStringLiteral("desktop-approval-attachment-open-发票.png"));
    EXPECT_EQ(missing.openButton()->text(), QStringLiteral("不可用"));
    EXPECT_FALSE(missing.openButton()->isEnabled());
    EXPECT_EQ(missing.findChild<kestrin::ui::ElidedLabel *>(QStringLiteral("desktop-approval-attachment-info"))->fullText(),
              QStringLiteral("图片 · 已上传 · 金额 1200 元"));

    ApprovalAttachmentTile tile({QStringLiteral("合同.pdf"), std::nullopt, QString(), {}, 9, QStringLiteral("https://f/x.pdf")});
    EXPECT_EQ(tile.openButton()->text(), QStringLiteral("打开"));
    EXPECT_TRUE(tile.openButton()->isEnabled());
    tile.setOpening(true);
    EXPECT_EQ(tile.openButton()->text(), QStringLiteral("正在打开"));
    EXPECT_FALSE(tile.openButton()->isEnabled());
}

TEST(ApprovalDetailViews, ImagePreviewZoomsWithinItsLimitsAndReportsAnUndecodableFile)
{
    kestrin::backend::testing::applyAppTheme();
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    // An undecodable file, and no file at all (a download past the picture cap).
    for (const QString &path : {broken, QString()}) {
        std::unique_ptr<QWidget> failed(buildApprovalImagePreview(path));
        failed->show();
        EVENTUALLY_TRUE(failed->findChild<QLabel *>(QStringLiteral("desktop-approval-image-preview-failed")), 5000);
        EXPECT_EQ(failed->findChild<QLabel *>(QStringLiteral("desktop-approval-image-preview-failed"))->text(),
                  QStringLiteral("图片预览失败"));
        EXPECT_EQ(failed->findChild<ZoomableImageView *>(), nullptr);
    }

    const QString good = dir.filePath(QStringLiteral("good.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(good));
    std::unique_ptr<QWidget> preview(buildApprovalImagePreview(good));
    preview->resize(600, 500);
    preview->show();
    EVENTUALLY_TRUE(preview->findChild<ZoomableImageView *>(), 5000);
    auto *view = preview->findChild<ZoomableImageView *>();
    EXPECT_EQ(view->imageSize(), QSize(40, 30));  // smaller than the area: as it is
    EXPECT_NE(preview->findChild<QWidget *>(QStringLiteral("desktop-approval-image-preview-header")), nullptr);
    view->setZoom(20, view->rect().center());
    EXPECT_DOUBLE_EQ(view->zoom(), 6.0);
    view->setZoom(0.1, view->rect().center());
    EXPECT_DOUBLE_EQ(view->zoom(), 0.5);
}

TEST(ApprovalDetailViews, ImagePreviewDecodesALargePhotoAtTheAreaItShows)
{
    kestrin::backend::testing::applyAppTheme();
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    // The dialog's size on this screen, less the 50 px header.
    const QSize area = imagePreviewSize(QGuiApplication::primaryScreen()->availableSize()) - QSize(0, 50);

    // Closed while the photo decodes: nothing is touched afterwards.
    for (int round = 0; round < 3; ++round) {
        delete buildApprovalImagePreview(photo);
        ASSERT_TRUE(kestrin::testing::waitForThreadPool()) << "the decode of a closed preview did not end";
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> preview(buildApprovalImagePreview(photo));
    preview->show();
    EVENTUALLY_TRUE(preview->findChild<ZoomableImageView *>(), 5000);
    EXPECT_EQ(preview->findChild<ZoomableImageView *>()->imageSize(), QSize(4000, 3000).scaled(area, Qt::KeepAspectRatio));
}

TEST(ApprovalRecordBlocks, RecordsShowHyphensForMissingActorAndTimeAndNoEmptyComment)
{
    kestrin::backend::testing::applyAppTheme();
    ApprovalRecordList list({Json::parse(R"({"nodeName":"部门审批"})"),
                             Json::parse(R"({"nodeName":"财务审批","actor":"李四","actionTime":"2026-05-01 10:00","comment":"同意"})")});
    const QList<QWidget *> rows = list.findChildren<QWidget *>(QStringLiteral("approval-record"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("approval-record-meta"))->text(), QStringLiteral("- · -"));
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("approval-record-comment")), nullptr);
    EXPECT_EQ(rows[1]->findChild<QLabel *>(QStringLiteral("approval-record-meta"))->text(),
              QStringLiteral("李四 · 2026-05-01 10:00"));
    EXPECT_EQ(rows[1]->findChild<QLabel *>(QStringLiteral("approval-record-comment"))->text(), QStringLiteral("同意"));

    int retries = 0;
    ReloadPanel panel(QStringLiteral("加载失败"), [&] { ++retries; });
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("approval-reload-panel-retry")), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    int presses = 0;
    PillTextButton pill(QStringLiteral("查看"), [&] { ++presses; });
    pill.show();
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}
