// The texts the approval lists and the business document views derive from their records, each
// rule as one table of its edge cases.
#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/business_value_texts.h"

#include "app/approval/approval_test_support.h"
#include "app/backend/files/file_kinds.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;

namespace {

// Checks the free functions that turn approval records and business fields into display texts,
// colours, icons and sizes. Most tests walk a table of inputs and expected results and build a
// fresh record for each row, so no field carries over from one case to the next. The title cases
// run in two steps: taskListTitle picks the title, and that result goes into taskSecondaryLine,
// which leaves out what the title already says. Failures are traced by the case name or the input
// text.
struct TitleCase
{
    const char *name;
    QString flowTitle;
    QString flowDefName;
    std::optional<QString> displayTitle;
    std::optional<QString> documentNumber;
    QString headline;
    QString listTitle;
    QString secondLine;
};

ApprovalTask taskOf(const TitleCase &row)
{
    ApprovalTask task;
    task.flowTitle = row.flowTitle;
    task.flowDefName = row.flowDefName;
    task.displayTitle = row.displayTitle;
    task.documentNumber = row.documentNumber;
    return task;
}

}  // namespace

TEST(ApprovalListTexts, TitlesAndSecondLinesOfListEntries)
{
    // headline and listTitle differ in one row only, the one whose display title wins:
    // taskHeadline keeps to the flow title and gives 办公用品, while taskListTitle gives 办公椅. A
    // display title that merely repeats the document number is passed over, so the number can
    // stand in the second line instead.
    const QList<TitleCase> rows{
        {"name and date cut off", "报销审批-差旅费-2024-05-06", "报销审批", std::nullopt, std::nullopt, "差旅费", "差旅费",
         "报销审批"},
        {"title equal to the name stays", "报销审批", "报销审批", std::nullopt, std::nullopt, "报销审批", "报销审批", ""},
        {"number first, title from the flow title", "报销审批-差旅费", "报销审批", std::nullopt, QStringLiteral("BX-AB12CD"),
         "差旅费", "差旅费", "BX-AB12CD"},
        // The second line falls back to the part of the flow title before its "-", never the number.
        {"the number as title is not repeated", "BX-AB12CD", "", std::nullopt, QStringLiteral("BX-AB12CD"), "BX-AB12CD",
         "BX-AB12CD", "BX"},
        {"no title and no name", "  ", "", std::nullopt, std::nullopt, "流程审批", "流程审批", ""},
        {"display title wins, its date stripped", "采购审批-办公用品", "采购审批", QStringLiteral("办公椅 ： 2025-01-02"),
         std::nullopt, "办公用品", "办公椅", "采购审批"},
        {"a display title equal to the number falls back", "合同审批：框架协议", "合同审批", QStringLiteral("HT-2024001"),
         QStringLiteral("HT-2024001"), "框架协议", "框架协议", "HT-2024001"},
        {"blank and colon separators", "请假审批 年假", "请假审批", std::nullopt, std::nullopt, "年假", "年假", "请假审批"},
        {"name prefix leaving nothing keeps the title", "请假审批-", "请假审批", std::nullopt, std::nullopt, "请假审批-",
         "请假审批-", "请假审批"},
    };
    for (const TitleCase &row : rows) {
        SCOPED_TRACE(row.name);
        const ApprovalTask task = taskOf(row);
        EXPECT_EQ(taskHeadline(task), row.headline);
        const QString title = taskListTitle(task);
        EXPECT_EQ(title, row.listTitle);
        // The title must be the one just computed. For 报销审批 the flow name equals it and the line
        // comes out empty; for 请假审批- the two differ by the hyphen, so the flow name is still
        // shown.
        EXPECT_EQ(taskSecondaryLine(task, title), row.secondLine);
    }
}

