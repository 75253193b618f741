// The party form: what it reads of a stored party, its checks, and its saves over the fake
// backend (bodies in key order, one POST for two quick submits, a failed save and its retry).
#include "app/business/parties/party_form_page.h"
#include "app/business/parties/party_form_parts.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/business_session.h"
#include "parties_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;

namespace {

QString fieldMessage(QWidget *page, const QString &control)
{
    QWidget *field = findIn(page, control);
    auto *box = field ? qobject_cast<FormFieldBox *>(field->parentWidget()) : nullptr;
    return box ? box->message() : QStringLiteral("<none>");
}

// Gives up after three seconds and returns false, so callers assert on it. A load that fails also
// ends loading(), so true does not mean that a record arrived.
[[nodiscard]] bool waitReady(const PartyFormPage *page)
{
    return kestrin::testing::waitFor([&] { return !page->loading(); }, 3000);
}

}  // namespace

TEST(PartyFormValuesTest, RolesLocksTypesAndEmails)
{
    // partyRole works as two bits: 1 is customer, 2 is supplier, so 3 sets both. Text holding a
    // number counts as that number, while 0, a missing key and unreadable text fall back to
    // customer alone.
    struct RoleCase { const char *record; bool customer; bool supplier; };
    const RoleCase roles[] = {{R"({"partyRole":3})", true, true}, {R"({"partyRole":"2"})", false, true}, {R"({"partyRole":0})", true, false},
                              {R"({})", true, false}, {R"({"partyRole":"abc"})", true, false}};
    for (const RoleCase &c : roles) {
        const PartyFormValues v = partyFormValuesFromRecord(json(c.record));
        EXPECT_EQ(v.customerRole, c.customer) << c.record;
        EXPECT_EQ(v.supplierRole, c.supplier) << c.record;
    }
    // A JSON number is true when it is not zero, so 2.5 locks. Text is true just for the word
    // "true", with case and outer spaces ignored; that is why the number 1 locks and the text "1"
    // does not.
    struct LockCase { const char *value; bool locked; };
    const LockCase locks[] = {{"true", true}, {"1", true}, {"\" TRUE \"", true}, {"2.5", true}, {"0", false}, {"\"yes\"", false},
                              {"null", false}, {"\"1\"", false}};
    for (const LockCase &c : locks)
        EXPECT_EQ(readLooseBool(json(c.value)), c.locked) << c.value;

    // A coded value may arrive bare or as an object with a code, and the code itself may be text:
    // {"code":"2"} reads as 2.
    EXPECT_EQ(partyFormValuesFromRecord(json(R"({"customerType":{"code":5}})")).customerType, 5);
    EXPECT_EQ(partyFormValuesFromRecord(json(R"({"customerType":5,"status":{"code":"2"}})")).status, 2);
    // With no partyCode in the record, the shorter key code fills that field.
    EXPECT_EQ(partyFormValuesFromRecord(json(R"({"code":"C1","name":"名"})")).texts.value("partyCode"), "C1");

    // An empty address passes because the field is optional. Outer spaces are ignored, but an
    // inner space, a second @ or a domain without a dot is refused.
    struct MailCase { const char *email; bool valid; };
    const MailCase mails[] = {{"", true}, {"a@b.c", true}, {"a@b", false}, {"a b@c.d", false}, {"a@@b.c", false}, {" x@y.cn ", true}};
    for (const MailCase &c : mails)
        EXPECT_EQ(isPartyEmailValid(QString::fromUtf8(c.email)), c.valid) << c.email;
}

