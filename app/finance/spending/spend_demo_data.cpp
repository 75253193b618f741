/*
 * Supplies fixed spend documents and advances, so the spend pages can show data without a backend.
 * Each list is built on the first call of its function and then shared by reference, so callers
 * read one unchanging copy. The document rows go through a helper that turns plain literals into
 * the record's types.
 */
#include "app/finance/spending/spend_demo_data.h"

namespace kestrin::finance {

namespace {

// Eleven of the parameters are plain C strings in a row, so two swapped arguments still compile;
// check the order against the assignments below when adding a sample.
SpendDocument demoDocument(FinanceSpendScene scene, qint64 id, const char *title, const char *documentNo,
                           const char *applicant, const char *department, qint64 yuan, const char *statusKey,
                           const char *statusLabel, const char *submitTime, const char *currentNode,
                           const char *assignee, const char *description, const char *typeLabel, const char *note)
{
    const auto text = [](const char *value) { return QString::fromUtf8(value); };
    SpendDocument document;
    document.scene = scene;
    document.id = id;
    // Derived so that each sample has its own instance id: document 3 gets 103.
    document.workflowInstanceId = 100 + id;
    document.title = text(title);
    document.documentNo = text(documentNo);
    document.applicant = text(applicant);
    document.department = text(department);
    document.amount = Money::fromYuan(yuan);
    document.statusKey = text(statusKey);
    document.statusLabel = text(statusLabel);
    document.submitTime = text(submitTime);
    document.currentNode = text(currentNode);
    document.currentAssigneeName = text(assignee);
    document.description = text(description);
    document.typeLabel = text(typeLabel);
    document.note = text(note);
    return document;
}

}  // namespace

const QList<SpendDocument> &demoSpendDocuments()
{
    // A function-local static is built once and lives until the program ends, which is what makes
    // returning a reference valid.
    static const QList<SpendDocument> samples = {
        demoDocument(FinanceSpendScene::expenseReimbursement, 1, "华东客户拜访差旅报销", "ER-2026-041", "林晓舟", "销售部",
                     2500, "paid", "已完成", "2026-05-08 15:20:00", "流程已完成", "财务出纳",
                     "拜访华东区域客户的往返交通与住宿费用。", "差旅报销", "已冲销借支 1,000"),
        demoDocument(FinanceSpendScene::paymentRequest, 2, "供应商履约保证金付款", "PY-2026-006", "程雨桐", "财务部", 12000,
                     "approval", "审批中", "2026-05-09 09:10:00", "总经理审批", "宋以衡",
                     "按合同约定向设备供应商支付履约保证金。", "企业 / 保证金", "期望付款日 明日"),
        demoDocument(FinanceSpendScene::personalAdvance, 3, "华南项目出差借支", "PA-2026-018", "林晓舟", "销售部", 5000,
                     "active", "借支中", "2026-05-07 11:00:00", "待报销冲销", "林晓舟",
                     "华南项目现场支持期间的差旅备用金。", "差旅借支", "可冲销余额 5,000"),
    };
    return samples;
}

const QList<OffsettableAdvance> &demoOffsettableAdvances()
{
    // The label repeats the code and amount by hand: 3200 appears as Money and again as "3200.00",
    // so change both together.
    static const QList<OffsettableAdvance> advances = {
        {QStringLiteral("PA-2026-018"), Money::fromYuan(3200), QStringLiteral("PA-2026-018 · 出差预借 · 可冲销 3200.00")},
        {QStringLiteral("PA-2026-021"), Money::fromYuan(1800), QStringLiteral("PA-2026-021 · 市场活动预借 · 可冲销 1800.00")},
    };
    return advances;
}

}  // namespace kestrin::finance
