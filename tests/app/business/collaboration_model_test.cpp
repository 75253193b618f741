/*
 * Feeds enum values and literal JSON to the collaboration functions and compares what they return;
 * no server or list state takes part. Queries are flattened to text first, so the order of their
 * keys is checked along with their content. Most tests run a table of cases through one loop and
 * name the failing row in the message. The rules for reading ids and texts come back in the later
 * tests, where they decide which records fit a scope, what a source reference contains and how
 * many records a page reports.
 */
#include "app/business/collaboration/collaboration_model.h"
#include "app/business/collaboration/collaboration_rows.h"
#include "business_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;
using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;

namespace {

// Writes the pairs in the order the query holds them, without any escaping. An empty query gives
// an empty string, which the source reference rows use for "no source".
QString queryText(const CollaborationQuery &query)
{
    QStringList parts;
    for (const auto &[key, value] : query)
        parts.append(key + QLatin1Char('=') + value);
    return parts.join(QLatin1Char('&'));
}

}  // namespace

TEST(CollaborationModel, KindTable)
{
    struct Row {
        CollabKind kind;
        const char *label;
        const char *endpoint;
        const char *query;  // the centre's all-scope query
        QRgb accent;
        const char *icon;
    };
    // Receivable plans load 20 at a time and the other kinds 3. Receipts and approvals also carry
    // a fixed key after the paging keys, and it stays in the query in every scope tested below.
    const Row rows[] = {
        {CollabKind::receivable, "回款计划", "/biz/receivable-plan/page", "pageNumber=0&pageSize=20", 0xFF2563EB, "event_note"},
        {CollabKind::acceptance, "验收记录", "/biz/collaboration/acceptance/page", "pageNumber=0&pageSize=3", 0xFFB45309, "checklist"},
        {CollabKind::invoice, "开票协同", "/biz/collaboration/invoice-apply/page", "pageNumber=0&pageSize=3", 0xFF0F766E, "receipt_long"},
        {CollabKind::outbound, "销售协同", "/biz/collaboration/sales-outbound/page", "pageNumber=0&pageSize=3", 0xFF5B5FC7, "local_shipping"},
        {CollabKind::receipt, "收款协同", "/biz/collaboration/receipt-record/page", "pageNumber=0&pageSize=3&direction=IN", 0xFF2E7D5B, "payments"},
        {CollabKind::approval, "审批记录", "/biz/collaboration/approval/page", "pageNumber=0&pageSize=3&coreBusinessOnly=true", 0xFF8A6F18, "approval"},
    };
    for (const Row &row : rows) {
        const CollaborationKindInfo &info = collaborationKindInfo(row.kind);
        EXPECT_EQ(info.label, QString::fromUtf8(row.label));
        EXPECT_EQ(info.endpoint, row.endpoint);
        // The user id is passed but must not show up: the all scope adds no condition on the user.
        EXPECT_EQ(queryText(centrePageQuery(row.kind, CollabScope::all, "12")), row.query) << row.label;
        EXPECT_EQ(info.accent.rgba(), row.accent) << row.label;
        EXPECT_EQ(info.icon, row.icon);
        // 12 % of 255 is 30.6, which has to end up as 31.
        EXPECT_EQ(collaborationKindTint(row.kind).alpha(), 31) << "12 % of 255";
        // QColor::rgb() leaves the alpha out, so this compares the red, green and blue parts
        // alone.
        EXPECT_EQ(collaborationKindTint(row.kind).rgb(), info.accent.rgb());
    }
    // The display order differs from the order of the table above. The overview's tiles and
    // sections follow it, so a change here moves their indexes too.
    EXPECT_EQ(collaborationDisplayOrder(),
              (QList<CollabKind>{CollabKind::invoice, CollabKind::outbound, CollabKind::receipt, CollabKind::acceptance, CollabKind::receivable, CollabKind::approval}));
}

