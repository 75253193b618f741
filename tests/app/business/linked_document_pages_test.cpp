// The cashier journal and invoice request pages on the fake finance backend: the query each sends,
// the rows with the record's fallbacks, the empty panels, the failure banner and its retry.
#include "app/business/collaboration/collaboration_pages.h"
#include "app/business/collaboration/tasks/linked_document_pages.h"
#include "app/business/shared/business_page_registry.h"
#include "app/ui/controls/page_stack.h"
#include "collaboration_test_support.h"
#include "fakes/fake_collaboration_task_backend.h"
#include "support/screenshots.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using LinkedFinance = kestrin::fakes::FakeCollaborationTaskBackend;

namespace {

// Each harness owns its own backend and page stack, so requests and replies of one case never
// reach another. Member order matters: finance is built on server, and since members are destroyed
// in reverse, the stack with its pages goes before the backend they talk to.
struct LinkedDocumentHarness
{
    FakeBackend server;
    LinkedFinance finance{server};
    kestrin::ui::PageStack stack;
    // Becomes null by itself once the page is destroyed, so settled() then answers false instead
    // of touching a dead widget.
    QPointer<QWidget> page;

    LinkedDocumentHarness()
    {
        // A function-local static runs once per process, so the first harness applies the theme
        // and later ones reuse it. The comma expression only supplies a value to initialise it
        // with.
        static const bool themed = (kestrin::ui::applyTheme(*qApp), true);  // as the running program has it
        Q_UNUSED(themed);
        stack.setRootPage(new QWidget);
        stack.resize(1000, 760);
        stack.show();
    }
    // Must come before the other helpers: page is null until then, and texts() and bannerText()
    // use it unchecked. The record travels as the request's payload, and the root page set in the
    // constructor is what the new page is opened from.
    void open(BusinessPageId id, const Json &record, bool desktop = true)
    {
        registerCollaborationPages();
        BusinessPageRequest request;
        request.page = id;
        request.desktop = desktop;
        request.apiClient = quickClient(server);
        request.payload = record;
        openBusinessPage(stack.rootPage(), std::move(request));
        page = stack.topPage();
        QApplication::processEvents();
    }
    // Judges by the absence of the loading bar alone. A load that has not put up its bar yet also
    // counts as settled, so after a click wait for the expected content first.
    bool settled() const { return page && !page->findChild<QProgressBar *>("collaboration-task-loading"); }
    void waitSettled() { ASSERT_TRUE(kestrin::testing::waitFor([&] { return settled(); }, 3000)); }
    // Collects labels at any depth, hidden ones included, and keeps duplicates. Tests can
    // therefore count a repeated text, but finding one does not prove that it is visible.
    QStringList texts() const
    {
        QStringList shown;
        for (QLabel *label : page->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                shown.append(label->text());
        return shown;
    }
    // A missing label and an empty one both give an empty string, so comparing with "" means no
    // message either way.
    QString bannerText() const
    {
        auto *label = page->findChild<QLabel *>("mobile-business-collaboration-error-text");
        return label ? label->text() : QString();
    }
    QList<QByteArray> targets(const QString &path) const
    {
        QList<QByteArray> sent;
        // Keeps only the raw query: "/p?a=1" gives "a=1". Without a '?', indexOf returns -1, so
        // mid(0) keeps the whole target.
        for (const auto &request : server.requestsTo(path))
            sent.append(request.rawTarget.mid(request.rawTarget.indexOf('?') + 1));
        return sent;
    }
};

}  // namespace

TEST(LinkedDocumentPages, JournalQueryNamesTheJournalOrThePresentSourceKeys)
{
    // A usable journalNo wins and the source keys are left out. Otherwise the source keys that are
    // present go out, with SALES_ORDER sent as 2 and " SO-1 " trimmed. Blank text, JSON null and
    // the string "null" all count as absent; if nothing remains, nullptr stands for no request at
    // all.
    const QPair<const char *, const char *> cases[] = {
        {R"({"journalNo":"FJ-1","sourceType":"2","sourceId":"12"})", "pageNumber=0&pageSize=1&journalNo=FJ-1&direction=IN"},
        {R"({"sourceType":"SALES_ORDER","sourceId":12,"sourceNo":" SO-1 "})",
         "pageNumber=0&pageSize=1&bizSourceType=2&bizSourceId=12&bizSourceNo=SO-1&direction=IN"},
        {R"({"journalNo":"null","sourceNo":"SO-1"})", "pageNumber=0&pageSize=1&bizSourceNo=SO-1&direction=IN"},
        {R"({"journalNo":" ","sourceType":null,"sourceId":"","sourceNo":"null"})", nullptr},
    };
    for (const auto &[record, expected] : cases) {
        LinkedDocumentHarness harness;
        harness.open(BusinessPageId::cashierJournal, json(record));
        harness.waitSettled();
        const QList<QByteArray> sent = harness.targets(LinkedFinance::journalPagePath());
        if (!expected) {
            EXPECT_TRUE(sent.isEmpty()) << record;
            EXPECT_TRUE(harness.texts().contains("未找到资金流水")) << record;
            continue;
        }
        ASSERT_EQ(sent.size(), 1) << record;
        EXPECT_EQ(sent[0].toStdString(), expected) << record;
    }
}

TEST(LinkedDocumentPages, JournalRowsEmptyPanelsAndRetry)
{
    LinkedDocumentHarness harness;
    harness.finance.setData(LinkedFinance::journalPagePath(),
                                json(R"([{"journalNo":"FJ-1","accountCode":"A-3","direction":"IN","amount":1234.5,
                                          "businessDate":"2025-03-05 09:30:00","counterparty":"甲公司","status":"APPROVED"}])"));
    // The failure takes precedence over the rows set above, which stay in place and are served
    // once it is cleared.
    harness.finance.setFailure(LinkedFinance::journalPagePath(), "流水服务维护中");
    // Holds the reply back so that the loading bar is still there when the checks right after
    // open() look for it.
    harness.finance.setDelayMs(LinkedFinance::journalPagePath(), 150);
    harness.open(BusinessPageId::cashierJournal, json(R"({"journalNo":"FJ-1"})"));
    // The first load: the bar over the empty panel.
    EXPECT_NE(harness.page->findChild<QProgressBar *>("collaboration-task-loading"), nullptr);
    EXPECT_TRUE(harness.texts().contains("未找到资金流水"));
    harness.waitSettled();
    EXPECT_EQ(harness.bannerText(), "流水服务维护中");
    EXPECT_TRUE(harness.texts().contains("当前协同未读取到匹配的出纳流水，请到出纳模块继续核对。"));

