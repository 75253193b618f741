#include "app/approval/workflow/demo_workflow_repository.h"

#include "app/backend/app_errors.h"

#include <QCoroTimer>
#include <QDateTime>

#include <chrono>

namespace kestrin::approval {

using namespace std::chrono_literals;
using Kind = kestrin::ui::ApprovalStartFieldKind;

namespace {

struct DemoFieldDefinition
{
    const char *key;
    const char *label;
    Kind kind;
    bool required = false;
    const char *placeholder = nullptr;
    QList<std::pair<const char *, const char *>> options = {};
    qint64 maxFiles = 5;
};

WorkflowFormField demoField(const DemoFieldDefinition &definition)
{
    WorkflowFormField field;
    field.key = QString::fromUtf8(definition.key);
    field.label = QString::fromUtf8(definition.label);
    field.kind = definition.kind;
    field.required = definition.required;
    if (definition.placeholder)
        field.placeholder = QString::fromUtf8(definition.placeholder);
    for (const auto &[label, value] : definition.options)
        field.options.append({QString::fromUtf8(label), Json(value)});
    field.multiple = true;
    field.maxSizeMB = 10;
    if (definition.kind == Kind::upload) {
        field.maxFiles = definition.maxFiles;
        field.uploadPath = QStringLiteral("workflow/attachments");
    }
    return field;
}

QList<WorkflowFormField> demoFields(std::initializer_list<DemoFieldDefinition> definitions)
{
    QList<WorkflowFormField> fields;
    for (const DemoFieldDefinition &definition : definitions)
        fields.append(demoField(definition));
    return fields;
}

}  // namespace

QList<WorkflowDefinition> demoWorkflowDefinitions()
{
    const auto definition = [](qint64 id, const char *name, const char *category, const char *code, const char *description) {
        return WorkflowDefinition{id, QString::fromUtf8(name), QString::fromUtf8(category), QString::fromUtf8(code),
                                  QString::fromUtf8(description)};
    };
    return {
        definition(100, "事前申请审批", "业务审批", "biz-pre-apply-approval", "请假、加班、出差、用车、用印和采购申请"),
        definition(101, "费用报销", "日常审批", "", "员工差旅费、办公费等报销申请"),
        definition(103, "个人借支", "日常审批", "", "员工因出差、项目等场景发起借支申请"),
        definition(104, "付款申请", "财务审批", "", "供应商货款、保证金与业务付款申请"),
        definition(102, "请假申请", "日常审批", "", "年假、调休、事假等请假流程"),
        definition(201, "采购申请", "经营审批", "", "办公物资与项目采购申请"),
    };
}

QList<WorkflowFormField> demoWorkflowForm(qint64 definitionId)
{
    switch (definitionId) {
    case 101:
        return demoFields({
            {"feeType", "报销类型", Kind::radio, true, nullptr, {{"差旅报销", "travel"}, {"办公报销", "office"}, {"招待报销", "hospitality"}}},
            {"amount", "报销金额", Kind::number, true, "请输入金额"},
            {"occurDate", "发生日期", Kind::date, true},
            {"tags", "费用标签", Kind::checkbox, false, nullptr, {{"项目费用", "project"}, {"对外招待", "hospitality"}, {"差旅交通", "travel"}}},
            {"attachments", "报销附件", Kind::upload, false, nullptr, {}, 3},
            {"reason", "报销说明", Kind::textarea, false, "请简述费用用途"},
        });
    case 102:
        return demoFields({
            {"leaveType", "请假类型", Kind::select, true, nullptr, {{"年假", "annual"}, {"调休", "time_off"}, {"事假", "personal"}}},
            {"days", "请假天数", Kind::number, true},
            {"needHandover", "已完成工作交接", Kind::toggle},
            {"proofFiles", "证明材料", Kind::upload, false, nullptr, {}, 2},
            {"remark", "请假事由", Kind::textarea, true},
        });
    case 103:
        return demoFields({
            {"advanceType", "借支类型", Kind::select, true, nullptr, {{"差旅借支", "travel"}, {"项目借支", "project"}, {"日常借支", "daily"}}},
            {"amount", "借支金额", Kind::number, true, "请输入借支金额"},
            {"expectedRepaymentDate", "预计归还日", Kind::date},
            {"relatedProject", "关联项目", Kind::input, false, "请输入项目名称"},
            {"payeeMethod", "收款方式", Kind::select, false, nullptr, {{"对公转账", "bank"}, {"个人银行卡", "personal-bank"}, {"现金", "cash"}}},
            {"attachments", "借支附件", Kind::upload, false, nullptr, {}, 3},
            {"summary", "借支事由", Kind::textarea, true, "请填写借支用途与预计使用场景"},
        });
    case 104:
        return demoFields({
            {"payeeName", "收款方", Kind::input, true, "请输入收款方名称"},
            {"paymentType", "付款类型", Kind::select, true, nullptr, {{"供应商货款", "supplier"}, {"保证金", "deposit"}, {"费用付款", "expense"}}},
            {"amount", "付款金额", Kind::number, true, "请输入付款金额"},
            {"expectedDate", "期望付款日", Kind::date},
            {"projectName", "关联项目", Kind::input, false, "可选填写"},
            {"contractNo", "合同编号", Kind::input, false, "可选填写"},
            {"attachments", "付款附件", Kind::upload},
            {"summary", "付款说明", Kind::textarea, true, "请填写付款事由与业务背景"},
        });
    default:
        return demoFields({
            {"subject", "申请事项", Kind::input, true},
            {"budget", "预算金额", Kind::number},
            {"attachments", "附件", Kind::upload},
            {"remark", "补充说明", Kind::textarea},
        });
    }
}

DemoWorkflowRepository::DemoWorkflowRepository(std::optional<kestrin::backend::SignedInUser> user)
    : m_user(std::move(user))
{
}

QCoro::Task<QList<WorkflowDefinitionGroup>> DemoWorkflowRepository::fetchPublishedDefinitions()
{
    co_await QCoro::sleepFor(180ms);
    co_return groupDefinitionsByCategory(demoWorkflowDefinitions());  // never sorted
}

QCoro::Task<WorkflowDefinitionDetail> DemoWorkflowRepository::fetchDefinitionDetail(qint64 definitionId)
{
    co_await QCoro::sleepFor(180ms);
    for (const WorkflowDefinition &definition : demoWorkflowDefinitions()) {
        if (definition.id != definitionId)
            continue;
        WorkflowDefinitionDetail detail;
        detail.definition = definition;
        detail.formFields = demoWorkflowForm(definitionId);
        detail.requiresNextApprover = definitionId == 102;
        if (detail.requiresNextApprover)
            detail.nextApproverNodeName = QStringLiteral("直属主管审批");
        co_return detail;
    }
    throw kestrin::backend::StateError(QStringLiteral("No element"));
}

QCoro::Task<QList<ApproverCandidate>> DemoWorkflowRepository::fetchApproverCandidates()
{
    co_await QCoro::sleepFor(120ms);
    const auto user = m_user;
    const QString id = user && !user->id.isEmpty() ? user->id : QStringLiteral("1");
    const QString name = user && !user->name.isEmpty() ? user->name : QStringLiteral("当前用户");
    std::optional<QString> account;
    if (user && !user->account.isEmpty())
        account = user->account;
    co_return QList<ApproverCandidate>{{id, name, account},
                                       {QStringLiteral("2001"), QStringLiteral("直属主管"), QStringLiteral("leader01")},
                                       {QStringLiteral("2002"), QStringLiteral("部门主管"), QStringLiteral("manager01")}};
}

QCoro::Task<UploadedFileRecord> DemoWorkflowRepository::uploadWorkflowFile(WorkflowUploadRequest request)
{
    co_await QCoro::sleepFor(220ms);
    const QString path = request.uploadPath && !request.uploadPath->trimmed().isEmpty() ? *request.uploadPath
                                                                                        : QStringLiteral("workflow/attachments");
    co_return UploadedFileRecord{Json(QDateTime::currentMSecsSinceEpoch() * 1000), request.fileName,
                                 QStringLiteral("/mock/") + path + QLatin1Char('/') + request.fileName,
                                 qint64(request.bytes.size())};
}

QCoro::Task<> DemoWorkflowRepository::startApprovalInstance(StartApprovalRequest)
{
    // Completes like the other demonstration operations; nothing is stored.
    co_await QCoro::sleepFor(200ms);
}

}  // namespace kestrin::approval