TEST(ApprovalListTexts, SecondLineCollectsNumberSummaryAndAmount)
{
    struct Case
    {
        const char *name;
        std::optional<QString> number, summary, amount;
        QString expected;
    };
    // The parts come in the order number, summary, amount, joined by " · ". An amount gets the
    // label 金额 unless its text already has it, and is dropped when the summary contains it, as 300
    // is in 报销 300 元. In the last row the summary repeats the title, nothing is left to join, and
    // the flow name fills the line.
    const QList<Case> rows{
        {"amount gets its label", std::nullopt, QStringLiteral("北京出差"), QStringLiteral("1,280.00"),
         "北京出差 · 金额 1,280.00"},
        {"an amount label is kept", std::nullopt, std::nullopt, QStringLiteral("报销金额 300"), "报销金额 300"},
        {"amount inside the summary is left out", QStringLiteral("BX-001A"), QStringLiteral("报销 300 元"),
         QStringLiteral("300"), "BX-001A · 报销 300 元"},
        {"a summary equal to the title is left out", std::nullopt, QStringLiteral("差旅费"), std::nullopt, "报销审批"},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.name);
        ApprovalTask task;
        task.flowTitle = QStringLiteral("报销审批-差旅费");
        task.flowDefName = QStringLiteral("报销审批");
        task.documentNumber = row.number;
        task.summary = row.summary;
        task.amountText = row.amount;
        EXPECT_EQ(taskSecondaryLine(task, QStringLiteral("差旅费")), row.expected);
    }
}

TEST(ApprovalListTexts, FlowNamesNodesAndTrailingDates)
{
    struct FlowCase
    {
        QString title, defName, expected;
    };
    // The text before the first hyphen wins over the definition name, even when the two disagree
    // as in the first row. With no hyphen, or nothing but blanks before it, the definition name is
    // used.
    for (const FlowCase &row : QList<FlowCase>{{"请假审批-年假申请", "X", "请假审批"},
                                               {"年假申请", "请假审批", "请假审批"},
                                               {"-年假申请", "请假审批", "请假审批"},
                                               {"  -x", "流程", "流程"}}) {
        ApprovalTask task;
        task.flowTitle = row.title;
        task.flowDefName = row.defName;
        EXPECT_EQ(flowNameOf(task), row.expected) << row.title.toStdString();
        ApprovalDetail detail;
        detail.title = row.title;
        detail.flowDefName = row.defName;
        // A detail record follows the same rule as a list task, so both are held to one expected
        // value.
        EXPECT_EQ(detailFlowName(detail), row.expected) << row.title.toStdString();
    }

    struct NodeCase
    {
        QString status, node, expected;
    };
    // The dash needs both a finished status and a node name that marks an ending; 审批中 with 结束
    // keeps the node, and so does 已通过 with 财务审批. The node name is trimmed for display but the
    // status is compared as it stands, so the trailing blank in the last row makes it count as
    // unfinished.
    for (const NodeCase &row : QList<NodeCase>{{"已通过", "结束", "—"},
                                               {"已拒绝", "流程结束节点", "—"},
                                               {"已撤回", "发起人撤回", "—"},
                                               {"已取消", "已终止", "—"},
                                               {"审批中", "结束", "结束"},
                                               {"已通过", " 财务审批 ", "财务审批"},
                                               {"已通过 ", "结束", "结束"}}) {
        ApprovalTask task;
        task.status = row.status;
        task.nodeName = row.node;
        EXPECT_EQ(currentNodeText(task), row.expected) << row.status.toStdString() << row.node.toStdString();
    }

    struct DateCase
    {
        QString text, expected;
    };
    // A date goes together with the hyphen or full-width colon before it and the blanks around
    // that. After a slash the date stays, though the outer blank is still trimmed. One call
    // removes one date, so a text ending in two keeps the first.
    for (const DateCase &row : QList<DateCase>{{"差旅费-2024-05-06", "差旅费"},
                                               {"差旅费 ： 2024-05-06", "差旅费"},
                                               {"差旅费/2024-05-06 ", "差旅费/2024-05-06"},
                                               {"差旅费1999-05-06", "差旅费1999-05-06"},
                                               {"差旅费-2024-05-06-2024-05-07", "差旅费-2024-05-06"}})
        EXPECT_EQ(stripTrailingDate(row.text), row.expected) << row.text.toStdString();
}

