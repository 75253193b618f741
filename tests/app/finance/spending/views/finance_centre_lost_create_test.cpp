// A spend create whose answer was lost, in the finance centre: never sent again, told as an
// unknown outcome, checked against the documents, and holding its kind for a form opened later.
#include "finance_centre_fixture.h"

#include "app/backend/change_ledger.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/finance/spending/views/spend_form_view.h"
#include "support/lost_answers.h"
#include "support/snack_recorder.h"

#include <QLabel>

namespace finance_centre_test_scope {
using namespace finance_centre_testing;

// Opens an advance form over the started centre, fills it and submits it; its answer is lost and
// the check right after cannot read the advances. The form, still shown.
QWidget *submitAdvanceWithItsAnswerLost(CentreFixture &fixture, FinanceCentre &centre, kestrin::testing::SnackRecorder &snacks)
{
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    fixture.server.respond("POST", QStringLiteral("/financial/personal-advance"), dropped);
    kestrin::testing::onFirstArrival(fixture.server, "POST", QStringLiteral("/financial/personal-advance"), [&fixture] {
        fixture.spend.setPageResponse("personal-advance", FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
    });
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return fixture.settled(); }, 3000));
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    QWidget *form = centre.navigator()->topPage();
    fillAdvanceForm(form);
    fixture.click(QStringLiteral("desktop-finance-create-submit"));
    EXPECT_TRUE(kestrin::testing::waitFor(
        [&] { return snacks.takeShownWhere([](const QString &text) { return text.startsWith("核对失败："); }); }, 5000))
        << snacks.shownList().toStdString();
    return form;
}

// The advances now answer, holding the lost advance as sent (written) or nothing; 重新核对 is
// pressed and its read ends the hold.
void checkTheLostAdvance(CentreFixture &fixture, bool written)
{
    Json rows = Json::array();
    if (written) {
        Json stored = fixture.spend.creates().first().json();
        stored["id"] = 77;
        fixture.spend.setDocument("personal-advance", 77, stored);
        rows.push_back(listedSpendRow(stored, 77));
    }
    fixture.spend.setPageResponse("personal-advance", FakeResponse::envelope(rows));
    fixture.click(QStringLiteral("desktop-finance-create-check"));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return fixture.store->changes()->isEmpty(); }, 5000));
}

// A create whose answer was lost may have made the document: the form sends nothing more, says
// the outcome is unknown, and the list behind it reloads to show it.
TEST(FinanceCentre, ASpendCreateWhoseAnswerWasLostIsNotSentAgainAndTheListReloads)
{
    CentreFixture fixture;
    kestrin::testing::SnackRecorder snacks;
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    fixture.server.respond("POST", QStringLiteral("/financial/personal-advance"), dropped);
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    // The advances cannot be read, so nothing settles whether the document was made.
    fixture.spend.setPageResponse("personal-advance", FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    QWidget *form = centre.navigator()->topPage();
    fillAdvanceForm(form);
    const int before = pageRequests(fixture.server);
    fixture.click(QStringLiteral("desktop-finance-create-submit"));

    EVENTUALLY_TRUE(snacks.takeShown(kestrin::business::kAnswerLostNotice), 5000) << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(pageRequests(fixture.server) >= before + 3, 3000);
    EXPECT_EQ(centre.navigator()->topPage(), form);
    for (const char *key : {"desktop-finance-create-submit", "desktop-finance-create-save-draft"})
        EXPECT_FALSE(fixture.find(QString::fromLatin1(key))->isEnabled()) << key;
    auto *state = form->findChild<kestrin::finance::SpendFormView *>()->state();
    waitForTask(state->save(true));
    waitForTask(state->save(false));
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(fixture.spend.creates().size(), 1);

    // Leaving asks before the typed form goes.
    fixture.click(QStringLiteral("desktop-finance-create-back"));
    answerLeaveQuestion(true, "leave");
    EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);
}

