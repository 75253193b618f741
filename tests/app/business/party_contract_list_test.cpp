// The party and contract lists over the fake parties backend: queries on the wire, totals, page
// rules, the latest reply winning, row texts and chip colours, and what a detail or create does.
#include "app/business/parties/party_contract_list_page.h"
#include "app/business/shared/business_list_page.h"
#include "parties_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

// Makes parties with the ids 1 to count, so index i holds id i + 1. With ten rows to a page, 25 of
// them fill pages 1 and 2 and leave ids 21 to 25 on page 3. A count of 0 gives an empty list.
QList<Json> numberedParties(int count)
{
    QList<Json> out;
    for (int i = 1; i <= count; ++i)
        out.append(Json{{"id", i}, {"partyName", "客户" + std::to_string(i)}, {"partyRole", 1}, {"status", 1}});
    return out;
}

// Polls the list's loading flag for up to 3000 ms. It is true at once when no load is running, so
// after a click the tests wait for the request count as well; otherwise they could go on before
// the new load began.
[[nodiscard]] bool waitIdle(const PartyContractListPage *page)
{
    return kestrin::testing::waitFor([&] { return !page->listState().loading(); }, 3000);
}

}  // namespace

TEST(PartyContractList, QueriesOnTheWire)
{
    FakePartiesBackend server;
    server.parties = numberedParties(3);
    PartiesHost host(server);
    auto *parties = host.push(new PartyContractListPage(BusinessEntryListKind::customer, host.session.get()));
    ASSERT_TRUE(waitIdle(parties));
    // The raw target shows the query as sent. An empty keyword and an unset status are left out,
    // while the role filter goes out as 0.
    EXPECT_EQ(server.requests().last().rawTarget, "/harbor/biz/party/page?current=1&size=10&partyRole=0");

    findIn<QLineEdit>(parties, "desktop-business-entry-keyword")->setText("  客户1 ");
    findIn<QComboBox>(parties, "desktop-business-entry-status-filter")->setCurrentIndex(2);
    findIn<QComboBox>(parties, "desktop-business-party-role-filter")->setCurrentIndex(3);
    QTest::mouseClick(findIn<QPushButton>(parties, "desktop-business-list-query"), Qt::LeftButton);
    // Two requests are the first load and this query.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() == 2 && !parties->listState().loading(); }, 3000));
    // The keyword is trimmed before it is percent-encoded, so the spaces typed around 客户1 do not
    // appear. Status index 2 and role index 3 go out as the same numbers.
    EXPECT_EQ(server.requests().last().rawTarget,
              "/harbor/biz/party/page?current=1&size=10&keyword=%E5%AE%A2%E6%88%B71&status=2&partyRole=3");

    QTest::mouseClick(findIn<QPushButton>(parties, "desktop-business-list-reset"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() == 3 && !parties->listState().loading(); }, 3000));
    // Reset sends a query by itself, and the target equal to the first one shows that the keyword
    // and both filters were cleared.
    EXPECT_EQ(server.requests().last().rawTarget, "/harbor/biz/party/page?current=1&size=10&partyRole=0");

    auto *contracts = host.push(new PartyContractListPage(BusinessEntryListKind::contract, host.session.get()));
    ASSERT_TRUE(waitIdle(contracts));
    findIn<QComboBox>(contracts, "desktop-business-entry-status-filter")->setCurrentIndex(1);
    QTest::keyClick(findIn<QLineEdit>(contracts, "desktop-business-entry-keyword"), Qt::Key_Return);
    // The numbering runs on from the party list: the contract page's first load is request 4 and
    // the Return key sends request 5, hence the indexes 3 and 4 below.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() == 5 && !contracts->listState().loading(); }, 3000));
    EXPECT_EQ(server.requests()[3].rawTarget, "/harbor/biz/contract/page?current=1&size=10");
    // Contract queries carry no partyRole at all, which fits the missing role filter checked
    // below.
    EXPECT_EQ(server.requests()[4].rawTarget, "/harbor/biz/contract/page?current=1&size=10&status=1");
    EXPECT_EQ(findIn<QComboBox>(contracts, "desktop-business-party-role-filter"), nullptr);
}

