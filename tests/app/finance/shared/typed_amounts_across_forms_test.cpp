// The same typed amount reads alike on every form that takes money: the cashier entry, the
// collaboration receipt, the spend forms, the payroll cells, the invoice lines and the contract.
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "app/business/parties/contract_form_page.h"
#include "app/finance/cashier/journal_entry_rules.h"
#include "app/finance/invoice/invoice_numbers.h"
#include "app/finance/payroll/payroll_amounts.h"
#include "app/finance/spending/spend_form_values.h"

#include <gtest/gtest.h>

namespace typed_amounts_across_forms_test {

using namespace kestrin::finance;

TEST(TypedAmountsAcrossForms, EveryFormReadsATypedAmountAlike)
{
    struct Case {
        const char *typed;
        const char *value;  // shortest text of what every form reads, nullptr when every form refuses it
    };
    const Case cases[] = {
        {"1000", "1000"},       {"1,000", "1000"}, {"１，０００．５", "1000.5"}, {" 12.50 ", "12.5"},
        {"1,00", nullptr},      {"1e3", nullptr},  {"100.005", nullptr},      {"12元", nullptr},
        {"100000000000000000", nullptr},           {"nan", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const std::optional<std::string> expected = c.value ? std::optional<std::string>(c.value) : std::nullopt;
        const auto shortest = [](const std::optional<kestrin::ui::Quantity> &value) {
            return value ? std::optional<std::string>(value->shortestText().toStdString()) : std::nullopt;
        };
        EXPECT_EQ(shortest(typedSpendAmount(typed)), expected) << "spend";
        EXPECT_EQ(shortest(parseAmountText(typed)), expected) << "payroll";
        EXPECT_EQ(shortest(parseOptionalDecimal(typed, kestrin::ui::NumberKind::amount)), expected) << "invoice line";
        const auto entry = parseEntryAmount(typed);
        EXPECT_EQ(entry ? std::optional<std::string>(entry->toQuantity().shortestText().toStdString()) : std::nullopt, expected)
            << "cashier";
        const auto receipt = kestrin::business::typedAmount(typed);
        EXPECT_EQ(receipt ? std::optional<std::string>(kestrin::ui::Quantity::fromJson(*receipt)->shortestText().toStdString())
                          : std::nullopt,
                  expected)
            << "collaboration receipt";
        EXPECT_EQ(kestrin::business::contractAmountMessage(typed).isEmpty(), c.value != nullptr) << "contract";
    }
}

}  // namespace typed_amounts_across_forms_test