// A create whose answer was lost is held as outcome unknown; the form stays with what was typed.
// 重新核对 reads the documents: one that shows everything sent ends the form as saved, none lets
// the form send again; leaving meanwhile asks before dropping the typed form.
TEST(FinanceCentre, ASpendCreateWhoseAnswerWasLostIsCheckedAgainstTheDocumentsAndTheFormIsKept)
{
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written);
        CentreFixture fixture;
        kestrin::testing::SnackRecorder snacks;
        FinanceCentre &centre = fixture.start();
        QWidget *form = submitAdvanceWithItsAnswerLost(fixture, centre, snacks);
        ASSERT_EQ(fixture.spend.creates().size(), 1);
        EXPECT_EQ(fixture.store->changes()->entriesWithPrefix(u"spend:").size(), 1);
        EXPECT_FALSE(fixture.find(QStringLiteral("desktop-finance-create-submit"))->isEnabled());
        EXPECT_TRUE(fixture.find<QLabel>(QStringLiteral("desktop-finance-create-held-text"))->text().contains("结果未知"));

        // Leaving asks first, and 继续填写 keeps the form.
        fixture.click(QStringLiteral("desktop-finance-create-back"));
        answerLeaveQuestion(false, "keep the form");
        EXPECT_EQ(centre.navigator()->topPage(), form);

        checkTheLostAdvance(fixture, written);
        if (written) {
            EVENTUALLY_TRUE(snacks.takeShown("已核对：个人借支已保存"), 3000) << snacks.shownList().toStdString();
            EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);
            EXPECT_EQ(fixture.spend.creates().size(), 1);
        } else {
            EVENTUALLY_TRUE(snacks.takeShown("已核对：单据未保存，填写的内容已保留，可以重新提交"), 3000)
                << snacks.shownList().toStdString();
            EXPECT_EQ(qobject_cast<QLineEdit *>(spendTextField(form, QStringLiteral("借支金额"))->editor())->text(), "800");
            EXPECT_TRUE(fixture.find(QStringLiteral("desktop-finance-create-submit"))->isEnabled());
            fixture.click(QStringLiteral("desktop-finance-create-submit"));
            EVENTUALLY_EQ(fixture.spend.creates().size(), 2, 3000);
        }
    }
}

// A create whose answer was lost holds its kind, not only its form: a form of the same kind
// opened after the first was left shows the unknown outcome and sends nothing until a read of the
// kind's documents decides it; the decision ends the hold, and the new form may then be sent.
TEST(FinanceCentre, AFormOpenedAfterALostCreateOfItsKindWaitsForTheCheckOfThatCreate)
{
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written);
        CentreFixture fixture;
        kestrin::testing::SnackRecorder snacks;
        FinanceCentre &centre = fixture.start();
        submitAdvanceWithItsAnswerLost(fixture, centre, snacks);
        fixture.click(QStringLiteral("desktop-finance-create-back"));
        answerLeaveQuestion(true, "leave");
        EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);

        // A new advance form: held, nothing sent, whatever is pressed.
        fixture.click(QStringLiteral("desktop-spend-create-advance"));
        QWidget *form = centre.navigator()->topPage();
        EVENTUALLY_TRUE(fixture.find<QLabel>(QStringLiteral("desktop-finance-create-held-text"))->text().contains("结果未知"), 3000);
        EXPECT_FALSE(fixture.find(QStringLiteral("desktop-finance-create-submit"))->isEnabled());
        fillAdvanceForm(form);
        auto *state = form->findChild<kestrin::finance::SpendFormView *>()->state();
        waitForTask(state->save(true));
        kestrin::testing::waitToRuleOut(200);
        EXPECT_EQ(fixture.spend.creates().size(), 1);

        // 重新核对 reads the advances; what it finds ends the hold, and the new form stays to be sent.
        checkTheLostAdvance(fixture, written);
        EVENTUALLY_TRUE(snacks.takeShown(written ? "已核对：上次提交的个人借支已保存" : "已核对：上次提交的个人借支未保存"), 3000)
            << snacks.shownList().toStdString();
        EXPECT_EQ(centre.navigator()->topPage(), form);
        EXPECT_TRUE(fixture.find(QStringLiteral("desktop-finance-create-submit"))->isEnabled());
        fixture.server.respond("POST", QStringLiteral("/financial/personal-advance"), FakeResponse::envelope(nullptr));
        fixture.click(QStringLiteral("desktop-finance-create-submit"));
        EVENTUALLY_EQ(fixture.spend.creates().size(), 2, 3000);
    }
}

}  // namespace finance_centre_test_scope
