// Every field where a person types a figure, on every form, is the shared number field and reads
// one table of typed texts alike. The forms are opened from a registry of builders; their figure
// fields are found by type, so a form added to the registry is covered without a test of its own,
// and a line edit that looks like a figure field but is not the shared one fails the test.
#include "../finance/spending/spend_test_support.h"
#include "app/business/item_applications/pre_apply_form_page.h"
#include "app/business/parties/contract_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/finance/cashier/demo_cashier_repository.h"
#include "app/finance/cashier/views/cashier_journal_form_dialog.h"
#include "app/finance/red_invoice/views/application_item_editor.h"
#include "app/finance/red_invoice/views/red_item_section.h"
#include "app/finance/spending/views/payment_request_form_view.h"
#include "app/finance/spending/views/personal_advance_form_view.h"
#include "app/finance/spending/views/reimbursement_form_view.h"
#include "app/schedule/views/schedule_editor_rows.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/page_stack.h"
#include "support/app_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace number_fields_test_scope {

using kestrin::ui::NumberField;
using kestrin::ui::NumberKind;
using kestrin::ui::NumberSign;
using namespace spend_testing;

// One form as a person opens it, with whatever it takes to show its figure fields.
struct FormBuilder {
    const char *name;
    std::function<QWidget *(FakeBackend &, QWidget *host)> open;
};

void clickChild(QWidget *root, const QString &key)
{
    auto *target = root->findChild<QWidget *>(key);
    ASSERT_NE(target, nullptr) << key.toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
}

std::shared_ptr<kestrin::backend::SessionStore> signedIn(FakeBackend &server)
{
    return std::shared_ptr<kestrin::backend::SessionStore>(spendSession(server.baseUrl()).release());
}

QWidget *reimbursement(FakeBackend &server, QWidget *host, const char *category)
{
    auto *view = new kestrin::finance::ReimbursementFormView(spendInputs(liveSpendRepository(server)), {}, host);
    if (category)
        clickChild(view, QStringLiteral("desktop-reimbursement-category-") + QLatin1String(category));
    return view;
}

QWidget *preApply(FakeBackend &server, QWidget *host, const char *type)
{
    kestrin::business::preapply::PreApplyFormInputs inputs;
    inputs.store = signedIn(server);
    inputs.applyType = QString::fromLatin1(type);
    return new kestrin::business::preapply::PreApplyFormPage(inputs, host);
}

const QList<FormBuilder> &formRegistry()
{
    using namespace kestrin;
    static const QList<FormBuilder> forms = {
        {"个人借支", [](FakeBackend &s, QWidget *h) -> QWidget * { return new finance::PersonalAdvanceFormView(spendInputs(liveSpendRepository(s)), {}, h); }},
        {"付款申请", [](FakeBackend &s, QWidget *h) -> QWidget * { return new finance::PaymentRequestFormView(spendInputs(liveSpendRepository(s)), {}, h); }},
        {"日常费用报销", [](FakeBackend &s, QWidget *h) { return reimbursement(s, h, "EXP01"); }},
        {"差旅费用报销", [](FakeBackend &s, QWidget *h) { return reimbursement(s, h, "EXP02"); }},
        {"业务招待费报销", [](FakeBackend &s, QWidget *h) { return reimbursement(s, h, "EXP03"); }},
        {"采购类费用报销", [](FakeBackend &s, QWidget *h) { return reimbursement(s, h, "EXP08"); }},
        {"收支录入",
         [](FakeBackend &, QWidget *h) -> QWidget * {
             finance::FundAccount account;
             account.id = 1;
             return new finance::CashierJournalFormDialog(h, std::make_shared<finance::DemoCashierRepository>(), {account}, 1);
         }},
        {"红字确认单明细", [](FakeBackend &, QWidget *h) -> QWidget * { return new finance::ApplicationItemEditor(0, finance::InvoiceItemRow{}, h); }},
        {"红冲明细卡片",
         [](FakeBackend &, QWidget *h) -> QWidget * {
             auto *card = new finance::RedItemCard(0, h);
             finance::InvoiceItemRow row;
             row.goodsName = QStringLiteral("服务");
             card->showRow(row, QStringLiteral("03"), true, nullptr);
             return card;
         }},
        {"出差申请", [](FakeBackend &s, QWidget *h) { return preApply(s, h, "TRAVEL"); }},
        {"用车申请", [](FakeBackend &s, QWidget *h) { return preApply(s, h, "CAR_USE"); }},
        {"用印申请", [](FakeBackend &s, QWidget *h) { return preApply(s, h, "SEAL_USE"); }},
        {"采购申请", [](FakeBackend &s, QWidget *h) { return preApply(s, h, "PURCHASE"); }},
        {"合同",
         [](FakeBackend &s, QWidget *h) -> QWidget * {
             static std::unique_ptr<business::BusinessSession> session;
             session = std::make_unique<business::BusinessSession>(signedIn(s), QStringLiteral("scope"));
             return new business::ContractFormPage(std::nullopt, session.get(), h);
         }},
        {"日程业务关联",
         [](FakeBackend &, QWidget *h) -> QWidget * {
             return new schedule::ScheduleRelationRowView(schedule::ScheduleRelationRow{}, schedule::ScheduleRelationActions{{}, [](auto) {}, {}}, h);
         }},
    };
    return forms;
}

