/*
 * Describes the collaboration kinds and scopes and turns server replies into records and queries.
 * A table gives each kind its label, endpoint, fixed query and colour, and the text functions
 * choose wording by scope and kind. Queries are ordered key and value lists in which a put
 * replaces an existing key. readCollaborationKindPage() takes a reply, keeps the records that
 * matchesCollaborationScope() accepts and decides the total. Ids are read through
 * presentTextOrNull(), so null, blank text and the text "null" all count as absent. Nothing here
 * changes state between calls.
 */
#include "app/business/collaboration/collaboration_model.h"

#include "app/backend/json_readers.h"

namespace kestrin::business {

namespace {

using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;

// Keys are tried in order and the first hit ends the search. A key absent from the record is not
// skipped, so the test has to cope with whatever jsonAt() gives for it.
bool anyKeyHolds(const Json &record, std::initializer_list<const char *> keys, const std::function<bool(const Json &)> &test)
{
    for (const char *key : keys)
        if (test(backend::jsonAt(record, key)))
            return true;
    return false;
}

// Ids are compared first, then names. The name is tried even when the user has an id, so a record
// that carries just a matching name still counts as the user's.
bool matchesUser(const Json &record, std::initializer_list<const char *> idKeys, std::initializer_list<const char *> nameKeys,
                 const CollaborationUser &user)
{
    const std::optional<QString> id = presentTextOrNull(user.id);
    const QString name = user.name.trimmed() == QStringLiteral("null") ? QString() : user.name.trimmed();
    // The check on id matters: two empty optionals compare equal, so without it a user with no id
    // would match every record lacking one of these fields.
    if (id && anyKeyHolds(record, idKeys, [&](const Json &value) { return presentTextOrNull(value) == id; }))
        return true;
    // An empty user name matches nothing. The empty fallback keeps a record's missing name from
    // turning into a dash that could be compared as text.
    return !name.isEmpty()
           && anyKeyHolds(record, nameKeys, [&](const Json &value) { return displayTextOrDash(value, QString()) == name; });
}

}  // namespace

// A value already present is replaced where it stands, so its position is kept and a key does not
// appear twice. Putting status=5 into a list with status=2 leaves one status=5.
void putQueryValue(CollaborationQuery &query, const QString &key, const QString &value)
{
    for (auto &entry : query)
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    query.append({key, value});
}

// Values are put one after another, so they override what the query held, and a key repeated
// within them ends with its last value.
void putQueryValues(CollaborationQuery &query, const CollaborationQuery &values)
{
    for (const auto &[key, value] : values)
        putQueryValue(query, key, value);
}

// An absent key gives nullopt, which callers can tell apart from a key whose value is empty text.
std::optional<QString> queryValue(const CollaborationQuery &query, const QString &key)
{
    for (const auto &[k, v] : query)
        if (k == key)
            return v;
    return std::nullopt;
}

backend::QueryMap toRequestQuery(const CollaborationQuery &query)
{
    // The map is filled by appending, so the order of the query is carried over into the request.
    backend::QueryMap map;
    for (const auto &[key, value] : query)
        map.emplace_back(key, value);
    return map;
}

const CollaborationKindInfo &collaborationKindInfo(BusinessCollaborationKind kind)
{
    // Rows are picked by the numeric value of the kind, so they must stand in the order of the
    // enum's values. A kind added or moved there needs the same change here, or labels, endpoints
    // and colours shift to the wrong kind. Being static, the table outlives the references
    // returned to it.
    static const QList<CollaborationKindInfo> infos = {
        {QStringLiteral("回款计划"), QStringLiteral("/biz/receivable-plan/page"), 20, {}, QColor(0x2563EB), QStringLiteral("event_note")},
        {QStringLiteral("验收记录"), QStringLiteral("/biz/collaboration/acceptance/page"), 3, {}, QColor(0xB45309), QStringLiteral("checklist")},
        {QStringLiteral("开票协同"), QStringLiteral("/biz/collaboration/invoice-apply/page"), 3, {}, QColor(0x0F766E),
         QStringLiteral("receipt_long")},
        {QStringLiteral("销售协同"), QStringLiteral("/biz/collaboration/sales-outbound/page"), 3, {}, QColor(0x5B5FC7),
         QStringLiteral("local_shipping")},
        {QStringLiteral("收款协同"), QStringLiteral("/biz/collaboration/receipt-record/page"), 3,
         {{QStringLiteral("direction"), QStringLiteral("IN")}}, QColor(0x2E7D5B), QStringLiteral("payments")},
        {QStringLiteral("审批记录"), QStringLiteral("/biz/collaboration/approval/page"), 3,
         {{QStringLiteral("coreBusinessOnly"), QStringLiteral("true")}}, QColor(0x8A6F18), QStringLiteral("approval")},
    };
    return infos[int(kind)];
}

QString collaborationKindLabel(BusinessCollaborationKind kind) { return collaborationKindInfo(kind).label; }
QColor collaborationKindColor(BusinessCollaborationKind kind) { return collaborationKindInfo(kind).accent; }

QColor collaborationKindTint(BusinessCollaborationKind kind)
{
    // The tint is made on a copy, so the accent in the shared table keeps its full opacity.
    QColor tint = collaborationKindColor(kind);
    tint.setAlphaF(0.12);
    return tint;
}

// This holds the same six kinds as collaborationKinds() in another order, so a position in one
// list says nothing about the other. A new kind has to be entered in both.
const QList<BusinessCollaborationKind> &collaborationDisplayOrder()
{
    static const QList<CollabKind> order = {CollabKind::invoice, CollabKind::outbound, CollabKind::receipt, CollabKind::acceptance, CollabKind::receivable, CollabKind::approval};
    return order;
}

const QList<BusinessCollaborationKind> &collaborationKinds()
{
    static const QList<CollabKind> kinds = {CollabKind::receivable, CollabKind::acceptance, CollabKind::invoice, CollabKind::outbound, CollabKind::receipt, CollabKind::approval};
    return kinds;
}

const QList<BusinessCollaborationScope> &collaborationScopes()
{
    static const QList<CollabScope> scopes = {CollabScope::todo, CollabScope::initiated, CollabScope::related, CollabScope::all};
    return scopes;
}

// The closing return serves the all scope and also gives a text for a value outside the enum.
QString collaborationScopeLabel(BusinessCollaborationScope scope)
{
    switch (scope) {
    case CollabScope::todo:
        return QStringLiteral("待我处理");
    case CollabScope::initiated:
        return QStringLiteral("我发起的");
    case CollabScope::related:
        return QStringLiteral("相关协同");
    case CollabScope::all:
        break;
    }
    return QStringLiteral("全部记录");
}

QString collaborationScopeDescription(BusinessCollaborationScope scope)
{
    switch (scope) {
    case CollabScope::todo:
        return QStringLiteral("优先处理需要推进的事项");
    case CollabScope::initiated:
        return QStringLiteral("查看本人发起的协同进展");
    case CollabScope::related:
        return QStringLiteral("关注与本人相关的业务协同");
    case CollabScope::all:
        break;
    }
    return QStringLiteral("按类型查看全部协同记录");
}

QString collaborationEmptyTitle(BusinessCollaborationScope scope, BusinessCollaborationKind kind)
{
    const QString label = collaborationKindLabel(kind);
    switch (scope) {
    case CollabScope::todo:
        return QStringLiteral("暂无待处理") + label;
    case CollabScope::initiated:
        return QStringLiteral("暂无你发起的") + label;
    case CollabScope::related:
        return QStringLiteral("暂无相关") + label;
    case CollabScope::all:
        break;
    }
    return QStringLiteral("暂无") + label;
}

QString collaborationEmptyMessage(BusinessCollaborationScope scope, BusinessCollaborationKind kind)
{
    const QString label = collaborationKindLabel(kind);
    switch (scope) {
    case CollabScope::todo:
        return QStringLiteral("当前没有需要你继续处理或推进的") + label + QStringLiteral("。");
    case CollabScope::initiated:
        return QStringLiteral("当前没有由你发起的") + label + QStringLiteral("。");
    case CollabScope::related:
        return QStringLiteral("当前没有与你负责业务相关的") + label + QStringLiteral("。");
    case CollabScope::all:
        break;
    }
    switch (kind) {
    case CollabKind::approval:
        return QStringLiteral("当前没有可展示的审批记录。");
    case CollabKind::receipt:
        return QStringLiteral("当前没有可展示的收款协同记录。");
    case CollabKind::outbound:
        return QStringLiteral("当前没有可展示的销售协同记录。");
    case CollabKind::invoice:
        return QStringLiteral("当前没有可展示的开票协同记录。");
    case CollabKind::acceptance:
        return QStringLiteral("当前没有可展示的验收记录。");
    case CollabKind::receivable:
        break;
    }
    return QStringLiteral("当前没有可展示的回款计划记录。");
}

// This is the common test for a usable value: " 42 " gives "42", while null, blanks and the text
// "null" give nullopt. The comparison with "null" is case-sensitive, so "NULL" remains ordinary
// text.
std::optional<QString> presentTextOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = trimmedText(value);
    if (text.isEmpty() || text == QStringLiteral("null"))
        return std::nullopt;
    return text;
}

