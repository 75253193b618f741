// The read that decides a business write whose answer was lost, over the fake parties backend: a
// create found on a later page of the list, a namesake that differs in one field sent, a member
// sent as null that the record leaves out, an edit read by its id, a read that fails (the entry
// stays held), and the party list that runs it after its own read.
#include "app/business/parties/party_contract_list_page.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/business_document_reads.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/held_write_check.h"
#include "business_test_support.h"
#include "parties_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::backend::ChangeStatus;

namespace {

const char *const kSentParty = R"({"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"软件","remark":null})";

// Sixty other parties first, so that the one asked about is on the list's second page.
QList<Json> crowdedParties(const Json &last)
{
    QList<Json> parties;
    for (int i = 1; i <= 60; ++i)
        parties.append(Json{{"id", i}, {"partyName", "其他" + std::to_string(i)}, {"customerType", 5}, {"partyRole", 2}});
    parties.append(last);
    return parties;
}

// The ids 1..last, as a list read before a create showed them.
QSet<QString> partyIdsUpTo(int last)
{
    QSet<QString> ids;
    for (int id = 1; id <= last; ++id)
        ids.insert(QString::number(id));
    return ids;
}

// Enters a write of body under key and loses its answer; a create's list showed listedBefore.
void loseWrite(kestrin::backend::ChangeLedger &ledger, const QString &key, const Json &body,
               std::optional<QSet<QString>> listedBefore = std::nullopt)
{
    const auto ticket = ledger.enter({{key}, QStringLiteral("创建往来方"), nullptr}, body);
    ASSERT_TRUE(ticket.has_value());
    if (listedBefore)
        ledger.noteListedBefore(*ticket, *listedBefore);
    ledger.answerLost(*ticket);
}

}  // namespace

TEST(HeldWriteCheck, DecidesALostWriteByWhatTheServerHolds)
{
    struct Case
    {
        const char *name;
        const char *stored;          // the 61st party (id 99)
        std::optional<qint64> editOf;
        bool failList;
        std::optional<HeldWriteVerdict> verdict;  // none: undecided, still held
        int listedBeforeUpTo = 60;  // a create's list before the send: ids 1..n; -1: never read
    };
    const Case cases[] = {
        {"a create on the second page", R"({"id":99,"partyCode":"P99","partyName":"星河科技","customerType":5,"partyRole":2,"industry":"软件"})",
         std::nullopt, false, HeldWriteVerdict::written},
        {"a namesake with another industry", R"({"id":99,"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"硬件"})",
         std::nullopt, false, HeldWriteVerdict::notWritten},
        {"a figure spelt as text", R"({"id":99,"partyName":"星河科技","customerType":"5","partyRole":2,"industry":"软件"})",
         std::nullopt, false, HeldWriteVerdict::written},
        {"a list that cannot be read", R"({"id":99,"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"软件"})",
         std::nullopt, true, std::nullopt},
        {"an edit read by its id", R"({"id":99,"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"软件","remark":null})",
         99, false, HeldWriteVerdict::written},
        {"an edit the record does not show", R"({"id":99,"partyName":"星河科技","customerType":5,"partyRole":1,"industry":"软件"})",
         99, false, HeldWriteVerdict::notWritten},
        {"an identical party listed before the send", R"({"id":99,"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"软件"})",
         std::nullopt, false, HeldWriteVerdict::notWritten, 99},
        {"an identical party and no read before the send", R"({"id":99,"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"软件"})",
         std::nullopt, false, std::nullopt, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kestrin::fakes::FakePartiesBackend server;
        server.parties = crowdedParties(json(c.stored));
        if (c.failList)
            server.failingPaths.insert("/biz/party/page");
        auto client = quickClient(server);
        const QString key = c.editOf ? businessChangeKey(u"party", *c.editOf) : createKeyPrefix(u"party") + "draft";
        loseWrite(*client->changes(), key, json(kSentParty),
                  c.editOf || c.listedBeforeUpTo < 0 ? std::nullopt : std::optional(partyIdsUpTo(c.listedBeforeUpTo)));
        const std::optional<HeldWriteCheck> check =
            waitForTask(checkHeldWrite(client, key, businessDocumentReads(u"party"), c.editOf));
        ASSERT_EQ(check.has_value(), c.verdict.has_value());
        EXPECT_EQ(client->changes()->isHeld(key), !c.verdict.has_value());
        if (!check)
            continue;
        EXPECT_EQ(check->verdict, *c.verdict);
        if (*c.verdict == HeldWriteVerdict::written)
            EXPECT_EQ(check->documentId, 99);
        if (!c.editOf && c.listedBeforeUpTo == 60) {
            // Every page was read; only the row that agrees with what was sent was read in full.
            EXPECT_EQ(server.requestsTo("/biz/party/page").size(), 2);
            EXPECT_EQ(server.requestsTo("/biz/party/99").size(), *c.verdict == HeldWriteVerdict::written ? 1 : 0);
        }
    }
}

// The party and contract lists decide the lost creates of their kind after they have read: one the
// list shows ends its entry, one whose read fails stays held, and another kind's is left alone.
TEST(HeldWriteCheck, TheListOfTheKindDecidesItsLostCreates)
{
    kestrin::fakes::FakePartiesBackend server;
    server.parties = {json(R"({"id":99,"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"软件"})")};
    PartiesHost host(server);
    const auto ledger = host.session->newClient()->changes();
    const QString shown = createKeyPrefix(u"party") + "shown";
    const QString contract = createKeyPrefix(u"contract") + "other";
    loseWrite(*ledger, shown, json(kSentParty), QSet<QString>());
    loseWrite(*ledger, contract, json(R"({"contractName":"年度框架"})"), QSet<QString>());
    auto *page = host.push(new PartyContractListPage(BusinessEntryListKind::customer, host.session.get()));
    Q_UNUSED(page);
    EVENTUALLY_TRUE(!ledger->isHeld(shown), 3000);
    EXPECT_EQ(ledger->statusOf(contract), ChangeStatus::outcomeUnknown);
    EXPECT_EQ(server.requestsTo("/biz/party/99").size(), 1);
}
