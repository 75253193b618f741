// What a press does while a figure field is marked, on real forms: the first marked field in the
// order the form shows it is named in its own words and focused, and a total fed by a marked field
// shows no figure computed from an earlier text.
#include "../finance/spending/spend_test_support.h"
#include "app/business/sales/forms/sales_order_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/finance/spending/views/payment_request_form_view.h"
#include "app/finance/spending/views/personal_advance_form_view.h"
#include "app/finance/spending/views/reimbursement_form_view.h"
#include "app/ui/controls/number_field.h"
#include "support/app_theme.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"
#include "support/typed_text.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace number_field_submits_test_scope {

using kestrin::ui::NumberField;
using namespace spend_testing;

// The label must match in full, and the first match in child order wins, so with several lines on
// a form only one line's field is reached. It returns nullptr when no field has the label; the
// tests assert on that before they type.
NumberField *fieldLabelled(QWidget *root, const QString &label)
{
    for (NumberField *field : root->findChildren<NumberField *>())
        if (field->label() == label)
            return field;
    return nullptr;
}

// The assert inside returns from this helper alone. When the key finds no widget the failure is
// recorded, nothing is clicked, and the calling test carries on.
void pressChild(QWidget *root, const QString &key)
{
    auto *target = root->findChild<QWidget *>(key);
    ASSERT_NE(target, nullptr) << key.toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
}

// Clears the old text and enters the new one through key events, the way a person edits, so the
// form sees each step. The field passes through blank on the way, which is why the checks come
// after the whole text is in.
void retype(NumberField *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    kestrin::testing::typeText(field, text);
}

// A window that takes focus, for checking where a refusal leaves it.
struct ActiveHost {
    QWidget window;
    ActiveHost()
    {
        kestrin::testing::applyAppThemeOnce();
        window.resize(1280, 900);
        window.show();
        window.activateWindow();
        // Qt reports a focused widget only in an active window, so the focus checks depend on this
        // wait. It is an EXPECT because a fatal assert cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~ActiveHost() { qDeleteAll(window.children()); }
};

struct SpendSubmitCase {
    const char *name;
    std::function<QWidget *(FakeBackend &, QWidget *)> open;
    std::vector<std::pair<const char *, const char *>> typed;  // field label → text, in typing order
    const char *named;                                          // the press's words
    const char *focused;                                        // the field it takes the person to
};

// The fields to fill in belong to a category, so the category is pressed before the form is handed
// back. "EXP03" presses the child keyed desktop-reimbursement-category-EXP03.
QWidget *reimbursementOf(FakeBackend &server, QWidget *host, const char *category)
{
    auto *view = new kestrin::finance::ReimbursementFormView(spendInputs(liveSpendRepository(server)), {}, host);
    pressChild(view, QStringLiteral("desktop-reimbursement-category-") + QLatin1String(category));
    return view;
}

TEST(NumberFieldSubmits, ASpendPressNamesTheFirstMarkedFieldInViewOrderInItsOwnWordsAndFocusesIt)
{
    // The first case types into the expense line first and into 人均标准 second, yet expects 人均标准 to
    // be named. Order on the form therefore decides, not order of typing. In "200,5" the comma has
    // one digit after it, so it is no thousands separator and the field asks for a point. The
    // expected words are the label, a full-width colon and the field's own message.
    const std::vector<SpendSubmitCase> cases = {
        {"a business field above a marked line",
         [](FakeBackend &s, QWidget *h) { return reimbursementOf(s, h, "EXP03"); },
         {{"第 1 条费用明细金额", "abc"}, {"人均标准", "200,5"}},
         "人均标准：金额请用“.”表示小数",
         "人均标准"},
        {"a negative advance",
         [](FakeBackend &s, QWidget *h) -> QWidget * {
             return new kestrin::finance::PersonalAdvanceFormView(spendInputs(liveSpendRepository(s)), {}, h);
         },
         {{"借支金额", "-50"}},
         "借支金额：金额不能小于 0",
         "借支金额"},
        {"a payment that is no figure",
         [](FakeBackend &s, QWidget *h) -> QWidget * {
             return new kestrin::finance::PaymentRequestFormView(spendInputs(liveSpendRepository(s)), {}, h);
         },
         {{"付款金额", "abc"}},
         "付款金额：请输入有效金额",
         "付款金额"},
    };
    for (const SpendSubmitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared in this order so that destruction runs the other way: the window and its form
        // go while the fake servers they talk to still exist.
        FakeBackend server;
        FakeSpendBackend spend(server);
        ActiveHost host;
        QWidget *root = c.open(server, &host.window);
        root->resize(1200, 860);
        root->show();
        QApplication::processEvents();
        for (const auto &[label, text] : c.typed) {
            NumberField *field = fieldLabelled(root, QString::fromUtf8(label));
            ASSERT_NE(field, nullptr) << label;
            retype(field, QString::fromUtf8(text));
            // A text that left its field unmarked would make the press below prove nothing, so the
            // mark is a precondition here.
            ASSERT_TRUE(field->isMarked()) << label;
        }
        // Starts recording before the press, so that the first snack it holds is the one the press
        // raised.
        kestrin::testing::SnackRecorder snacks(&host.window);
        pressChild(root, QStringLiteral("desktop-finance-create-submit"));
        EVENTUALLY_TRUE(!snacks.shown().isEmpty(), 3000);
        EXPECT_EQ(snacks.shown().value(0), QString::fromUtf8(c.named)) << snacks.shownList().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), fieldLabelled(root, QString::fromUtf8(c.focused)));
        // Gives a create request that was sent by mistake time to arrive before the fake is
        // checked for having received none.
        kestrin::testing::waitToRuleOut(50);
        EXPECT_TRUE(spend.creates().isEmpty());
    }
}

