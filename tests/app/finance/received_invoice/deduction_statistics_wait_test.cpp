// 本期抵扣确认 gives the bureau its wait: an action it took, or whose answer was lost, holds 申请统计 /
// 统计确认 / 撤销确认 in every dialog of the space until a state read begun after that wait, also
// when the dialog that sent it was closed meanwhile; a read at once after a lost answer shows the
// state but decides nothing.
#include "app/backend/change_ledger.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/received_invoice/views/deduction_statistics_dialog.h"
#include "app/ui/theme/theme.h"
#include "received_invoice_state_test_support.h"
#include "received_page_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace deduction_statistics_wait_test {

using namespace received_testing;
using namespace kestrin::finance;

const QString kStatisticsPath = QStringLiteral("/invoice/received/deduction/statistics");

FakeResponse statisticsOf(const char *confirmState)
{
    Json data{{"jgzt", confirmState}, {"tjsj", "2026-12-10"}, {"skssq", "202611"}};
    return FakeReceivedInvoiceBackend::providerReply(true, "", data);
}

class StatisticsWait : public ReceivedFixture
{
protected:
    StatisticsWait()
    {
        kestrin::ui::applyTheme(*qApp);
        window.resize(1200, 800);
        window.show();
    }
    ~StatisticsWait() override
    {
        if (QPushButton *close = findShown<QPushButton>("deduction-statistics-close"))
            close->click();
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !findShown("desktop-deduction-statistics-dialog"); }, 5000));
    }

    static constexpr int kBureauWaitMs = 4000;

    DeductionStatisticsDialogContent *openDialog(int waitMs)
    {
        dialogs.push_back(showDeductionStatisticsDialog(&window, repository, QString::fromLatin1(kGeneralSubject)));
        auto *content = waitShown<DeductionStatisticsDialogContent>("desktop-deduction-statistics");
        if (!content)
            return nullptr;
        content->setReloadDelayMs(waitMs);
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !content->loading(); }, 5000));
        return content;
    }
    void closeDialog()
    {
        findShown<QPushButton>("deduction-statistics-close")->click();
        EVENTUALLY_TRUE(!findShown("desktop-deduction-statistics-dialog"), 5000);
    }
    // Presses 统计确认 and answers its question; false when it was not offered.
    bool confirmStatistics()
    {
        auto *confirm = findShown<QPushButton>("deduction-statistics-confirm");
        if (!confirm || !confirm->isEnabled())
            return false;
        confirm->click();
        auto *yes = waitShown<QPushButton>("deduction-statistics-question-confirm");
        if (yes)
            yes->click();
        return yes != nullptr;
    }
    int requests(const char *method) const
    {
        int count = 0;
        for (const auto &request : received.requestsTo(kStatisticsPath))
            count += request.method == method ? 1 : 0;
        return count;
    }

    QWidget window;
    std::vector<QCoro::Task<>> dialogs;
};

}  // namespace deduction_statistics_wait_test

using namespace deduction_statistics_wait_test;

// The bureau still shows the unconfirmed state within its wait: a dialog opened again then offers
// nothing, and reads the state again once the wait is over.
TEST_F(StatisticsWait, AnActionTakenHoldsADialogOpenedAgainUntilAReadAfterTheBureausWait)
{
    received.answer("GET", kStatisticsPath, statisticsOf("0"));
    received.answer("POST", kStatisticsPath, FakeReceivedInvoiceBackend::providerReply(true, "已提交"));
    // A wait long enough that the checks within it are done before it ends, on a busy machine too.
    ASSERT_TRUE(openDialog(kBureauWaitMs));
    ASSERT_TRUE(confirmStatistics());
    EVENTUALLY_TRUE(requests("POST") == 1 && repository->changes()->isHeld(deductionStatisticsKey(kGeneralSubject)), 5000);
    closeDialog();

    ASSERT_TRUE(openDialog(kBureauWaitMs));
    auto *confirm = findShown<QPushButton>("deduction-statistics-confirm");
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->isEnabled()) << "offered over the state the bureau had before";
    EXPECT_FALSE(findShown<QPushButton>("deduction-statistics-apply")->isEnabled());
    EXPECT_FALSE(confirmStatistics());
    const int readsBeforeTheWaitEnded = requests("GET");

    EVENTUALLY_TRUE(findShown<QPushButton>("deduction-statistics-confirm")->isEnabled(), 5000);
    EXPECT_GT(requests("GET"), readsBeforeTheWaitEnded) << "freed by a read after the wait";
    EXPECT_EQ(requests("POST"), 1);
}

// 统计确认 whose answer was lost may have been made: it is told as unknown and the state read at
// once, which shows the old state and frees nothing; the read after the bureau's wait decides it.
TEST_F(StatisticsWait, AnActionWhoseAnswerWasLostOffersNothingUntilAReadAfterTheWait)
{
    received.answer("GET", kStatisticsPath, QList<FakeResponse>{statisticsOf("0"), statisticsOf("0"), statisticsOf("1")});
    FakeResponse cut = FakeReceivedInvoiceBackend::providerReply(true, "已提交");
    cut.cutAfterBodyBytes = 2;
    received.answer("POST", kStatisticsPath, cut);
    DeductionStatisticsDialogContent *content = openDialog(kBureauWaitMs);
    ASSERT_TRUE(content);
    ASSERT_TRUE(confirmStatistics());
    EVENTUALLY_TRUE(requests("POST") == 1 && requests("GET") == 2 && !content->loading(), 5000);  // the read at once
    auto *error = waitShown<QLabel>("deduction-statistics-error");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->text().contains("结果未知")) << error->text().toStdString();
    EXPECT_EQ(findShown<QLabel>("deduction-statistics-value-确认状态")->text(), "未确认");
    EXPECT_FALSE(findShown<QPushButton>("deduction-statistics-confirm")->isEnabled());
    EXPECT_FALSE(findShown<QPushButton>("deduction-statistics-apply")->isEnabled());
    EXPECT_FALSE(confirmStatistics());

    EVENTUALLY_TRUE(requests("GET") == 3 && content->runningAction().isEmpty() && findShown("deduction-statistics-cancel"), 5000);
    EXPECT_TRUE(findShown<QPushButton>("deduction-statistics-cancel")->isEnabled());
    EXPECT_EQ(findShown<QLabel>("deduction-statistics-value-确认状态")->text(), "已确认");
    EXPECT_EQ(requests("POST"), 1);
}