TEST(PartyFormPageTest, CreatesOnceWithTheBodyInOrderAndChecksFirst)
{
    FakePartiesBackend server;
    // The delay holds back the answer to the create, so the second click and the Enter key below
    // fall while the save is still running.
    server.delays.insert("/biz/party", 300);
    PartiesHost host(server);
    // No id means a new party; the edit tests pass one. The QPointer turns null when the page is
    // destroyed, which is how these tests see that the form has closed.
    QPointer<PartyFormPage> page = host.push(new PartyFormPage(std::nullopt, host.session.get()));
    ASSERT_TRUE(waitReady(page));
    auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
    EXPECT_EQ(submit->text(), "创建");

    QTest::mouseClick(submit, Qt::LeftButton);
    // One press marks both empty required fields, not just the first of them.
    EXPECT_EQ(fieldMessage(page, "business-party-name-field"), "请输入往来方名称");
    EXPECT_EQ(fieldMessage(page, "business-party-type-field"), "请选择主体类型");
    findIn<QLineEdit>(page, "business-party-email-field")->setText("bad@mail");
    findIn<QLineEdit>(page, "business-party-name-field")->setText(" 星河科技 ");
    auto *type = findIn<QComboBox>(page, "business-party-type-field");
    type->setCurrentIndex(4);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test emits
    // it by hand. Index 4 is sent as customerType 5 in the body below.
    type->activated(4);
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_EQ(fieldMessage(page, "business-party-email-field"), "邮箱格式不正确");
    // The second press checks everything again: the name now passes and loses its message, while
    // the bad address gains one.
    EXPECT_EQ(fieldMessage(page, "business-party-name-field"), "");
    findIn<QLineEdit>(page, "business-party-email-field")->clear();

    // Both roles off: nothing is sent.
    QTest::mouseClick(findIn<QPushButton>(page, "business-party-customer-role"), Qt::LeftButton);
    // A new form starts as customer without supplier, so the single click on the customer button
    // leaves no role at all.
    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("请至少选择一个往来角色"), 3000) << host.snacks.shownList().toStdString();
    // Still zero after three refused presses. It also shows that opening a form for a new party
    // asks the backend for nothing.
    EXPECT_EQ(server.requestCount(), 0);
    QTest::mouseClick(findIn<QPushButton>(page, "business-party-supplier-role"), Qt::LeftButton);
    findIn<QLineEdit>(page, "business-party-industry-field")->setText("软件");

    QTest::mouseClick(submit, Qt::LeftButton);
    // Read straight after the press with no wait between, so the form has to enter its saving
    // state within the click itself.
    EXPECT_EQ(submit->text(), "正在保存");
    QTest::mouseClick(submit, Qt::LeftButton);  // a second click while saving
    QTest::keyClick(findIn<QLineEdit>(page, "business-party-industry-field"), Qt::Key_Return);  // and Enter
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));
    ASSERT_EQ(server.requestsTo("/biz/party").size(), 1);
    // The body is compared as text, so key order counts as well as values. The name has lost its
    // outer spaces, fields left empty go out as null and not "", and a create carries neither id
    // nor partyCode. Supplier alone gives partyRole 2.
    EXPECT_EQ(server.requestsTo("/biz/party").first().body,
              R"({"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"软件","contactPerson":null,"mobile":null,"email":null,"address":null,"taxNo":null,"invoiceTitle":null,"bankName":null,"bankAccount":null,"remark":null,"status":null})");
    // The result gets a wait of its own, because the page being gone does not mean that the host
    // has already received it.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 1000));
    EXPECT_EQ(host.result->value().toLongLong(), server.nextId);
    EVENTUALLY_TRUE(host.snacks.takeShown("往来方已创建"), 3000) << host.snacks.shownList().toStdString();
}