TEST(PartyContractList, TotalsAndPageRules)
{
    FakePartiesBackend server;
    Json reply = json(R"({"code":0,"total":"25","data":{"records":[{"id":1},{"id":2}]}})");  // outlives the host's last events
    PartiesHost host(server);
    // The handler captures reply by reference, so assigning a new value to it changes the next
    // answer without another handler.
    server.handle("GET", "/biz/party/page", [&](const FakeRequest &) { return FakeResponse::json(reply); });
    auto *page = host.push(new PartyContractListPage(BusinessEntryListKind::customer, host.session.get()));
    ASSERT_TRUE(waitIdle(page));
    // The total may arrive as a string. 25 records at ten a page make 3 pages, although this reply
    // holds only two rows.
    EXPECT_EQ(page->listState().total(), 25);
    EXPECT_EQ(page->listState().pageCount(), 3);
    EXPECT_EQ(page->rows().size(), 2);

    const int before = server.requestCount();
    // Page 4 lies past the last one, 0 before the first, and 1 is already shown. Each call has to
    // end without a request.
    for (int refused : {4, 0, 1})
        waitForTask(page->goToPartyContractPage(refused));
    EXPECT_EQ(server.requestCount(), before);

    waitForTask(page->goToPartyContractPage(3));
    EXPECT_EQ(page->listState().page(), 3);
    EXPECT_TRUE(server.requests().last().rawTarget.startsWith("/harbor/biz/party/page?current=3&size=10"));

    // No total at the top: data.total, else the records received.
    reply = json(R"({"code":0,"data":{"total":14,"list":[{"id":1}]}})");
    // A reload goes back to page 1, although page 3 was shown before. The total of 14 comes from
    // data.total and not from the single record received.
    waitForTask(page->reloadPartyContractList());
    EXPECT_EQ(page->listState().total(), 14);
    EXPECT_EQ(page->listState().page(), 1);
    // Here data is the array itself and there is no total anywhere, so the three records are
    // counted.
    reply = json(R"({"code":0,"data":[{"id":1},{"id":2},{"id":3}]})");
    waitForTask(page->reloadPartyContractList());
    EXPECT_EQ(page->listState().total(), 3);

    // While a load runs, page changes are refused.
    reply = json(R"({"code":0,"total":40,"data":[{"id":1}]})");
    // A total of 40 makes four pages, so page 2 would be a valid target. The refusal below can
    // then come only from the load still running.
    waitForTask(page->reloadPartyContractList());
    server.delays.insert("/biz/party/page", 300);
    auto running = page->reloadPartyContractList();
    const int during = server.requestCount();
    waitForTask(page->goToPartyContractPage(2));
    EXPECT_EQ(server.requestCount(), during);
    // The delayed load is waited for, so it is over before the test ends.
    waitForTask(std::move(running));
}

TEST(PartyContractList, TheLatestStartedLoadWritesAndAClosedPageIsLeftAlone)
{
    FakePartiesBackend server;
    int calls = 0;  // outlives the host's last events
    PartiesHost host(server);
    server.handle("GET", "/biz/contract/page", [&](const FakeRequest &) {
        ++calls;
        FakeResponse response = FakeResponse::json(FakePartiesBackend::page({Json{{"id", calls}, {"contractName", "第" + std::to_string(calls) + "次"}}}, 1));
        // Only the second call is slow: call 1 is the first load, call 2 is overtaken, and call 3
        // answers at once.
        response.delayMs = calls == 2 ? 400 : 0;
        return response;
    });
    auto *page = host.push(new PartyContractListPage(BusinessEntryListKind::contract, host.session.get()));
    ASSERT_TRUE(waitIdle(page));
    auto slow = page->reloadPartyContractList();
    // Lets the slow request reach the handler first, so that it is the one to get number 2.
    kestrin::testing::waitToRuleOut(50);
    waitForTask(page->reloadPartyContractList());
    // The slow reply arrives last, about 400 ms after its request, and must not replace the row
    // written by the load that started after it.
    waitForTask(std::move(slow));
    ASSERT_EQ(page->rows().size(), 1);
    EXPECT_EQ(page->rows()[0].name, "第3次");

    auto pending = page->reloadPartyContractList();
    // The handler adds one before it looks at the number, so 1 becomes 2 and the reply is held
    // back for 400 ms, long enough for the page to be destroyed first.
    calls = 1;  // the next answer is slow
    QPointer<PartyContractListPage> guard = page;
    host.stack->pop(page);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return guard.isNull(); }, 1000));
    waitForTask(std::move(pending));  // the reply finds no page and changes nothing
}

