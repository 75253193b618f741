#include "app/approval/demo/demo_approval_data.h"

#include "app/approval/approval_task_figures.h"
#include "app/ui/format/clock.h"

#include <optional>

namespace kestrin::approval {

namespace {

// The people of the samples stay placeholders.
const QString kApplicantA = QStringLiteral("申请人甲");
const QString kApplicantB = QStringLiteral("申请人乙");
const QString kApplicantC = QStringLiteral("申请人丙");
const QString kApplicantD = QStringLiteral("申请人丁");
const QString kApplicantE = QStringLiteral("申请人戊");
const QString kFinanceApprover = QStringLiteral("财务审核人");
const QString kGeneralManager = QStringLiteral("总经理");
const QString kDeptManager = QStringLiteral("部门经理");
const QString kCustomer = QStringLiteral("客户甲");

std::optional<DemoApprovalData> &storedDemoData()
{
    static std::optional<DemoApprovalData> data;
    return data;
}

struct DemoRow
{
    qint64 id;
    qint64 instanceId;
    QString flowTitle;
    QString flowDefName;
    QString nodeId;
    QString nodeName;
    QString initiator;
    QString assignee;
    QString status;
    qint64 createMinutesAgo;
    std::optional<qint64> dueMinutesAhead;
    std::optional<qint64> completeMinutesAgo;
    std::optional<qint64> claimMinutesAgo;
    std::optional<QString> handling;
    std::optional<QString> amount;
    QString summary;
    QString number;
    qint64 assigneeId;
    const char *flags;  // actionable, returnable, urgeable, revocable, claimed, copied: "110010"
};

ApprovalTask demoTask(const DemoRow &row, const QDateTime &now)
{
    const auto minutes = [&](std::optional<qint64> offset, int sign) -> std::optional<QDateTime> {
        if (!offset)
            return std::nullopt;
        return now.addSecs(sign * *offset * 60);
    };
    const auto flag = [&](int index) { return row.flags[index] == '1'; };
    ApprovalTask task;
    task.id = row.id;
    task.flowInstId = row.instanceId;
    task.flowTitle = row.flowTitle;
    task.flowDefName = row.flowDefName;
    task.nodeId = row.nodeId;
    task.nodeName = row.nodeName;
    task.initiatorName = row.initiator;
    task.assigneeName = row.assignee;
    task.assigneeId = row.assigneeId;
    task.status = row.status;
    task.createTime = now.addSecs(-row.createMinutesAgo * 60);
    task.dueTime = minutes(row.dueMinutesAhead, 1);
    task.completeTime = minutes(row.completeMinutesAgo, -1);
    task.claimTime = minutes(row.claimMinutesAgo, -1);
    task.handlingResult = row.handling;
    task.amountText = row.amount;
    task.summary = row.summary;
    task.documentNumber = row.number;
    task.actionable = flag(0);
    task.returnable = flag(1);
    task.urgeable = flag(2);
    task.revocable = flag(3);
    task.claimed = flag(4);
    task.isCc = flag(5);
    return task;
}

constexpr qint64 kDemoHour = 60;

QList<ApprovalTask> demoTasks(std::initializer_list<DemoRow> rows, const QDateTime &now)
{
    QList<ApprovalTask> tasks;
    for (const DemoRow &row : rows)
        tasks.append(demoTask(row, now));
    return tasks;
}

const QColor kDemoSubmitColor(0x19, 0x76, 0xD2);
const QColor kDemoPassColor(0x2E, 0x7D, 0x32);
const QColor kDemoRunningColor(0xF5, 0x7C, 0x00);
const QColor kDemoRejectColor(0xC6, 0x28, 0x28);

ApprovalDetail demoDetail(qint64 id, const QString &title, const QString &status, const QString &flowDefName,
                          const QString &initiator, const QString &department, const QString &currentNode,
                          qint64 startHoursAgo, const QDateTime &now)
{
    ApprovalDetail detail;
    detail.id = id;
    detail.title = title;
    detail.statusLabel = status;
    detail.flowDefName = flowDefName;
    detail.initiatorName = initiator;
    detail.initiatorDeptName = department;
    detail.currentNodeName = currentNode;
    detail.startTime = now.addSecs(-startHoursAgo * 3600);
    return detail;
}

QMap<qint64, ApprovalDetail> demoDetails(const QDateTime &now)
{
    QMap<qint64, ApprovalDetail> details;

    ApprovalDetail travel = demoDetail(5001, kApplicantA + QStringLiteral(" · 差旅费报销"), QStringLiteral("审批中"),
                                       QStringLiteral("费用报销审批"), kApplicantA, QStringLiteral("销售部"),
                                       QStringLiteral("财务审批"), 3, now);
    travel.summary = {{QStringLiteral("申请单号"), QStringLiteral("SQ005001")}, {QStringLiteral("申请类型"), QStringLiteral("费用报销审批")},
                      {QStringLiteral("当前状态"), QStringLiteral("审批中")}, {QStringLiteral("当前审批人"), kFinanceApprover},
                      {QStringLiteral("报销金额"), QStringLiteral("1,200.00")}, {QStringLiteral("说明"), QStringLiteral("北京出差交通与住宿费用")}};
    travel.timeline = {
        {QStringLiteral("5001-1"), QStringLiteral("提交申请"), QStringLiteral("今天 09:58"), QStringLiteral("提交"),
         QStringLiteral("发起人：") + kApplicantA, QStringLiteral("提交差旅费报销"), false, kDemoSubmitColor},
        {QStringLiteral("5001-2"), QStringLiteral("部门经理审批"), QStringLiteral("今天 10:05"), QStringLiteral("通过"),
         QStringLiteral("审批人：") + kDeptManager, QStringLiteral("同意报销"), false, kDemoPassColor},
        {QStringLiteral("5001-3"), QStringLiteral("财务审批"), QStringLiteral("待处理"), QStringLiteral("进行中"),
         QStringLiteral("当前审批人：") + kFinanceApprover, QStringLiteral("等待财务审核票据与预算"), true, kDemoRunningColor}};
    travel.pendingTasks = {{101, QStringLiteral("财务审批"), kFinanceApprover, QStringLiteral("今天 10:20")}};
    travel.returnableNodes = {{QStringLiteral("start"), QStringLiteral("发起人修改"), QStringLiteral("start"), kApplicantA},
                              {QStringLiteral("dept-manager"), QStringLiteral("部门经理审批"), QStringLiteral("approval"), kDeptManager}};
    travel.canOperate = true;
    travel.pendingTaskIds = {101, 301};
    details.insert(travel.id, travel);

    ApprovalDetail payment = demoDetail(5002, QStringLiteral("供应商A · 付款申请"), QStringLiteral("审批中"),
                                        QStringLiteral("付款申请审批"), kApplicantB, QStringLiteral("采购部"),
                                        QStringLiteral("总经理审批"), 27, now);
    payment.summary = {{QStringLiteral("申请单号"), QStringLiteral("SQ005002")}, {QStringLiteral("申请类型"), QStringLiteral("付款申请审批")},
                       {QStringLiteral("当前状态"), QStringLiteral("审批中")}, {QStringLiteral("当前审批人"), kGeneralManager},
                       {QStringLiteral("付款金额"), QStringLiteral("50,000.00")}, {QStringLiteral("说明"), QStringLiteral("4 月采购货款支付申请")}};
    payment.timeline = {
        {QStringLiteral("5002-1"), QStringLiteral("提交申请"), QStringLiteral("昨天 09:20"), QStringLiteral("提交"),
         QStringLiteral("发起人：") + kApplicantB, QStringLiteral("提交供应商货款付款申请"), false, kDemoSubmitColor},
        {QStringLiteral("5002-2"), QStringLiteral("财务复核"), QStringLiteral("昨天 11:05"), QStringLiteral("通过"),
         QStringLiteral("审批人：") + kFinanceApprover, QStringLiteral("预算与合同已核对"), false, kDemoPassColor},
        {QStringLiteral("5002-3"), QStringLiteral("总经理审批"), QStringLiteral("进行中"), QStringLiteral("超时"),
         QStringLiteral("当前审批人：") + kGeneralManager, QStringLiteral("已超出 SLA 2 小时"), true, kDemoRejectColor}};
    payment.pendingTasks = {{102, QStringLiteral("总经理审批"), kGeneralManager, QStringLiteral("昨天 10:10")}};
    payment.returnableNodes = {{QStringLiteral("finance-review"), QStringLiteral("财务复核"), QStringLiteral("approval"), kFinanceApprover},
                               {QStringLiteral("start"), QStringLiteral("发起人修改"), QStringLiteral("start"), kApplicantB}};
    payment.canOperate = true;
    payment.pendingTaskIds = {102};
    details.insert(payment.id, payment);

    ApprovalDetail contract = demoDetail(5003, kCustomer + QStringLiteral(" · 销售合同审批"), QStringLiteral("审批中"),
                                         QStringLiteral("合同审批"), kApplicantC, QStringLiteral("销售部"),
                                         QStringLiteral("法务审批"), 12, now);
    contract.summary = {{QStringLiteral("申请单号"), QStringLiteral("SQ005003")}, {QStringLiteral("申请类型"), QStringLiteral("合同审批")},
                        {QStringLiteral("当前状态"), QStringLiteral("审批中")}, {QStringLiteral("当前审批人"), QStringLiteral("法务专员")},
                        {QStringLiteral("合同金额"), QStringLiteral("120,000.00")}, {QStringLiteral("说明"), QStringLiteral("技术服务合同 CT-2026-015")}};
    contract.timeline = {
        {QStringLiteral("5003-1"), QStringLiteral("提交申请"), QStringLiteral("今天 00:30"), QStringLiteral("提交"),
         QStringLiteral("发起人：") + kApplicantC, QStringLiteral("提交销售合同审批"), false, kDemoSubmitColor},
        {QStringLiteral("5003-2"), QStringLiteral("销售经理审批"), QStringLiteral("今天 00:45"), QStringLiteral("通过"),
         QStringLiteral("审批人：") + kDeptManager, QStringLiteral("商务条款已确认"), false, kDemoPassColor},
        {QStringLiteral("5003-3"), QStringLiteral("法务审批"), QStringLiteral("进行中"), QStringLiteral("进行中"),
         QStringLiteral("当前审批人：法务专员"), QStringLiteral("等待法务审核合同条款"), true, kDemoRunningColor}};
    contract.pendingTasks = {{103, QStringLiteral("法务审批"), QStringLiteral("法务专员"), QStringLiteral("今天 01:05")}};
    contract.returnableNodes = {{QStringLiteral("sales-manager"), QStringLiteral("销售经理审批"), QStringLiteral("approval"), kDeptManager},
                                {QStringLiteral("start"), QStringLiteral("发起人修改"), QStringLiteral("start"), kApplicantC}};
    contract.canOperate = true;
    contract.pendingTaskIds = {103, 401};
    details.insert(contract.id, contract);

    ApprovalDetail supplies = demoDetail(4901, kApplicantD + QStringLiteral(" · 办公用品报销"), QStringLiteral("已通过"),
                                         QStringLiteral("费用报销审批"), kApplicantD, QStringLiteral("行政部"),
                                         QStringLiteral("流程完成"), 30, now);
    supplies.summary = {{QStringLiteral("申请单号"), QStringLiteral("SQ004901")}, {QStringLiteral("申请类型"), QStringLiteral("费用报销审批")},
                        {QStringLiteral("当前状态"), QStringLiteral("已通过")}, {QStringLiteral("当前审批人"), QStringLiteral("-")},
                        {QStringLiteral("报销金额"), QStringLiteral("680.00")}, {QStringLiteral("说明"), QStringLiteral("办公用品集中采购报销")}};
    supplies.timeline = {
        {QStringLiteral("4901-1"), QStringLiteral("提交申请"), QStringLiteral("昨天 09:15"), QStringLiteral("提交"),
         QStringLiteral("发起人：") + kApplicantD, QStringLiteral("提交办公用品报销"), false, kDemoSubmitColor},
        {QStringLiteral("4901-2"), QStringLiteral("财务审批"), QStringLiteral("昨天 14:10"), QStringLiteral("通过"),
         QStringLiteral("审批人：") + kFinanceApprover, QStringLiteral("票据齐全，审批通过"), false, kDemoPassColor}};
    supplies.pendingTaskIds = {201, 302, 402};
    details.insert(supplies.id, supplies);

    ApprovalDetail leave = demoDetail(4902, kApplicantE + QStringLiteral(" · 年假申请"), QStringLiteral("已拒绝"),
                                      QStringLiteral("请假审批"), kApplicantE, QStringLiteral("人事部"),
                                      QStringLiteral("流程终止"), 58, now);
    leave.summary = {{QStringLiteral("申请单号"), QStringLiteral("SQ004902")}, {QStringLiteral("申请类型"), QStringLiteral("请假审批")},
                     {QStringLiteral("当前状态"), QStringLiteral("已拒绝")}, {QStringLiteral("当前审批人"), QStringLiteral("-")},
                     {QStringLiteral("请假时间"), QStringLiteral("2026-05-03 至 2026-05-04")},
                     {QStringLiteral("说明"), QStringLiteral("与排班冲突，需调整后重提")}};
    leave.timeline = {
        {QStringLiteral("4902-1"), QStringLiteral("提交申请"), QStringLiteral("前天 08:10"), QStringLiteral("提交"),
         QStringLiteral("发起人：") + kApplicantE, QStringLiteral("提交年假申请"), false, kDemoSubmitColor},
        {QStringLiteral("4902-2"), QStringLiteral("人事确认"), QStringLiteral("前天 11:00"), QStringLiteral("拒绝"),
         QStringLiteral("审批人：人事专员"), QStringLiteral("与排班冲突，请调整时间"), false, kDemoRejectColor}};
    leave.pendingTaskIds = {202};
    details.insert(leave.id, leave);
    return details;
}

DemoApprovalData buildDemoApprovalData(const QDateTime &now)
{
    const QString me = QStringLiteral("我");
    const QString legal = QStringLiteral("法务专员");
    DemoApprovalData data;
    data.todo = demoTasks(
        {{101, 5001, kApplicantA + QStringLiteral(" · 差旅费报销"), QStringLiteral("费用报销审批"), QStringLiteral("finance-review"),
          QStringLiteral("财务审批"), kApplicantA, kFinanceApprover, QStringLiteral("待审核"), 3 * kDemoHour, 10 * kDemoHour, std::nullopt,
          2 * kDemoHour + 40, std::nullopt, QStringLiteral("1,200.00"), QStringLiteral("北京出差交通与住宿费用"), QStringLiteral("SQ005001"),
          2001, "111010"},
         {102, 5002, QStringLiteral("供应商A · 付款申请"), QStringLiteral("付款申请审批"), QStringLiteral("general-manager"),
          QStringLiteral("总经理审批"), kApplicantB, kGeneralManager, QStringLiteral("待审核"), 27 * kDemoHour, -2 * kDemoHour, std::nullopt,
          20 * kDemoHour, std::nullopt, QStringLiteral("50,000.00"), QStringLiteral("4 月采购货款支付申请"), QStringLiteral("SQ005002"),
          2002, "111010"},
         {103, 5003, kCustomer + QStringLiteral(" · 销售合同审批"), QStringLiteral("合同审批"), QStringLiteral("legal-review"),
          QStringLiteral("法务审批"), kApplicantC, legal, QStringLiteral("待签收"), 12 * kDemoHour, 8 * kDemoHour, std::nullopt, std::nullopt,
          std::nullopt, QStringLiteral("120,000.00"), QStringLiteral("技术服务合同 CT-2026-015"), QStringLiteral("SQ005003"), 2003,
          "110000"}},
        now);
    data.done = demoTasks(
        {{201, 4901, kApplicantD + QStringLiteral(" · 办公用品报销"), QStringLiteral("费用报销审批"), QStringLiteral("finance-review"),
          QStringLiteral("财务审批"), kApplicantD, kFinanceApprover, QStringLiteral("已通过"), 30 * kDemoHour, std::nullopt, 25 * kDemoHour,
          std::nullopt, QStringLiteral("已通过"), QStringLiteral("680.00"), QStringLiteral("办公用品集中采购报销"),
          QStringLiteral("SQ004901"), 2001, "000010"},
         {202, 4902, kApplicantE + QStringLiteral(" · 年假申请"), QStringLiteral("请假审批"), QStringLiteral("hr-review"),
          QStringLiteral("人事确认"), kApplicantE, QStringLiteral("人事专员"), QStringLiteral("已拒绝"), 58 * kDemoHour, std::nullopt,
          55 * kDemoHour, std::nullopt, QStringLiteral("已拒绝"), std::nullopt, QStringLiteral("2026-05-03 至 2026-05-04"),
          QStringLiteral("SQ004902"), 2004, "000010"}},
        now);
    data.initiated = demoTasks(
        {{301, 5001, QStringLiteral("我 · 差旅费报销"), QStringLiteral("费用报销审批"), QStringLiteral("finance-review"),
          QStringLiteral("财务审批"), me, kFinanceApprover, QStringLiteral("审批中"), 3 * kDemoHour, 10 * kDemoHour, std::nullopt, std::nullopt,
          std::nullopt, QStringLiteral("1,200.00"), QStringLiteral("北京出差交通与住宿费用"), QStringLiteral("SQ005001"), 2001, "000110"},
         {302, 4901, QStringLiteral("我 · 办公用品报销"), QStringLiteral("费用报销审批"), QStringLiteral("completed"),
          QStringLiteral("流程完成"), me, kFinanceApprover, QStringLiteral("已通过"), 30 * kDemoHour, std::nullopt, 25 * kDemoHour, std::nullopt,
          std::nullopt, QStringLiteral("680.00"), QStringLiteral("办公用品集中采购报销"), QStringLiteral("SQ004901"), 2001, "000010"}},
        now);
    data.cc = demoTasks(
        {{401, 5003, kCustomer + QStringLiteral(" · 销售合同审批"), QStringLiteral("合同审批"), QStringLiteral("legal-review"),
          QStringLiteral("法务审批"), kApplicantC, legal, QStringLiteral("待阅"), 12 * kDemoHour, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, QStringLiteral("合同金额 120,000.00"), QStringLiteral("抄送：等待法务审批"), QStringLiteral("SQ005003"), 2003,
          "000011"},
         {402, 4901, QStringLiteral("办公用品报销结果通知"), QStringLiteral("费用报销审批"), QStringLiteral("completed"),
          QStringLiteral("流程完成"), kApplicantD, kFinanceApprover, QStringLiteral("已阅"), 25 * kDemoHour, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt, QStringLiteral("报销金额 680.00"), QStringLiteral("流程已完成，抄送当前用户"),
          QStringLiteral("SQ004901"), 2001, "000011"}},
        now);
    data.details = demoDetails(now);
    return data;
}

}  // namespace

QList<ApprovalTask> &DemoApprovalData::listOf(ApprovalBucket bucket)
{
    switch (bucket) {
    case ApprovalBucket::todo:
        return todo;
    case ApprovalBucket::done:
        return done;
    case ApprovalBucket::initiated:
        return initiated;
    case ApprovalBucket::cc:
        return cc;
    }
    return todo;
}

void seedDemoApprovalData()
{
    if (!storedDemoData())
        storedDemoData() = buildDemoApprovalData(kestrin::ui::currentDateTime());
}

DemoApprovalData &demoApprovalData()
{
    seedDemoApprovalData();
    return *storedDemoData();
}

void resetDemoApprovalData()
{
    storedDemoData().reset();
}

ApprovalCounts demoApprovalCounts()
{
    return countApprovalTasks(demoApprovalData().todo);
}

}  // namespace kestrin::approval
