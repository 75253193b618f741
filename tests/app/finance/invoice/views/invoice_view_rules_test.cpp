// The views' pure rules: invoice dates, business-context texts, distinct choices, tax-rate
// options, table geometry, the catalog search; and the kind dialog's two ways out.
#include "app/finance/invoice/views/blue_invoice_form_texts.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/invoice_form_dialogs.h"
#include "app/finance/invoice/views/invoice_item_table_layout.h"
#include "app/finance/invoice/views/tax_code_picker.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace invoice_view_rules_test_scope {
using namespace kestrin::finance;

namespace invoice_view_rules_test {

// A form the formatter knows comes out as year-month-day: the time is cut off and eight digits
// gain their dashes. Empty text and a lone dash between blanks both show as "-", while "2024/3/5"
// passes through unchanged.
TEST(InvoiceViewRules, InvoiceDates)
{
    const std::pair<const char *, const char *> cases[] = {
        {"2024-03-05T08:00:00", "2024-03-05"}, {"20240305", "2024-03-05"}, {" - ", "-"}, {"", "-"}, {"2024/3/5", "2024/3/5"},
    };
    for (const auto &[text, shown] : cases)
        EXPECT_EQ(formatInvoiceDate(QString::fromUtf8(text)).toStdString(), shown) << text;
}

TEST(InvoiceViewRules, BusinessContextTexts)
{
    InvoiceApplicationDetail detail;
    detail.applicationNo = QStringLiteral("AP-7");
    // With no field set there are no parts to join, so both layouts fall back to a fixed sentence.
    InvoiceIssuePrefill bare;
    EXPECT_EQ(desktopBusinessContextText(bare, std::nullopt), "已带入业务协同信息，提交后会自动关联当前业务单据。");
    EXPECT_EQ(compactBusinessContextText(bare, std::nullopt), "已带入业务上下文。");
    InvoiceIssuePrefill withApplication;
    withApplication.invoiceApplyId = 7;
    // The compact text names the application only when the prefill has no source, party or amount
    // to show. Further down the same detail is passed with a full prefill, and only the desktop
    // text still appends AP-7.
    EXPECT_EQ(compactBusinessContextText(withApplication, detail), "申请单 AP-7");
    EXPECT_EQ(compactBusinessContextNote(withApplication), "当前入口来自业务协同，已尝试带入已有申请单和业务信息。");
    InvoiceIssuePrefill full = withApplication;
    // The blanks around the number must not reach the text, which shows SO-1.
    full.sourceNo = QStringLiteral(" SO-1 ");
    full.partyName = QStringLiteral("丙");
    full.applyAmount = *Quantity::parse("1234.5");
    EXPECT_EQ(desktopBusinessContextText(full, detail), "来源单据 SO-1  ·  客户 丙  ·  建议金额 1,234.50  ·  申请单 AP-7");
    EXPECT_EQ(compactBusinessContextText(full, detail), "来源单据 SO-1  ·  客户 丙  ·  建议金额 1,234.50");
    // A default Quantity drops the amount part altogether instead of showing it as a figure.
    full.applyAmount = Quantity{};
    EXPECT_EQ(businessContextParts(full), "来源单据 SO-1  ·  客户 丙");
}

TEST(InvoiceViewRules, ChoicesRatesAndGeometry)
{
    struct Shop
    {
        QString number;
    };
    // The blank and "-" keys count as no choice and the second A is a duplicate, so A and B remain
    // in their first order.
    const QList<Shop> shops = {{"A"}, {" "}, {"-"}, {"A"}, {"B"}};
    const auto kept = distinctByKey(shops, [](const Shop &s) { return s.number; });
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[1].number, "B");

    // 0.05 is not among the six standard rates, so it is put in front as a seventh option and a
    // line holding it can still show it. 0.06 is already there, and an empty rate adds nothing.
    const auto withOwn = taxRateOptionsFor(QStringLiteral("0.05"));
    ASSERT_EQ(withOwn.size(), 7);
    EXPECT_EQ(withOwn[0].label, "5%");
    EXPECT_EQ(taxRateOptionsFor(QStringLiteral("0.06")).size(), 6);
    EXPECT_EQ(taxRateOptionsFor(QString()).size(), 6);