TEST(NumberFieldSubmits, ASalesOrderTotalShowsNoFigureWhileALineFigureIsMarked)
{
    kestrin::testing::applyAppThemeOnce();
    FakeBackend server;
    QWidget host;
    host.resize(900, 900);
    host.show();
    kestrin::business::BusinessSession session(std::shared_ptr<kestrin::backend::SessionStore>(spendSession(server.baseUrl()).release()),
                                               QStringLiteral("scope"));
    auto *page = new kestrin::business::SalesOrderFormPage(std::nullopt, &session, false, &host);
    page->resize(800, 860);
    page->show();
    QApplication::processEvents();
    pressChild(page, QStringLiteral("sales-order-add-line"));
    QApplication::processEvents();
    NumberField *quantity = fieldLabelled(page, QStringLiteral("数量"));
    NumberField *price = fieldLabelled(page, QStringLiteral("单价"));
    auto *total = page->findChild<QLabel *>(QStringLiteral("sales-order-total"));
    ASSERT_NE(quantity, nullptr);
    ASSERT_NE(price, nullptr);
    ASSERT_NE(total, nullptr);
    retype(quantity, QStringLiteral("2"));
    retype(price, QStringLiteral("100"));
    auto *unplanned = page->findChild<QLabel *>(QStringLiteral("business-plan-unplanned"));
    ASSERT_NE(unplanned, nullptr);
    // 2 × 100 gives 200.00, and as no plan row has been added the whole total counts as unplanned.
    EXPECT_EQ(total->text(), QStringLiteral("200.00"));
    EXPECT_EQ(unplanned->text(), QStringLiteral("未规划金额：200.00"));
    // "2,5" is refused because one digit after a comma is no group of three. Both labels must drop
    // the 200.00 worked out from the earlier 2.
    retype(quantity, QStringLiteral("2,5"));
    ASSERT_TRUE(quantity->isMarked());
    EXPECT_EQ(total->text(), QStringLiteral("-")) << "quantity 2 is no longer typed";
    EXPECT_EQ(unplanned->text(), QStringLiteral("未规划金额：-"));
    // The price still holds 100, so a readable quantity alone brings both figures back: 3 × 100 =
    // 300.00.
    retype(quantity, QStringLiteral("3"));
    EXPECT_EQ(total->text(), QStringLiteral("300.00"));
    EXPECT_EQ(unplanned->text(), QStringLiteral("未规划金额：300.00"));
    // The session is declared after the host and so is destroyed before it. The page belongs to
    // the host but holds a pointer to the session, so it has to go first.
    delete page;
}

}  // namespace number_field_submits_test_scope