TEST(ApprovalListTexts, CountsBadgesEmptyTextsAndStatusColours)
{
    EXPECT_EQ(approvalBadgeText(1), QStringLiteral("1"));
    EXPECT_EQ(approvalBadgeText(99), QStringLiteral("99"));
    EXPECT_EQ(approvalBadgeText(100), QStringLiteral("99+"));

    // The arguments are loading, loaded rows and total. The loading text needs both loading and
    // zero rows; once rows are there, loading makes no difference.
    EXPECT_EQ(approvalTableCountText(true, 0, 57), QStringLiteral("正在加载"));
    EXPECT_EQ(approvalTableCountText(true, 20, 57), QStringLiteral("共 57 条 · 已加载 20 条"));
    EXPECT_EQ(approvalTableCountText(false, 20, 57), QStringLiteral("共 57 条 · 已加载 20 条"));
    // A total below the number of loaded rows is overruled by the rows, so 20 loaded against a
    // total of 3 reads as 20 and the loaded part is left out.
    EXPECT_EQ(approvalTableCountText(false, 20, 3), QStringLiteral("共 20 条"));
    EXPECT_EQ(approvalTableCountText(false, 0, 0), QStringLiteral("共 0 条"));

    // A search text decides the message before the bucket does: cc has its own empty text below,
    // but not while searching.
    EXPECT_EQ(approvalEmptyListText(QStringLiteral("差旅"), ApprovalBucket::cc), QStringLiteral("没有搜索到和“差旅”相关的审批记录。"));
    EXPECT_EQ(approvalEmptyListText({}, ApprovalBucket::todo), QStringLiteral("待审批列表当前为空。"));
    EXPECT_EQ(approvalEmptyListText({}, ApprovalBucket::done), QStringLiteral("暂时还没有已处理记录。"));
    EXPECT_EQ(approvalEmptyListText({}, ApprovalBucket::initiated), QStringLiteral("当前没有我发起的审批。"));
    EXPECT_EQ(approvalEmptyListText({}, ApprovalBucket::cc), QStringLiteral("当前没有抄送给我的审批。"));

    struct ColourCase
    {
        QString text;
        QRgb pill, handling;
    };
    // The two colour functions group the statuses differently. 已退回, 审批中 and 待阅 share one pill
    // colour, yet only 已退回 has a handling colour of its own and the other two get the neutral one;
    // 已阅 has the pill of 已通过 but neutral handling. Matching is exact: 已通过 with a trailing blank
    // gets the fallback in both.
    for (const ColourCase &row : QList<ColourCase>{{"已通过", 0xFF2E7D32, 0xFF16845B},
                                                   {"已阅", 0xFF2E7D32, 0xFF5F6C7B},
                                                   {"已拒绝", 0xFFC62828, 0xFFC83B36},
                                                   {"已退回", 0xFFE65100, 0xFFD47A10},
                                                   {"审批中", 0xFFE65100, 0xFF5F6C7B},
                                                   {"待阅", 0xFFE65100, 0xFF5F6C7B},
                                                   {"已撤回", 0xFF7B1FA2, 0xFF7B1FA2},
                                                   {"已取消", 0xFF7B1FA2, 0xFF7B1FA2},
                                                   {"待审核", 0xFF667085, 0xFF5F6C7B},
                                                   {"已通过 ", 0xFF667085, 0xFF5F6C7B}}) {
        // rgba() includes the alpha byte, so the expected values must start with FF for an opaque
        // colour.
        EXPECT_EQ(approvalStatusPillColor(row.text).rgba(), row.pill) << row.text.toStdString();
        EXPECT_EQ(approvalHandlingColor(row.text).rgba(), row.handling) << row.text.toStdString();
    }
}

TEST(BusinessValueTexts, FieldValuesAndLongLabels)
{
    struct Case
    {
        QString label, value, expected;
    };
    // The unit is added when the label speaks of money and the value is a bare number, with
    // thousands separators and a minus sign allowed. A value that already has 元, ¥ or CNY is left
    // alone, and 2024 under 申请人 stays plain because of its label. Blank, "-" and "null" all become
    // the dash.
    for (const Case &row : QList<Case>{{"报销金额", "1,280.50", "1,280.50 元"},
                                       {"报销金额", "1,280.50元", "1,280.50元"},
                                       {"报销金额", "¥1,280.50", "¥1,280.50"},
                                       {"合同总额", "-300", "-300 元"},
                                       {"账户余额", "1200 CNY", "1200 CNY"},
                                       {"申请人", "2024", "2024"},
                                       {"金额", "null", "—"},
                                       {"金额", "-", "—"},
                                       {"事由", "  ", "—"}})
        EXPECT_EQ(businessFieldValueText({row.label, row.value, true}), row.expected) << row.value.toStdString();

    // 订单/项目 counts as long while 订单 alone, in the next list, does not, so a match on 订单 by itself
    // would be too wide.
    for (const char *label : {"订单/项目", "费用说明", "备注", "出差事由", "工作内容", "收货地址"})
        EXPECT_TRUE(isLongTextLabel(QString::fromUtf8(label))) << label;
    for (const char *label : {"申请人", "金额", "订单"})
        EXPECT_FALSE(isLongTextLabel(QString::fromUtf8(label))) << label;
}