TEST(CollaborationModel, ToDoQueriesWinOverFixedKeys)
{
    // The to-do keys follow the fixed ones, with the status before the assignee; the list's "mine"
    // filter sends the same two keys the other way round.
    EXPECT_EQ(queryText(centrePageQuery(CollabKind::approval, CollabScope::todo, "12")),
              "pageNumber=0&pageSize=3&coreBusinessOnly=true&approvalStatus=2&currentAssigneeId=12");
    // A user id that is empty or reads null drops the assignee key but keeps the status, so the
    // query then covers pending approvals of every assignee.
    EXPECT_EQ(queryText(centrePageQuery(CollabKind::approval, CollabScope::todo, " null ")), "pageNumber=0&pageSize=3&coreBusinessOnly=true&approvalStatus=2");
    EXPECT_EQ(queryText(centrePageQuery(CollabKind::approval, CollabScope::todo, "")), "pageNumber=0&pageSize=3&coreBusinessOnly=true&approvalStatus=2");
    EXPECT_EQ(queryText(centrePageQuery(CollabKind::receivable, CollabScope::todo, "12")), "pageNumber=0&pageSize=20&status=2");
    EXPECT_EQ(queryText(centrePageQuery(CollabKind::acceptance, CollabScope::todo, "12")), "pageNumber=0&pageSize=3&acceptanceRequired=true&accepted=false");
    EXPECT_EQ(queryText(centrePageQuery(CollabKind::invoice, CollabScope::todo, "12")), "pageNumber=0&pageSize=3&businessStatus=todo");
    EXPECT_EQ(queryText(centrePageQuery(CollabKind::outbound, CollabScope::todo, "12")), "pageNumber=0&pageSize=3&businessStatus=none");
    EXPECT_EQ(queryText(centrePageQuery(CollabKind::receipt, CollabScope::todo, "12")), "pageNumber=0&pageSize=3&direction=IN&businessStatus=processing");
    // Initiated and related add nothing to the query. These scopes are applied to the records
    // after loading, by matchesCollaborationScope.
    EXPECT_TRUE(collaborationFilterQuery(CollabKind::receipt, CollabScope::initiated, "12").isEmpty());
    EXPECT_TRUE(collaborationFilterQuery(CollabKind::approval, CollabScope::related, "12").isEmpty());
}