TEST(PartyContractList, RowTextsAndChipColours)
{
    // One raw record followed by the texts expected for it, in the order in which the loop checks
    // them.
    struct PartyCase { const char *record; const char *code; const char *name; const char *role; const char *type; const char *status; };
    // The records mix the accepted shapes. A role may be a string or a number, and 0 or none gives
    // 客户. A status object with code 2 becomes 暂停合作 even when its label is blank, but a bare 2
    // stays "2". Without a status the party counts as 合作中.
    const PartyCase parties[] = {
        {R"({"status":{"code":3},"partyRole":"3","customerType":{"code":5}})", "", "未命名往来方", "客户+供应商", "事业单位", "终止合作"},
        {R"({"code":"C9","name":"乙","partyRole":2,"customerType":9})", "C9", "乙", "供应商", "9", "合作中"},
        {R"({"partyCode":"P1","partyName":"甲","status":2,"customerType":{"label":"企业"}})", "P1", "甲", "客户", "企业", "2"},
        {R"({"status":{"label":" ","code":2},"partyRole":0})", "", "未命名往来方", "客户", "未设置类型", "暂停合作"},
    };
    for (const PartyCase &c : parties) {
        const PartyContractRow row = partyRowFromJson(json(c.record));
        // The record is printed with each failure, since the line alone does not tell which case
        // of the table broke.
        EXPECT_EQ(row.code, QString::fromUtf8(c.code)) << c.record;
        EXPECT_EQ(row.name, QString::fromUtf8(c.name)) << c.record;
        EXPECT_EQ(row.kindLabel, QString::fromUtf8(c.role)) << c.record;
        EXPECT_EQ(row.detailText, QString::fromUtf8(c.type)) << c.record;
        EXPECT_EQ(row.statusLabel, QString::fromUtf8(c.status)) << c.record;
    }
    // The name is trimmed, and the missing phone number gets a placeholder instead of an empty
    // gap.
    EXPECT_EQ(partyRowFromJson(json(R"({"contactPerson":" 王五 "})")).metaText, "联系人：王五 · 电话：未留联系电话");

    // The id is read from a string, the amount is shown with two decimals (12.5 becomes 12.50),
    // and the status text is taken from value when there is no label.
    const PartyContractRow contract = contractRowFromJson(json(R"({"id":"7","amount":12.5,"status":{"value":"执行中"}})"));
    EXPECT_EQ(contract.id, 7);
    EXPECT_EQ(contract.metaText, "金额：12.50 · 负责人：未设置负责人");
    EXPECT_EQ(contract.name, "未命名合同");
    EXPECT_EQ(contract.detailText, "未设置客户");
    EXPECT_EQ(contract.statusLabel, "执行中");
    // A contract without a status falls back to 草稿, unlike a party, which falls back to 合作中.
    EXPECT_EQ(contractRowFromJson(json("{}")).statusLabel, "草稿");

    // The colour follows the displayed text. A label that is only a number, such as "2", gets the
    // same grey as 草稿.
    const std::pair<const char *, unsigned> colours[] = {{"合作中", 0x16845B}, {"执行中", 0x16845B}, {"已完成", 0x16845B},
                                                        {"审批中", 0x245493}, {"暂停合作", 0xD47A10}, {"终止合作", 0xC83B36},
                                                        {"已关闭", 0xC83B36}, {"草稿", 0x5F6C7B}, {"2", 0x5F6C7B}};
    for (const auto &[label, rgb] : colours)
        EXPECT_EQ(partyContractStatusColor(QString::fromUtf8(label)), QColor(rgb)) << label;
}