TEST(BusinessValueTexts, AttachmentKindsStatesAndInformationLine)
{
    struct KindCase
    {
        QString name, label;
        QRgb colour;
        QString icon;
    };
    // Upper and lower case make no difference, and only the part after the last dot counts, so
    // archive.tar.gz is labelled GZ. An unknown extension goes into the label in capitals; no
    // extension, or a name ending in a dot, gives plain 文件. Word and presentation files have
    // labels of their own but the same colour and icon as unknown kinds.
    for (const KindCase &row : QList<KindCase>{{"Report.PDF", "PDF 文档", 0xFFC83B36, "picture_as_pdf"},
                                               {"photo.JPEG", "图片", 0xFF2D6FC2, "image"},
                                               {"a.docx", "Word 文档", 0xFF245493, "insert_drive_file"},
                                               {"a.xls", "Excel 表格", 0xFF16845B, "table_chart"},
                                               {"a.pptx", "演示文稿", 0xFF245493, "insert_drive_file"},
                                               {"a.7z", "压缩文件", 0xFFD47A10, "folder_zip"},
                                               {"archive.tar.gz", "GZ 文件", 0xFF245493, "insert_drive_file"},
                                               {"README", "文件", 0xFF245493, "insert_drive_file"},
                                               {"name.", "文件", 0xFF245493, "insert_drive_file"}}) {
        // Label, colour and icon all take the extension and not the file name, so these rows cover
        // fileExtensionOf as well.
        const QString extension = kestrin::backend::fileExtensionOf(row.name);
        EXPECT_EQ(attachmentTypeLabel(extension), row.label) << row.name.toStdString();
        EXPECT_EQ(attachmentTypeColor(extension).rgba(), row.colour) << row.name.toStdString();
        EXPECT_EQ(attachmentTypeIcon(extension), row.icon) << row.name.toStdString();
    }

    struct StateCase
    {
        QString state, label;
    };
    // Known states are matched after trimming and without regard to case. An unknown one is shown
    // trimmed as it came, like 审核中, and a blank one becomes 附件.
    for (const StateCase &row : QList<StateCase>{{" Verified ", "已核验"},
                                                 {"Uploaded", "已上传"},
                                                 {"upload", "已上传"},
                                                 {"SUCCESS", "有效"},
                                                 {"failure", "处理失败"},
                                                 {" 审核中 ", "审核中"},
                                                 {"  ", "附件"}})
        EXPECT_EQ(attachmentStatusLabel(row.state), row.label) << row.state.toStdString();

    BusinessCardItem invoice{QStringLiteral("发票.png"), QStringLiteral("1200"), QStringLiteral("Uploaded"),
                             {QStringLiteral("增值税"), QStringLiteral(" ")}, std::nullopt, std::nullopt};
    // Built from the name's extension, the subtitle as state, the value as amount and then the
    // tags; the blank tag leaves no empty part or extra separator.
    EXPECT_EQ(attachmentInfoLine(invoice), QStringLiteral("图片 · 已上传 · 金额 1200 元 · 增值税"));
    invoice.value = QStringLiteral("1200元");
    // An empty subtitle drops the state from the line altogether; the 附件 that
    // attachmentStatusLabel gives for a blank state does not appear.
    invoice.subtitle.clear();
    invoice.tags.clear();
    EXPECT_EQ(attachmentInfoLine(invoice), QStringLiteral("图片 · 金额 1200元"));
}

TEST(BusinessValueTexts, ImagePreviewSizeFollowsTheScreenWithinItsLimits)
{
    // Each side is the screen's less 64, held between 520 by 420 and 1040 by 760. Here 1856 by
    // 1016 is cut to the upper limit, and 800 by 600 falls between the limits as 736 by 536.
    EXPECT_EQ(imagePreviewSize({1920, 1080}), QSize(1040, 760));
    EXPECT_EQ(imagePreviewSize({800, 600}), QSize(736, 536));
    // 336 by 236 is raised to the lower limit, which wins even though the result is larger than
    // the screen.
    EXPECT_EQ(imagePreviewSize({400, 300}), QSize(520, 420));
}