// Wrapping the text as Json sends it through the overload above, so plain strings and record
// fields follow the same rules.
std::optional<QString> presentTextOrNull(const QString &text) { return presentTextOrNull(Json(backend::toJsonString(text))); }

// A dash counts as nothing shown, because displayTextOrDash() puts one in place of missing values.
// {"-", " ", "回款计划"} therefore gives "回款计划", and a list with nothing to show gives "-".
QString firstShownText(const QStringList &texts)
{
    for (const QString &text : texts) {
        const QString trimmed = trimmedText(Json(backend::toJsonString(text)));
        if (!trimmed.isEmpty() && trimmed != QStringLiteral("-"))
            return trimmed;
    }
    return QStringLiteral("-");
}

std::optional<QString> sourceTypeCodeOf(const Json &value)
{
    static const QList<QPair<QStringList, QString>> codes = {
        {{QStringLiteral("CONTRACT"), QStringLiteral("合同")}, QStringLiteral("1")},
        {{QStringLiteral("SALES_ORDER"), QStringLiteral("销售订单")}, QStringLiteral("2")},
        {{QStringLiteral("PROJECT"), QStringLiteral("项目")}, QStringLiteral("3")},
        {{QStringLiteral("PROJECT_COST"), QStringLiteral("项目成本")}, QStringLiteral("4")},
        {{QStringLiteral("PROJECT_MILESTONE"), QStringLiteral("项目里程碑")}, QStringLiteral("5")},
        {{QStringLiteral("PAYROLL"), QStringLiteral("工资表")}, QStringLiteral("6")},
        {{QStringLiteral("EXPENSE_REIMBURSEMENT"), QStringLiteral("费用报销")}, QStringLiteral("7")},
        {{QStringLiteral("PAYMENT_REQUEST"), QStringLiteral("付款申请")}, QStringLiteral("8")},
        {{QStringLiteral("PERSONAL_ADVANCE"), QStringLiteral("个人借支")}, QStringLiteral("9")},
    };
    const QString text = trimmedText(value);
    // The whole trimmed text has to equal one of the names, so "PROJECT" is not mistaken for
    // "PROJECT_COST". Case counts too: "CONTRACT" gives "1" and "contract" gives nullopt.
    for (const auto &[names, code] : codes)
        if (names.contains(text))
            return code;
    return std::nullopt;
}

