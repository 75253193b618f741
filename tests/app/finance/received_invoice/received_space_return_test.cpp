// A deduction selection of one space still running, or of an unknown outcome, when the user goes to
// another space or signs out: the other space's page does not see it, and coming back to the space
// (a switch back, or signing in again as the same user on the same server) finds its row locked
// with what the ledger knows of it, and nothing is sent a second time.
#include "app/backend/session_store.h"
#include "app/finance/invoice/http_invoice_repository.h"
#include "received_page_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace received_space_return_test {

using namespace received_testing;
using namespace kestrin::finance;
using kestrin::backend::SessionStore;

Json spaceLogin(const char *org, const char *token)
{
    Json login = invoiceJson(R"({"userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"财务部","spaceType":"STANDARD"},{"id":"200","name":"分公司","spaceType":"STANDARD"}]})");
    login["currentOrgId"] = org;
    login["token"] = token;
    return login;
}

class ReceivedSpaceReturn : public ReceivedPageFixture
{
protected:
    ReceivedSpaceReturn() { store->applyLoginResult(spaceLogin("100", "t1"), QStringLiteral("zs"), server.baseUrl()); }

    // The page as the frame builds it for the space signed in now.
    ReceivedInvoicesPage *openPageOfTheSpace() { return openPage(createInvoiceRepository(*store)); }

    QCheckBox *rowTwo() { return waitShown<QCheckBox>("desktop-received-invoice-select-2"); }
    QString rowTwoStatus()
    {
        auto *label = findShown<QLabel>("desktop-received-invoice-deduction-status-2");
        return label ? label->text() : QStringLiteral("<none>");
    }

    void switchTo(const char *org, const char *token)
    {
        server.respond("POST", "/userCenter/organization/switch", FakeResponse::envelope(spaceLogin(org, token)));
        waitForTask(store->switchSpace(QString::fromLatin1(org)));
        ASSERT_EQ(store->user()->currentOrgId, QString::fromLatin1(org));
    }

    int selections() const { return int(server.requestsTo("/invoice/received/deduction/select").size()); }

    std::shared_ptr<SessionStore> store = std::make_shared<SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
};

}  // namespace received_space_return_test

using namespace received_space_return_test;

TEST_F(ReceivedSpaceReturn, ASelectionOfASpaceLeftIsHeldAgainWhenTheSpaceComesBack)
{
    struct Case
    {
        const char *name;
        bool polled;   // accepted and polled when the page goes (its outcome then unknown), else in flight
        bool signOut;  // sign out and in again, else switch to the other space and back
    };
    for (const Case c : {Case{"in flight, switch and back", false, false}, Case{"polled, sign out and in", true, true}}) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        store->applyLoginResult(spaceLogin("100", "t1"), QStringLiteral("zs"), server.baseUrl());
        const std::shared_ptr<kestrin::fakes::HeldResponse> held = leaveASelection(c.polled, createInvoiceRepository(*store));
        ASSERT_FALSE(HasFailure());
        ReceivedInvoicesPage *page = nullptr;

        if (c.signOut) {
            store->clearSession();
            store->applyLoginResult(spaceLogin("100", "t2"), QStringLiteral("zs"), server.baseUrl());
        } else {
            ASSERT_NO_FATAL_FAILURE(switchTo("200", "t2"));
            page = openPageOfTheSpace();
            ASSERT_TRUE(rowTwo());
            EXPECT_TRUE(rowTwo()->isEnabled()) << "the other space's page sees a change it did not send";
            EXPECT_NE(rowTwoStatus(), kestrin::backend::kChangeInFlightText);
            delete page;
            // The request of the space left answers meanwhile, on its own entry.
            held->writeWhole(200, R"({"code":0,"msg":"ok","data":{"success":true,"displayMessage":"勾选已提交"}})",
                             "application/json");
            kestrin::testing::waitToRuleOut(200);
            ASSERT_NO_FATAL_FAILURE(switchTo("100", "t3"));
        }

        page = openPageOfTheSpace();
        QCheckBox *box = rowTwo();
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(rowTwoStatus(), c.polled ? kestrin::backend::kChangeOutcomeUnknownText : kestrin::backend::kChangeInFlightText);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QApplication::processEvents();
        EXPECT_FALSE(findShown("desktop-received-invoice-deduction")) << "the held row was offered again";
        kestrin::testing::waitToRuleOut(200);
        EXPECT_EQ(selections(), 1);

        // A refresh of the statuses in the space settles it as before.
        ASSERT_NO_FATAL_FAILURE(refreshStatusesUntilRowTwoIsFree(page));
        delete page;
    }
}