    harness.finance.clearFailure(LinkedFinance::journalPagePath());
    auto *retry = harness.page->findChild<QPushButton *>("mobile-business-collaboration-error-action");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), "重试");
    QTest::mouseClick(retry, Qt::LeftButton);
    // The row is awaited before settling, because just after the click the old, already settled
    // state could satisfy waitSettled().
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.texts().contains("FJ-1"); }, 3000));
    harness.waitSettled();
    EVENTUALLY_EQ(harness.bannerText(), "", 2000);
    const QStringList texts = harness.texts();
    // The amount 1234.5 is shown grouped with two decimals, while direction and status appear as
    // the raw codes.
    for (const char *shown : {"流水号", "A-3", "IN", "1,234.50", "甲公司", "APPROVED", "审核人"})
        EXPECT_TRUE(texts.contains(shown)) << shown;
    // Matches whole labels, so the dashes inside the date do not count. Another field shown as "-"
    // would change this number.
    EXPECT_EQ(texts.count("-"), 2);  // no approver, no remark
    kestrin::testing::saveScreenshot(&harness.stack, "cashier_journal");

    // A page object in place of a list is an empty result.
    LinkedDocumentHarness paged;
    paged.finance.setData(LinkedFinance::journalPagePath(), json(R"({"records":[{"journalNo":"FJ-9"}]})"));
    paged.open(BusinessPageId::cashierJournal, json(R"({"journalNo":"FJ-9"})"));
    paged.waitSettled();
    // FJ-9 is also in the opening record, so this shows too that the journal page does not fill a
    // row from it.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return paged.texts().contains("未找到资金流水") && !paged.texts().contains("FJ-9"); }, 1000));
}