// In an object a present "code" is taken as it is, then "value" and "name" are looked up in the
// table: {"code": null, "name": "项目"} gives "3", and names outside the table give nullopt. For a
// plain value the table comes first and unknown text passes through, so "2" stays "2".
std::optional<QString> sourceTypeCode(const Json &value)
{
    if (value.is_object()) {
        const Json map = backend::asStringKeyedMap(value);
        if (auto code = presentTextOrNull(backend::jsonAt(map, "code")))
            return code;
        if (auto code = sourceTypeCodeOf(backend::jsonAt(map, "value")))
            return code;
        return sourceTypeCodeOf(backend::jsonAt(map, "name"));
    }
    if (auto code = sourceTypeCodeOf(value))
        return code;
    return presentTextOrNull(value);
}

QString invoiceTaskStatusLabel(const Json &value)
{
    // Upper-casing lets "failed" and "FAILED" match alike, and a missing value takes the pending
    // label as its text.
    const QString text = displayTextOrDash(value, QStringLiteral("待处理")).toUpper();
    auto containsAny = [&](std::initializer_list<const char16_t *> parts) {
        for (const char16_t *part : parts)
            if (text.contains(QString::fromUtf16(part)))
                return true;
        return false;
    };
    // Failure is tested before success, so a text holding words of both, such as "已开票，回传失败", reads
    // as failed. Codes must match whole, while the Chinese words may stand anywhere in the text.
    // Anything not recognised ends as pending.
    if (text == u"REJECTED" || text == u"FAILED" || text == u"ERROR" || containsAny({u"异常", u"失败", u"驳回"}))
        return QStringLiteral("失败");
    if (text == u"ISSUED" || text == u"SUCCESS" || text == u"COMPLETED" || containsAny({u"成功", u"已开票"}))
        return QStringLiteral("成功");
    return QStringLiteral("待处理");
}