    // Widths too small to use, even a negative one, give the minimum table of 1270.
    EXPECT_EQ(itemTableGeometry(-1).tableWidth, 1270);
    EXPECT_EQ(itemTableGeometry(1).tableWidth, 1270);
    // The columns must add up to the table width exactly, so no remainder of sharing out the extra
    // space may be lost.
    int sum = 0;
    for (const int width : itemTableGeometry(1600).columnWidths)
        sum += width;
    EXPECT_EQ(sum, itemTableGeometry(1600).tableWidth);
    EXPECT_EQ(itemTableColumnTitle(itemColumnAmount, false), "金额（不含税）");
}

TEST(InvoiceViewRules, CatalogSearchIsCaseBlindAndFindsScenarios)
{
    QList<TaxClassificationRecord> records;
    for (const char *item : {R"({"code":"ab12","name":"软件","keywords":"SaaS"})", R"({"code":"305","name":"工程","specialTag":"03"})",
                             R"({"code":"X9","name":"其他","taxRate":"6%"})"})
        records.append(*parseTaxClassificationRecord(Json::parse(item)));
    // The current code is given with blanks around it and must still mark X9, the third record.
    TaxCatalogListModel model(records, QStringLiteral(" X9 "));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.data(model.index(2), TaxCatalogListModel::kCurrentRole).toBool());
    // Each query reaches a record by another way: "AB" by code and "saas" by keyword, both
    // ignoring case, "建筑" by the label of special tag 03, and "0.06" by the rate written as "6%".
    // A blank query lists every record.
    const std::pair<const char *, QStringList> searches[] = {
        {"AB", {"ab12"}}, {"saas", {"ab12"}}, {"建筑", {"305"}}, {" ", {"ab12", "305", "X9"}}, {"无此项", {}}, {"0.06", {"X9"}},
    };
    for (const auto &[query, codes] : searches) {
        model.setQuery(QString::fromUtf8(query));
        QStringList shown;
        // Here i counts the rows left by the query, not positions in records.
        for (int i = 0; i < model.rowCount(); ++i)
            shown.append(model.recordAt(i).code);
        EXPECT_EQ(shown, codes) << query;
    }
    EXPECT_EQ(taxCodeSecondaryLine(records[1]), "305 · 工程 · 无税率 · 标签 建筑服务");
}

TEST(InvoiceKindDialogTest, ACardGivesItsCodeAndCancelGivesNothing)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Both passes use the same window, so a finished dialog must not get in the way of the next
    // one.
    for (const auto &choice : {std::pair{"desktop-invoice-kind-81", std::optional<int>(81)},
                               std::pair{"desktop-invoice-kind-cancel", std::optional<int>()}}) {
        const QString key = QString::fromLatin1(choice.first);
        const std::optional<int> expected = choice.second;
        auto choosing = showInvoiceKindDialog(&window);
        QPushButton *button = nullptr;
        // The button is looked up afresh on each try and must be visible, since a click on a
        // hidden one would leave the task below waiting for a choice.
        ASSERT_TRUE(kestrin::testing::waitFor([&] {
            QApplication::processEvents();
            button = window.findChild<QPushButton *>(key);
            return button && button->isVisible();
        }, 2000));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(kestrin::fakes::waitForTask(std::move(choosing)), expected) << key.toStdString();
    }
}

TEST(InvoiceIssueOutcomeDialogs, TheIdentityCodeNamesTheAuthenticationAndMessagesArePlainText)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // The two passes differ only in the provider code, so the title can depend on nothing else.
    for (const auto &[code, title] : {std::pair{kIdentityAuthRequiredCode, "需要完成身份认证"}, std::pair{"720008", "开票未完成"}}) {
        ProviderInvokeResult result;
        result.rawProviderCode = QString::fromLatin1(code);
        // A QLabel left at its default format would take this for rich text and show it bold
        // without the tags. The loop over the labels below therefore requires plain text of each
        // one beside the heading.
        result.message = QStringLiteral("<b>请先认证</b>");
        auto showing = showIssueNotCompletedDialog(&window, result);
        QLabel *heading = nullptr;
        ASSERT_TRUE(kestrin::testing::waitFor([&] {
            QApplication::processEvents();
            heading = window.findChild<QLabel *>(QStringLiteral("desktop-invoice-not-completed-title"));
            return heading && heading->isVisible();
        }, 2000));
        EXPECT_EQ(heading->text().toStdString(), title);
        for (QLabel *label : heading->parentWidget()->findChildren<QLabel *>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("desktop-invoice-not-completed-ok")), Qt::LeftButton);
        kestrin::fakes::waitForTask(std::move(showing));
        // Lets events queued by the closing run before the next pass looks for a heading of the
        // same name.
        QApplication::processEvents();
    }
}

}  // namespace invoice_view_rules_test

}  // namespace invoice_view_rules_test_scope