TEST(LinkedDocumentPages, InvoiceRequestWithoutApplicationNumberSendsNothing)
{
    LinkedDocumentHarness harness;
    harness.open(BusinessPageId::invoiceRequest, json(R"({"buyerName":"甲公司","status":"SUCCESS"})"));
    harness.waitSettled();
    EXPECT_EQ(harness.bannerText(), "当前记录缺少申请单号，无法继续查看开票处理。");
    QTest::mouseClick(harness.page->findChild<QPushButton *>("mobile-business-collaboration-error-action"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (harness.bannerText()) == ("当前记录缺少申请单号，无法继续查看开票处理。"); }));
    // The banner text is the same before and after the retry, so the wait above can succeed at
    // once. This pause gives a late request or banner change time to show up before the checks
    // below.
    kestrin::testing::waitToRuleOut(20);
    EXPECT_EQ(harness.bannerText(), "当前记录缺少申请单号，无法继续查看开票处理。");
    EXPECT_TRUE(harness.targets(LinkedFinance::invoiceRequestPagePath()).isEmpty());
    EXPECT_TRUE(harness.texts().contains("未找到开票请求"));
    EXPECT_TRUE(harness.texts().contains("开票结果关联信息"));
}

TEST(LinkedDocumentPages, InvoiceRequestRowsFallBackToTheRecord)
{
    LinkedDocumentHarness harness;
    // The reply has neither buyer nor application number, so 乙公司 and AP-1 below can only come from
    // the record. The amount "800" is shown unchanged.
    harness.finance.setData(LinkedFinance::invoiceRequestPagePath(),
                                json(R"([{"invoiceReqSerialNo":"REQ-7","amount":"800","status":"PROCESSING","platformStatus":"2"}])"));
    harness.open(BusinessPageId::invoiceRequest, json(R"({"applicationNo":"AP-1","buyerName":"乙公司","status":"待处理"})"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.texts().contains("REQ-7"); }, 3000));
    const QList<QByteArray> sent = harness.targets(LinkedFinance::invoiceRequestPagePath());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], "pageNumber=0&pageSize=1&keyword=AP-1");
    const QStringList texts = harness.texts();
    for (const char *shown : {"开票请求信息", "AP-1", "乙公司", "800", "PROCESSING", "2"})
        EXPECT_TRUE(texts.contains(shown)) << shown;
    EXPECT_EQ(harness.bannerText(), "");

    LinkedDocumentHarness failing;
    failing.finance.setFailure(LinkedFinance::invoiceRequestPagePath(), "开票平台繁忙");
    failing.open(BusinessPageId::invoiceRequest, json(R"({"applicationNo":"AP-1"})"));
    failing.waitSettled();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return failing.bannerText() == "开票平台繁忙"; }, 1000));
}

TEST(LinkedDocumentPages, CompactPageShowsItsTitleAndClosesWithoutAResult)
{
    LinkedDocumentHarness harness;
    harness.open(BusinessPageId::cashierJournal, json(R"({"journalNo":"FJ-1"})"), false);
    harness.waitSettled();
    EXPECT_TRUE(harness.texts().contains("出纳流水"));
    EXPECT_FALSE(harness.texts().contains("查看当前收款协同关联的资金流水"));  // no subtitle in the compact bar
    auto *back = harness.page->findChild<QPushButton *>("mobile-business-collaboration-back");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    // Checked without waiting, so the page has to leave the stack within the click itself.
    EXPECT_EQ(harness.stack.pushedCount(), 0);
}