// One succeeded field is enough, so a record whose "status" still waits counts as done once its
// "taskStatus" says so.
bool isInvoiceTaskSucceeded(const Json &record)
{
    const QString success = QStringLiteral("成功");
    return invoiceTaskStatusLabel(backend::jsonAt(record, "status")) == success
           || invoiceTaskStatusLabel(backend::jsonAt(record, "taskStatus")) == success;
}

// The values here repeat those of the matching filters in allScopeFilters(), for example status=2
// for receivables awaiting collection. The two places have to be changed together to keep meaning
// the same records.
CollaborationQuery collaborationFilterQuery(BusinessCollaborationKind kind, BusinessCollaborationScope scope, const QString &userId)
{
    if (scope != CollabScope::todo)
        return {};
    switch (kind) {
    case CollabKind::receivable:
        return {{QStringLiteral("status"), QStringLiteral("2")}};
    case CollabKind::acceptance:
        return {{QStringLiteral("acceptanceRequired"), QStringLiteral("true")}, {QStringLiteral("accepted"), QStringLiteral("false")}};
    case CollabKind::invoice:
        return {{QStringLiteral("businessStatus"), QStringLiteral("todo")}};
    case CollabKind::outbound:
        return {{QStringLiteral("businessStatus"), QStringLiteral("none")}};
    case CollabKind::receipt:
        return {{QStringLiteral("businessStatus"), QStringLiteral("processing")}};
    case CollabKind::approval:
        break;
    }
    CollaborationQuery query{{QStringLiteral("approvalStatus"), QStringLiteral("2")}};
    // Without a usable id the query asks for approvals in progress whoever they are assigned to.
    if (const auto id = presentTextOrNull(userId))
        query.append({QStringLiteral("currentAssigneeId"), *id});
    return query;
}

bool matchesCollaborationScope(BusinessCollaborationKind kind, BusinessCollaborationScope scope, const Json &record,
                               const CollaborationUser &user)
{
    if (scope == CollabScope::todo && kind == CollabKind::invoice && isInvoiceTaskSucceeded(record))
        return false;
    if (scope == CollabScope::todo || scope == CollabScope::all)
        return true;
    if (scope == CollabScope::initiated)
        return matchesUser(record,
                           {"createBy", "createdBy", "creatorId", "createUserId", "applicantId", "initiatorId", "submitterId"},
                           {"creatorName", "createUserName", "applicantName", "initiatorName", "submitterName"}, user);
    // Related overlaps with initiated only in part: createBy, creatorId and creatorName count for
    // both, while applicantId counts for initiated alone.
    return matchesUser(record,
                       {"currentAssigneeId", "responsibleEmployeeId", "ownerId", "managerId", "currentOwnerId", "currentHandlerId",
                        "createBy", "creatorId"},
                       {"currentAssigneeName", "responsibleEmployeeName", "currentOwnerName", "currentHandlerName", "ownerName",
                        "managerName", "creatorName"},
                       user);
}