// A create whose answer never came may have made the party. The form stays as it was sent, locked,
// while a read of the list decides: a party that shows every field sent closes the form as saved
// with its id; none keeps what was typed and lets it go again; a read that fails offers 重新核对.
TEST(PartyFormPageTest, ACreateWhoseAnswerWasLostIsDecidedByReadingTheList)
{
    // written stores the party and cuts the answer. The other two store nothing, and unreadable
    // also makes the read of the list fail, so the form cannot tell what happened.
    enum class Stored { written, notWritten, unreadable };
    for (const Stored stored : {Stored::written, Stored::notWritten, Stored::unreadable}) {
        SCOPED_TRACE(int(stored));
        FakePartiesBackend server;
        // A namesake that differs in one field sent is not the one made.
        server.parties = {json(R"({"id":7,"partyName":"星河科技","customerType":5,"partyRole":2,"industry":"硬件"})")};
        (stored == Stored::written ? server.cutWrites : server.lostWrites).insert("/biz/party");
        if (stored == Stored::unreadable)
            server.failingPaths.insert("/biz/party/page");
        PartiesHost host(server);
        QPointer<PartyFormPage> page = host.push(new PartyFormPage(std::nullopt, host.session.get()));
        ASSERT_TRUE(waitReady(page));
        auto *name = findIn<QLineEdit>(page, "business-party-name-field");
        name->setText("星河科技");
        findIn<QLineEdit>(page, "business-party-industry-field")->setText("软件");
        auto *type = findIn<QComboBox>(page, "business-party-type-field");
        type->setCurrentIndex(4);
        type->activated(4);
        auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
        QTest::mouseClick(submit, Qt::LeftButton);
        // The second press comes while the outcome is open and must not send another create; the
        // request counts below would show it.
        QTest::mouseClick(submit, Qt::LeftButton);
        // The ledger comes from a new client, yet below it is expected to hold the form's
        // unsettled save. The test therefore relies on the clients of one session sharing their
        // changes.
        const auto ledger = host.session->newClient()->changes();
        if (stored == Stored::written) {
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 1000));
            EXPECT_EQ(host.result->value().toLongLong(), server.nextId);
            EVENTUALLY_TRUE(host.snacks.takeShown("往来方已创建"), 3000) << host.snacks.shownList().toStdString();
            EXPECT_TRUE(ledger->isEmpty());
            // The list alone settled the matter: the form closed as saved after a single POST.
            EXPECT_EQ(server.requestsTo("/biz/party").size(), 1);
            continue;
        }
        const QString waitFor = stored == Stored::notWritten ? kLostSaveNotWrittenText : kLostSaveUnknownText;
        EVENTUALLY_TRUE(host.snacks.takeShown(waitFor), 3000) << host.snacks.shownList().toStdString();
        // name and submit are raw pointers into the page, so the page has to be known alive before
        // they are used again.
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(name->text(), "星河科技");
        EXPECT_EQ(server.requestsTo("/biz/party").size(), 1);
        if (stored == Stored::unreadable) {
            // Still unknown: held, the fields as sent, and the button reads again instead of sending.
            EXPECT_FALSE(ledger->isEmpty());
            EXPECT_FALSE(name->isEnabled());
            EXPECT_EQ(submit->text(), "重新核对");
            // With the list readable again, the next press finds just the namesake. The verdict
            // moves from unknown to not written, and the POST count stays at one.
            server.failingPaths.clear();
            QTest::mouseClick(submit, Qt::LeftButton);
            EVENTUALLY_TRUE(host.snacks.takeShown(kLostSaveNotWrittenText), 3000) << host.snacks.shownList().toStdString();
            EXPECT_EQ(server.requestsTo("/biz/party").size(), 1);
        }
        // Both cases in which nothing was stored meet here: the ledger is settled, the fields are
        // open again and the button creates once more.
        EXPECT_TRUE(ledger->isEmpty());
        EXPECT_TRUE(name->isEnabled());
        EXPECT_EQ(submit->text(), "创建");
        server.lostWrites.clear();
        QTest::mouseClick(submit, Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));
        EXPECT_EQ(server.requestsTo("/biz/party").size(), 2);
        // The namesake plus one new party. Two POSTs went out, but the first was never stored, so
        // there is no duplicate.
        EXPECT_EQ(server.parties.size(), 2);
    }
}