// What the shared rule answers for each typed text, by kind: the value's shortest text, or the
// field's message. Counts take whole numbers only.
struct Expected {
    const char *amount, *quantity, *unitPrice, *rate, *count;
};
struct Row {
    const char *typed;
    Expected expected;
};
const Row kTable[] = {
    {"1,000", {"1000", "1000", "1000", "1000", "1000"}},
    {"2,375", {"2375", "2375", "2375", "2375", "2375"}},
    {"0,500", {"金额请用“.”表示小数", "数量请用“.”表示小数", "单价请用“.”表示小数", "税率请用“.”表示小数", "请输入整数"}},
    {"1,5", {"金额请用“.”表示小数", "数量请用“.”表示小数", "单价请用“.”表示小数", "税率请用“.”表示小数", "请输入整数"}},
    {"1,00", {"金额请用“.”表示小数", "数量请用“.”表示小数", "单价请用“.”表示小数", "税率请用“.”表示小数", "请输入整数"}},
    {"１２", {"12", "12", "12", "12", "12"}},
    {"1e3", {"请输入有效金额", "请输入有效数量", "请输入有效单价", "请输入有效税率", "请输入整数"}},
    {"abc", {"请输入有效金额", "请输入有效数量", "请输入有效单价", "请输入有效税率", "请输入整数"}},
    {"两个", {"请输入有效金额", "请输入有效数量", "请输入有效单价", "请输入有效税率", "请输入整数"}},
    {"-0", {"0", "0", "0", "0", "0"}},
    {" 12 ", {"12", "12", "12", "12", "12"}},
    {"100.005", {"金额最多保留两位小数", "100.005", "100.005", "100.005", "请输入整数"}},
    {"12345678901234", {"金额超出范围", "数量超出范围", "单价超出范围", "税率超出范围", "数值超出范围"}},
};

const char *expectedFor(const Expected &e, NumberKind kind)
{
    switch (kind) {
    case NumberKind::amount:
        return e.amount;
    case NumberKind::quantity:
        return e.quantity;
    case NumberKind::unitPrice:
        return e.unitPrice;
    case NumberKind::rate:
        return e.rate;
    case NumberKind::count:
    case NumberKind::integer:
        return e.count;
    }
    return nullptr;
}

// A figure of 0 in a field that takes only figures above 0 is refused with its own words.
QString zeroRefusal(NumberKind kind)
{
    return kind == NumberKind::count || kind == NumberKind::integer ? QStringLiteral("请输入大于 0 的整数")
                                                                      : QStringLiteral("请输入有效") + kestrin::ui::numberKindName(kind);
}