TEST(CollaborationModel, ScopeAndEmptyTexts)
{
    const char *labels[] = {"待我处理", "我发起的", "相关协同", "全部记录"};
    const char *descriptions[] = {"优先处理需要推进的事项", "查看本人发起的协同进展", "关注与本人相关的业务协同", "按类型查看全部协同记录"};
    const char *titles[] = {"暂无待处理开票协同", "暂无你发起的开票协同", "暂无相关开票协同", "暂无开票协同"};
    const char *messages[] = {"当前没有需要你继续处理或推进的开票协同。", "当前没有由你发起的开票协同。", "当前没有与你负责业务相关的开票协同。",
                              "当前没有可展示的开票协同记录。"};
    for (int i = 0; i < 4; ++i) {
        const CollabScope scope = collaborationScopes()[i];
        EXPECT_EQ(collaborationScopeLabel(scope), QString::fromUtf8(labels[i]));
        EXPECT_EQ(collaborationScopeDescription(scope), QString::fromUtf8(descriptions[i]));
        EXPECT_EQ(collaborationEmptyTitle(scope, CollabKind::invoice), QString::fromUtf8(titles[i]));
        EXPECT_EQ(collaborationEmptyMessage(scope, CollabKind::invoice), QString::fromUtf8(messages[i]));
    }
    // Follows collaborationKinds(), not the display order. A label that already ends in 记录 does
    // not get the word twice: 验收记录 stays as it is, while 回款计划 becomes 回款计划记录.
    const char *allMessages[] = {"当前没有可展示的回款计划记录。", "当前没有可展示的验收记录。", "当前没有可展示的开票协同记录。",
                                 "当前没有可展示的销售协同记录。", "当前没有可展示的收款协同记录。", "当前没有可展示的审批记录。"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(collaborationEmptyMessage(CollabScope::all, collaborationKinds()[i]), QString::fromUtf8(allMessages[i]));
}

TEST(CollaborationModel, TextReaders)
{
    // The inputs are JSON source, so the inner quotes make them strings. Text is trimmed, and
    // blank text, the word null and a JSON null all count as absent.
    EXPECT_EQ(presentTextOrNull(json("\" x \"")), "x");
    EXPECT_FALSE(presentTextOrNull(json("\" null \"")));
    EXPECT_FALSE(presentTextOrNull(json("\"  \"")));
    EXPECT_FALSE(presentTextOrNull(Json()));
    EXPECT_EQ(presentTextOrNull(json("12")), "12");
    // Skips blank entries and lone dashes and returns the first real text trimmed. When nothing is
    // left the result is a dash, so a caller has something to show.
    EXPECT_EQ(firstShownText({"  ", " - ", " CODE-1 "}), "CODE-1");
    EXPECT_EQ(firstShownText({"", "-", " "}), "-");

    // An object's code is taken as it stands, while a value, a name or a bare string is looked up,
    // so SALES_ORDER stays itself in the first row and becomes 2 as a bare string. An unknown bare
    // string passes through unchanged, but an unknown value inside an object gives nothing.
    const struct {
        const char *value;
        std::optional<QString> code;
    } codes[] = {
        {R"({"code":"SALES_ORDER"})", "SALES_ORDER"}, {R"({"value":"销售订单"})", "2"}, {R"({"name":"PROJECT"})", "3"},
        {R"("SALES_ORDER")", "2"}, {R"("sales_order")", "sales_order"}, {R"(" 合同 ")", "1"}, {R"("PERSONAL_ADVANCE")", "9"},
        {R"(2)", "2"}, {R"("null")", std::nullopt}, {R"({"value":"unknown"})", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto &row : codes)
        EXPECT_EQ(sourceTypeCode(json(row.value)), row.code) << row.value;
    // This reader is stricter than the one above: the unknown bare string that sourceTypeCode
    // hands back gives no code here.
    EXPECT_FALSE(sourceTypeCodeOf(json("\"sales_order\"")));

    // Codes and Chinese texts are both understood. A null status reads as waiting, the same as
    // PENDING, rather than as a failure.
    const struct {
        const char *value;
        const char *label;
    } statuses[] = {{"\"rejected\"", "失败"}, {"\"开票异常\"", "失败"}, {"\"已驳回\"", "失败"}, {"\"issued\"", "成功"},
                    {"\"已开票\"", "成功"},   {"\"COMPLETED\"", "成功"}, {"null", "待处理"},   {"\"PENDING\"", "待处理"}};
    for (const auto &row : statuses)
        EXPECT_EQ(invoiceTaskStatusLabel(json(row.value)), QString::fromUtf8(row.label)) << row.value;
    EXPECT_TRUE(isInvoiceTaskSucceeded(json(R"({"status":"todo","taskStatus":"SUCCESS"})")));
    EXPECT_FALSE(isInvoiceTaskSucceeded(json(R"({"status":"todo"})")));
}

TEST(CollaborationModel, ScopeMatch)
{
    // The name has spaces around it on purpose, so the name rows below match only if both sides
    // are trimmed.
    const CollaborationUser user{"12", " 张三 "};
    const struct {
        CollabKind kind;
        CollabScope scope;
        const char *record;
        bool kept;
    } rows[] = {
        {CollabKind::receipt, CollabScope::initiated, R"({"creatorId":12})", true},
        {CollabKind::receipt, CollabScope::initiated, R"({"creatorId":" 12 "})", true},
        {CollabKind::receipt, CollabScope::initiated, R"({"creatorId":12.0})", false},
        {CollabKind::receipt, CollabScope::initiated, R"({"creatorName":"张三"})", true},
        {CollabKind::receipt, CollabScope::initiated, R"({"currentAssigneeId":12})", false},
        {CollabKind::receipt, CollabScope::related, R"({"currentAssigneeId":12})", true},
        {CollabKind::receipt, CollabScope::related, R"({"managerName":" 张三 "})", true},
        {CollabKind::receipt, CollabScope::related, R"({"applicantId":12})", false},
        {CollabKind::invoice, CollabScope::todo, R"({"taskStatus":"SUCCESS"})", false},
        {CollabKind::invoice, CollabScope::all, R"({"taskStatus":"SUCCESS"})", true},
        {CollabKind::outbound, CollabScope::todo, R"({"taskStatus":"SUCCESS"})", true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(matchesCollaborationScope(row.kind, row.scope, json(row.record), user), row.kept) << row.record;
    // Without an id or a name nothing matches the client-side scopes.
    EXPECT_FALSE(matchesCollaborationScope(CollabKind::receipt, CollabScope::initiated, json(R"({"creatorId":"","creatorName":""})"), {"", " "}));
    // Both sides hold the same text, but null stands for a missing id, so the two must not be
    // taken for the same user.
    EXPECT_FALSE(matchesCollaborationScope(CollabKind::receipt, CollabScope::initiated, json(R"({"creatorId":"null"})"), {"null", ""}));
}

TEST(CollaborationModel, SourceReferences)
{
    // A sourceId with its type goes before contractId, so the first row's query leaves the
    // contract out although its title is the contract's number. PROJECT turns into code 3 on the
    // way. Without a usable source the query is empty, and without a usable text the title falls
    // back to the kind's label; a dash counts as no text.
    const struct {
        CollabKind kind;
        const char *record;
        const char *query;
        const char *title;
    } rows[] = {
        {CollabKind::receivable, R"({"sourceId":5,"sourceType":"PROJECT","contractId":9,"contractNo":"HT-9"})", "sourceId=5&sourceType=3", "HT-9"},
        {CollabKind::receivable, R"({"contractId":9,"sourceNo":" SO-1 "})", "contractId=9", "SO-1"},
        {CollabKind::receivable, R"({})", "", "回款计划"},
        {CollabKind::receipt, R"({"sourceId":"7","sourceType":{"value":"销售订单"},"sourceTitle":"T"})", "sourceId=7&sourceType=2&direction=IN", "T"},
        {CollabKind::invoice, R"({"sourceNo":"-"})", "", "开票协同"},
        {CollabKind::acceptance, R"({"projectId":3,"milestoneName":"M1"})", "projectId=3", "M1"},
        {CollabKind::acceptance, R"({})", "", "验收记录"},
    };
    for (const auto &row : rows) {
        const CollaborationSourceRef ref = collaborationSourceRef(row.kind, json(row.record));
        EXPECT_EQ(queryText(ref.query), row.query) << row.record;
        EXPECT_EQ(ref.title, QString::fromUtf8(row.title)) << row.record;
    }
}

TEST(CollaborationModel, KindPageCountsByScope)
{
    // The server claims 40 records but sends three. Ids 12 and "12" belong to the user, 13 does
    // not, and the first task has already succeeded.
    const Json reply = json(R"({"total":40,"data":[{"creatorId":12,"taskStatus":"SUCCESS"},{"creatorId":13},{"creatorId":"12"}]})");
    const CollaborationUser user{"12", ""};
    // In the initiated scope the total is the number of records kept, here 2, because the server's
    // 40 was counted without regard to the user.
    EXPECT_EQ(readCollaborationKindPage(CollabKind::invoice, CollabScope::initiated, reply, user).total, 2);
    const CollaborationKindPage todo = readCollaborationKindPage(CollabKind::invoice, CollabScope::todo, reply, user);
    EXPECT_EQ(todo.total, 40);
    EXPECT_EQ(todo.items.size(), 2);
    // A total sent as text is still read as 7, and data that is not a list gives no items. A
    // missing total, as in the last check, counts as 0.
    const CollaborationKindPage notList = readCollaborationKindPage(CollabKind::invoice, CollabScope::all, json(R"({"total":"7","data":{"a":1}})"), user);
    EXPECT_EQ(notList.total, 7);
    EXPECT_TRUE(notList.items.isEmpty());
    EXPECT_EQ(readCollaborationKindPage(CollabKind::invoice, CollabScope::all, json(R"({"data":[]})"), user).total, 0);
}

TEST(CollaborationModel, SourceIdsTheDetailPagesTake)
{
    EXPECT_EQ(sourceIdNumber("42"), 42);
    EXPECT_EQ(sourceIdNumber(" 42 "), 42);
    EXPECT_FALSE(sourceIdNumber("42.0"));
    EXPECT_FALSE(sourceIdNumber("SO-42"));
    // Twenty nines do not fit a 64-bit integer. The result must be empty, not a cut-off number
    // that would open another record.
    EXPECT_FALSE(sourceIdNumber("99999999999999999999"));
}