TEST(PartyFormPageTest, LockedEditAFailedSaveAndItsRetry)
{
    FakePartiesBackend server;
    // The record mixes the loose shapes a backend may send: an object for the type, text for the
    // lock and a phone number with spaces around it.
    server.parties = {json(R"({"id":4,"partyCode":"P4","partyName":"锁定客户","customerType":{"code":12},"partyRole":1,
        "status":2,"identityLocked":"true","mobile":" 138 "})")};
    PartiesHost host(server);
    QPointer<PartyFormPage> page = host.push(new PartyFormPage(4, host.session.get()));
    ASSERT_TRUE(waitReady(page));
    EXPECT_TRUE(findIn(page, "business-party-locked-notice")->isVisible());
    EXPECT_FALSE(findIn(page, "business-party-name-field")->isEnabled());
    EXPECT_FALSE(findIn(page, "business-party-type-field")->isEnabled());
    // The lock holds the role the party already has, while the supplier role it lacks may still be
    // added.
    EXPECT_FALSE(findIn(page, "business-party-customer-role")->isEnabled());
    EXPECT_TRUE(findIn(page, "business-party-supplier-role")->isEnabled());
    // The box shows no choice, but the unknown code is kept: the body below still sends
    // customerType 12.
    EXPECT_EQ(findIn<QComboBox>(page, "business-party-type-field")->currentIndex(), -1);  // 12 is in no table
    EXPECT_EQ(findIn<QLineEdit>(page, "business-party-mobile-field")->text(), "138");

    QTest::mouseClick(findIn<QPushButton>(page, "business-party-supplier-role"), Qt::LeftButton);
    findIn<QLineEdit>(page, "business-party-email-field")->setText("a@b.cn");
    // Set after the form has loaded, so that the save is what fails.
    server.failingPaths.insert("/biz/party");
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->saving(); }, 3000));
    EVENTUALLY_TRUE(host.snacks.takeShown("/biz/party 失败"), 3000) << host.snacks.shownList().toStdString();
    EXPECT_EQ(findIn<QLineEdit>(page, "business-party-email-field")->text(), "a@b.cn");
    const QByteArray failedBody = server.requestsTo("/biz/party").last().body;
    // Adding supplier to customer turns partyRole 1 into 3. The edit sends id and partyCode first
    // and keeps the stored status.
    EXPECT_EQ(failedBody,
              R"({"id":4,"partyCode":"P4","partyName":"锁定客户","customerType":12,"partyRole":3,"industry":null,"contactPerson":null,"mobile":"138","email":"a@b.cn","address":null,"taxNo":null,"invoiceTitle":null,"bankName":null,"bankAccount":null,"remark":null,"status":2})");

    server.failingPaths.clear();
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));
    EXPECT_EQ(server.requestsTo("/biz/party").last().method, "PUT");
    // The retry has to send exactly what failed, which shows that the failure changed nothing in
    // the form.
    EXPECT_EQ(server.requestsTo("/biz/party").last().body, failedBody);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 1000));
    EXPECT_EQ(host.result->value().toLongLong(), 4);
}

TEST(PartyFormPageTest, LoadFailureShowsItsTextAndRetries)
{
    FakePartiesBackend server;
    server.failingPaths.insert("/biz/party/9");
    PartiesHost host(server);
    auto *page = host.push(new PartyFormPage(9, host.session.get()));
    ASSERT_TRUE(waitReady(page));
    EXPECT_EQ(findIn<QLabel>(page, "business-form-error")->text(), "/biz/party/9 失败");
    // With no record loaded, a save would put blank fields over party 9, so the button stays shut
    // until a load succeeds.
    EXPECT_FALSE(findIn<QPushButton>(page, "desktop-business-form-submit")->isEnabled());
    server.failingPaths.clear();
    server.parties = {json(R"({"id":9,"partyName":"九"})")};
    QTest::mouseClick(findIn<QPushButton>(page, "business-form-retry"), Qt::LeftButton);
    // loading() is also false after a failed load, so the wait needs the error to be gone too
    // before it counts as a retry that worked.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->loading() && !page->loadError(); }, 3000));
    EXPECT_EQ(findIn<QLineEdit>(page, "business-party-name-field")->text(), "九");
    EXPECT_TRUE(findIn<QPushButton>(page, "desktop-business-form-submit")->isEnabled());
}