TEST(PartyContractList, DetailReturnReloadsFirstPageAndCreateOnlyWithAnId)
{
    FakePartiesBackend server;
    server.parties = numberedParties(25);
    // This record shows up only on page 1. Row 0 can therefore be opened while page 3 is shown and
    // cannot be once the list is back on page 1.
    server.parties[0]["id"] = 0;  // a row without a usable id
    PartiesHost host(server);
    auto *page = host.push(new PartyContractListPage(BusinessEntryListKind::customer, host.session.get()));
    ASSERT_TRUE(waitIdle(page));
    waitForTask(page->goToPartyContractPage(3));
    ASSERT_EQ(page->listState().page(), 3);

    const auto before = server.requestsTo("/biz/party/page").size();
    page->openPartyContractRow(0);  // on page 3: id 21
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    QWidget *detail = host.top();
    // The detail page is popped without a result and the list still reloads, whereas the create
    // form further down needs an id for that.
    host.stack->pop(detail);
    // The page number and the request count are part of the wait because the list is also idle
    // before the reload starts. Exactly one more request is accepted.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        return !page->listState().loading() && page->listState().page() == 1 && server.requestsTo("/biz/party/page").size() == before + 1;
    }, 3000));
    EXPECT_TRUE(server.requestsTo("/biz/party/page").last().rawTarget.startsWith("/harbor/biz/party/page?current=1&"));

    // A row without a positive id opens nothing.
    waitForTask(page->openPartyContractRow(0));
    EXPECT_EQ(host.top(), page);

    // The create form closed without an id: no reload; with an id: page 1 again.
    const auto counted = server.requestsTo("/biz/party/page").size();
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-list-create"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    host.stack->pop(host.top());
    // A reload that must not happen cannot be waited for, so the test gives it 100 ms to appear
    // before it counts.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(server.requestsTo("/biz/party/page").size(), counted);
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-list-create"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    // No stored party has the id 77, so the reload depends on an id coming back and not on finding
    // its record.
    host.stack->pop(host.top(), QVariant(qint64(77)));
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        return server.requestsTo("/biz/party/page").size() == counted + 1 && !page->listState().loading();
    }, 3000));
}

// A create whose form was closed while it saved: its outcome is still shown and the list reloads.
TEST(PartyContractList, ACreateSavedAfterItsFormClosedReloadsTheList)
{
    FakePartiesBackend server;
    server.parties = numberedParties(2);
    PartiesHost host(server);
    auto *page = host.push(new PartyContractListPage(BusinessEntryListKind::customer, host.session.get()));
    ASSERT_TRUE(waitIdle(page));
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-list-create"), Qt::LeftButton);
    EVENTUALLY_TRUE(host.top() != page, 2000);
    QPointer<QWidget> form = host.top();
    auto *submit = findIn<QPushButton>(form, "desktop-business-form-submit");
    ASSERT_NE(submit, nullptr);
    // The form enables its submit button some time after it opens, and a click on a disabled
    // button would do nothing.
    EVENTUALLY_TRUE(submit->isEnabled(), 3000);
    findIn<QLineEdit>(form, "business-party-name-field")->setText("新客户");
    auto *type = findIn<QComboBox>(form, "business-party-type-field");
    type->setCurrentIndex(4);
    // QComboBox emits activated only when a user makes the choice, not for setCurrentIndex, so the
    // signal is sent by hand to make this count as a user's selection.
    Q_EMIT type->activated(4);
    // Holds back the reply to the create, so the form can be closed while the save is still
    // running.
    server.delays.insert("/biz/party", 300);
    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_EQ(server.requestsTo("/biz/party").size(), 1, 2000);
    const auto loads = server.requestsTo("/biz/party/page").size();  // the create read the list before it went out
    // Closed without a value while the create is in flight. The count stays the same at first and
    // rises by one after the outcome is shown, so the reload comes from the finished save and not
    // from the closing.
    host.stack->pop(form);
    EVENTUALLY_TRUE(form.isNull(), 1000);
    EXPECT_EQ(server.requestsTo("/biz/party/page").size(), loads);  // closed without a result
    EVENTUALLY_TRUE(host.snacks.takeShown(QString("往来方已创建")), 3000) << host.snacks.shownList().toStdString();
    EVENTUALLY_EQ(server.requestsTo("/biz/party/page").size(), loads + 1, 2000);
}
