// The application's enumerations. Value order is the declared order; features that pick labels,
// endpoints, colours or pages by position depend on it, so never reorder a list.
// enumText() gives the diagnostic form "Type.value" ("_Type.value" for feature-private ones).
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <string_view>

namespace kestrin::ui {

namespace enum_detail {

struct EnumMeta {
    std::string_view type;
    std::string_view values;  // the declared list, comma separated
    bool featurePrivate;
};

constexpr bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\t'; }

constexpr std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

constexpr std::size_t countValues(std::string_view list)
{
    std::size_t n = 1;
    for (char c : list)
        n += c == ',' ? 1 : 0;
    return n;
}

constexpr std::string_view nthValue(std::string_view list, std::size_t index)
{
    for (std::size_t i = 0; i < index; ++i) {
        const auto comma = list.find(',');
        if (comma == std::string_view::npos)
            return {};
        list.remove_prefix(comma + 1);
    }
    return trimmed(list.substr(0, list.find(',')));
}

}  // namespace enum_detail

#define KESTRIN_APP_ENUM_WITH(Name, featurePrivate, ...)                                  \
    enum class Name { __VA_ARGS__ };                                                      \
    constexpr ::kestrin::ui::enum_detail::EnumMeta kestrinEnumMeta(Name)               \
    {                                                                                     \
        return {#Name, #__VA_ARGS__, featurePrivate};                                     \
    }
#define KESTRIN_APP_ENUM(Name, ...) KESTRIN_APP_ENUM_WITH(Name, false, __VA_ARGS__)
#define KESTRIN_PRIVATE_ENUM(Name, ...) KESTRIN_APP_ENUM_WITH(Name, true, __VA_ARGS__)

// ---- Shared enumerations ----

// Sidebar order.
KESTRIN_APP_ENUM(AppShellTab, workbench, message, business, approval, finance, mine)
KESTRIN_APP_ENUM(NotificationPermissionStatus, denied, granted, notRequired, permanentlyDenied, unavailable)
KESTRIN_APP_ENUM(UserRole, boss, finance, employee)
KESTRIN_APP_ENUM(AppIdentityMode, enterprise, personal)
KESTRIN_APP_ENUM(WindowsUpdateState, idle, checking, available, downloading, ready, scheduled, installing, failed)
KESTRIN_APP_ENUM(WuKongImConnectionPhase, idle, connecting, connected, disconnected)
KESTRIN_APP_ENUM(WuKongImEventKind, connection, received, refreshed)
KESTRIN_APP_ENUM(MessageDeliveryStatus, sending, sent, failed)
KESTRIN_APP_ENUM(MessageAttachmentScene, image, file)
KESTRIN_APP_ENUM(MessageAttachmentPreviewKind, pdf, text, office, archive, external, blocked)
KESTRIN_APP_ENUM(ApprovalBucket, todo, done, initiated, cc)
KESTRIN_APP_ENUM(ApprovalFilter, all, pendingClaim, urgent, overdue, approved, rejected, running, unread, read,
                 revoked)
KESTRIN_APP_ENUM(ApprovalActionType, approve, reject, returnTo, claim, urge, revoke, markRead)
// Badge by position: none, "紧急", "已超时".
KESTRIN_APP_ENUM(ApprovalUrgency, normal, urgent, overdue)
KESTRIN_APP_ENUM(ApprovalBusinessScene, salesOrder, contract, project, expenseReimbursement, paymentRequest,
                 personalAdvance, preApply)
KESTRIN_APP_ENUM(ApprovalStartFieldKind, input, textarea, number, select, radio, checkbox, date, toggle, upload,
                 unsupported)
KESTRIN_APP_ENUM(PreApplySaveOutcome, submitted, draftSaved)
// Label by position: "回款计划", "验收记录", "开票协同", "销售协同", "收款协同", "审批记录".
KESTRIN_APP_ENUM(BusinessCollaborationKind, receivable, acceptance, invoice, outbound, receipt, approval)
// Label by position: "待我处理", "我发起的", "相关协同", "全部记录".
KESTRIN_APP_ENUM(BusinessCollaborationScope, todo, initiated, related, all)
KESTRIN_APP_ENUM(BusinessEntryListKind, customer, contract)
KESTRIN_APP_ENUM(BusinessDetailKind, project, salesOrder)
KESTRIN_APP_ENUM(SalesOrderCollaborationKind, approval, invoice, outbound, receipt, receivable)
// Label by position: "费用报销", "付款申请", "个人借支".
KESTRIN_APP_ENUM(FinanceSpendScene, expenseReimbursement, paymentRequest, personalAdvance)
KESTRIN_APP_ENUM(FinanceCreateOutcome, submitted, draftSaved)
// Endpoint by position.
KESTRIN_APP_ENUM(BusinessAnalysisKind, customer, sales, project, receivable)

// ---- Feature-private enumerations (each used inside one feature only) ----
namespace feature_local {

KESTRIN_PRIVATE_ENUM(AccountAction, switchSpace, logout)
// Positions: select 0, rectangle 1 and arrow 2 (treated alike), pen 3, text 4.
KESTRIN_PRIVATE_ENUM(CaptureTool, select, rectangle, arrow, pen, text)
KESTRIN_PRIVATE_ENUM(CaptureAnnotationKind, rectangle, arrow, pen, text)
// Colours by position (collaboration reminders); the names are part of reminder dedupe keys.
KESTRIN_PRIVATE_ENUM(ReminderHighlightTag, pendingApproval, pendingSales, pendingProjectAcceptance,
                     pendingInvoiceMaterial, salesReceivableOverdue, projectReceivableOverdue)
KESTRIN_PRIVATE_ENUM(RelatedDetailKind, contract, project, salesOrder)
// The projects and sales-order feature's own twin of the shared BusinessDetailKind.
KESTRIN_PRIVATE_ENUM(BusinessDetailKind, project, salesOrder)
KESTRIN_PRIVATE_ENUM(ProjectStageState, pending, current, done, error)
KESTRIN_PRIVATE_ENUM(SalesOrderStageState, pending, current, done, error)
// Page by position: purchase bill, purchase return, sales bill, sales return, stock by warehouse, report.
KESTRIN_PRIVATE_ENUM(InventoryEntryKind, purchase, purchaseReturn, sale, saleReturn, stock, report)
KESTRIN_PRIVATE_ENUM(InventoryBusinessGroup, purchase, sale)
KESTRIN_PRIVATE_ENUM(InventoryDocumentKind, purchase, sale)
KESTRIN_PRIVATE_ENUM(InventoryReturnKind, purchase, sale)
KESTRIN_PRIVATE_ENUM(InventoryReportKind, purchaseStat, saleStat, stockFlow)
KESTRIN_PRIVATE_ENUM(DesktopSpendActionTone, advance, expense, payment, payroll)
KESTRIN_PRIVATE_ENUM(PayrollViewTab, self, management)
KESTRIN_PRIVATE_ENUM(PayrollItemType, gross, deduction)
KESTRIN_PRIVATE_ENUM(DesktopPayrollManagementTab, table, tax)
KESTRIN_PRIVATE_ENUM(DesktopPayrollLeaveAction, save, discard, cancel)
// Position 1 edits a row's ":cash" entry, 2 its ":remark" entry.
KESTRIN_PRIVATE_ENUM(DesktopPayrollEditorKind, amount, cash, remark)
// Label by position: "直接开具红字发票", "红字信息确认单处理", "红字发票开具".
KESTRIN_PRIVATE_ENUM(InvoiceAfterSaleMode, quick, confirm, issue)
// The first value is the neutral tone that no feature names.
KESTRIN_PRIVATE_ENUM(InvoiceFeedbackTone, neutral, success, warning, error)
// Label by position: "已登录", "未登录", "已失效", "获取失败".
KESTRIN_PRIVATE_ENUM(InvoiceLoginDisplayState, loggedIn, notLoggedIn, expired, fetchFailed)
// Paid-amount label by position: "已缴", "已扣缴", "已缴费", none.
KESTRIN_PRIVATE_ENUM(FilingTaskKind, enterpriseTax, payrollTax, socialSecurity, financialReport)
// Label by position: "财务分析", "财务报表", "预算执行".
KESTRIN_PRIVATE_ENUM(FinanceInsightPageKind, analysis, statements, budget)
KESTRIN_PRIVATE_ENUM(FinanceSeriesRender, bar, line)

}  // namespace feature_local

#undef KESTRIN_PRIVATE_ENUM
#undef KESTRIN_APP_ENUM
#undef KESTRIN_APP_ENUM_WITH

template <typename E>
concept AppEnum = requires(E e) { kestrinEnumMeta(e); };

template <AppEnum E>
constexpr std::size_t enumCount()
{
    return enum_detail::countValues(kestrinEnumMeta(E{}).values);
}

// Position of a value (0-based).
template <AppEnum E>
constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

// All values in declared order.
template <AppEnum E>
constexpr std::array<E, enumCount<E>()> enumValues()
{
    std::array<E, enumCount<E>()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

// The value's own name, e.g. "todo".
template <AppEnum E>
constexpr std::string_view enumValueName(E value)
{
    return enum_detail::nthValue(kestrinEnumMeta(value).values, static_cast<std::size_t>(value));
}

// Diagnostic text: "ApprovalBucket.todo", "_CaptureTool.pen".
template <AppEnum E>
QString enumText(E value)
{
    const auto meta = kestrinEnumMeta(value);
    const auto name = enumValueName(value);
    QString text;
    if (meta.featurePrivate)
        text += QLatin1Char('_');
    text += QLatin1String(meta.type.data(), qsizetype(meta.type.size()));
    text += QLatin1Char('.');
    text += QLatin1String(name.data(), qsizetype(name.size()));
    return text;
}

}  // namespace kestrin::ui