CollaborationSourceRef collaborationSourceRef(BusinessCollaborationKind kind, const Json &record)
{
    // The return type is spelled out because a plain lambda would drop the reference and copy the
    // Json value on each call.
    auto at = [&](const char *key) -> const Json & { return backend::jsonAt(record, key); };
    auto shown = [&](const char *key) { return displayTextOrDash(at(key)); };
    CollaborationSourceRef ref;
    const auto sourceId = presentTextOrNull(at("sourceId"));
    const auto sourceType = presentTextOrNull(at("sourceType")) ? sourceTypeCode(at("sourceType")) : std::nullopt;
    switch (kind) {
    case CollabKind::acceptance:
        // Acceptance records are tied to their project, so sourceId and sourceType are not used. A
        // record without a projectId leaves the query empty.
        if (const auto project = presentTextOrNull(at("projectId")))
            ref.query.append({QStringLiteral("projectId"), *project});
        ref.title = firstShownText({shown("projectNo"), shown("milestoneName"), QStringLiteral("验收记录")});
        return ref;
    case CollabKind::receivable:
        if (sourceId)
            ref.query.append({QStringLiteral("sourceId"), *sourceId});
        if (sourceType)
            ref.query.append({QStringLiteral("sourceType"), *sourceType});
        // The contract stands in only for a missing source id. With no sourceId and contractId 7
        // the query gets contractId=7; with both present the contract is ignored.
        if (!sourceId)
            if (const auto contract = presentTextOrNull(at("contractId")))
                ref.query.append({QStringLiteral("contractId"), *contract});
        ref.title = firstShownText({shown("sourceNo"), shown("contractNo"), QStringLiteral("回款计划")});
        return ref;
    default:
        break;
    }
    if (sourceId)
        ref.query.append({QStringLiteral("sourceId"), *sourceId});
    if (sourceType)
        ref.query.append({QStringLiteral("sourceType"), *sourceType});
    // The kind table holds the same pair as a fixed value for receipts. When the two lists are
    // merged with putQueryValues(), a single direction is left.
    if (kind == CollabKind::receipt)
        ref.query.append({QStringLiteral("direction"), QStringLiteral("IN")});
    // The kind's label closes the list, so a record with neither number nor title still gets a
    // heading other than a dash.
    ref.title = firstShownText({shown("sourceNo"), shown("sourceTitle"), collaborationKindLabel(kind)});
    return ref;
}

CollaborationKindPage readCollaborationKindPage(BusinessCollaborationKind kind, BusinessCollaborationScope scope, const Json &reply,
                                                const CollaborationUser &user)
{
    CollaborationKindPage page;
    const Json &data = backend::jsonAt(reply, "data");
    // A reply whose "data" is not an array gives no records, without raising an error.
    if (data.is_array())
        for (const Json &entry : data) {
            Json record = backend::asStringKeyedMap(entry);
            if (matchesCollaborationScope(kind, scope, record, user))
                page.items.append(std::move(record));
        }
    // For initiated and related the total is what this one reply kept. CollaborationListState,
    // which gathers several pages, counts its own records under those scopes instead.
    page.total = scope == CollabScope::initiated || scope == CollabScope::related ? page.items.size()
                                                                      : toIntOrZero(backend::jsonAt(reply, "total"));
    return page;
}

CollaborationQuery centrePageQuery(BusinessCollaborationKind kind, BusinessCollaborationScope scope, const QString &userId)
{
    const CollaborationKindInfo &info = collaborationKindInfo(kind);
    CollaborationQuery query{{QStringLiteral("pageNumber"), QStringLiteral("0")},
                             {QStringLiteral("pageSize"), QString::number(info.centrePageSize)}};
    putQueryValues(query, info.fixedQuery);
    putQueryValues(query, collaborationFilterQuery(kind, scope, userId));
    return query;
}

// Surrounding blanks are removed first, so they do not reach the parser. Callers have to handle
// the empty result.
std::optional<qint64> sourceIdNumber(const QString &sourceId) { return backend::parseDecimalInteger(sourceId.trimmed()); }

}  // namespace kestrin::business