// A line edit that takes figures (by its keyboard, a digits validator, or the words it shows) but
// is not the shared number field.
bool looksLikeAFigureField(const QLineEdit *edit)
{
    if (qobject_cast<const NumberField *>(edit) || edit->isReadOnly() || edit->echoMode() != QLineEdit::Normal)
        return false;
    const Qt::InputMethodHints hints = edit->inputMethodHints();
    if (hints & (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly | Qt::ImhPreferNumbers))
        return true;
    if (qobject_cast<const QDoubleValidator *>(edit->validator()) || qobject_cast<const QIntValidator *>(edit->validator()))
        return true;
    static const QRegularExpression figureWords(QStringLiteral("金额|数量|单价|税率|人数|天数|份数|预算|进度|标准|数字|补助"));
    const QString shown = edit->placeholderText() + QLatin1Char(' ') + edit->accessibleName() + QLatin1Char(' ') + edit->objectName();
    return figureWords.match(shown).hasMatch();
}

TEST(NumberFields, EveryFigureFieldOfEveryFormIsTheSharedFieldAndReadsTheTableAlike)
{
    kestrin::testing::applyAppThemeOnce();
    for (const FormBuilder &form : formRegistry()) {
        SCOPED_TRACE(form.name);
        FakeBackend server;
        FakeSpendBackend spend(server);
        QWidget host;
        host.resize(1280, 900);
        host.show();
        QWidget *root = form.open(server, &host);
        ASSERT_NE(root, nullptr);
        root->resize(1200, 860);
        QApplication::processEvents();

        for (const QLineEdit *edit : root->findChildren<QLineEdit *>())
            EXPECT_FALSE(looksLikeAFigureField(edit)) << "not the shared number field: " << edit->objectName().toStdString() << " / "
                                                      << edit->placeholderText().toStdString();
        EXPECT_TRUE(root->findChildren<QAbstractSpinBox *>().isEmpty()) << "figures are typed into the shared number field";

        const QList<NumberField *> fields = root->findChildren<NumberField *>();
        EXPECT_FALSE(fields.isEmpty()) << "the form registered for its figures shows none";
        for (NumberField *field : fields) {
            SCOPED_TRACE(field->objectName().toStdString() + " " + field->label().toStdString());
            for (const Row &row : kTable) {
                SCOPED_TRACE(row.typed);
                field->setText(QString::fromUtf8(row.typed));
                const QString expected = QString::fromUtf8(expectedFor(row.expected, field->kind()));
                const bool isValue = !expected.isEmpty() && (expected.front().isDigit());
                QString message = isValue ? QString() : expected;
                if (isValue && field->sign() == NumberSign::positive && expected == QLatin1String("0"))
                    message = zeroRefusal(field->kind());
                EXPECT_EQ(field->problemText(), message);
                EXPECT_EQ(field->isMarked(), !message.isEmpty());
                EXPECT_EQ(field->toolTip(), message);
                if (message.isEmpty()) {
                    ASSERT_TRUE(field->value().has_value());
                    EXPECT_EQ(field->value()->shortestText(), expected);
                } else {
                    EXPECT_FALSE(field->value().has_value());
                }
            }
            field->clear();
            EXPECT_FALSE(field->isMarked()) << "a blank field is the form's own rule, not a mark";
        }
        delete root;
    }
}

// A form with a marked figure names the first one and takes the focus there.
TEST(NumberFields, TheFirstMarkedFieldIsNamedAndFocused)
{
    kestrin::testing::applyAppThemeOnce();
    QWidget form;
    auto *first = new NumberField(NumberKind::quantity, &form);
    first->setLabel(QStringLiteral("数量"));
    auto *second = new NumberField(NumberKind::amount, &form);
    second->setLabel(QStringLiteral("金额"));
    QWidget::setTabOrder(first, second);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QString());
    second->setText(QStringLiteral("1,5"));
    first->setText(QStringLiteral("1e3"));
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QStringLiteral("数量：请输入有效数量"));
    EXPECT_TRUE(first->hasFocus());
    first->setText(QStringLiteral("1"));
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QStringLiteral("金额：金额请用“.”表示小数"));
    EXPECT_TRUE(second->hasFocus());
    second->hide();  // a part the form does not show is not what it sends
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QString());
}

}  // namespace number_fields_test_scope
