// Blue-invoice issuing at scale: a 5,000-item tax catalog read into records with their search
// texts against a bare parse of the same answer; one keystroke's filter of the picker; the tax
// basis switch and the totals over 1,000 lines; and one typed amount in a 5-line and a 500-line
// invoice through the form and the table's model (the two should cost the same).
#include "app/finance/invoice/blue_invoice_form_state.h"
#include "app/finance/invoice/http_invoice_repository.h"
#include "app/finance/invoice/views/invoice_item_table.h"
#include "app/finance/invoice/views/tax_code_picker.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using namespace kestrin::finance;

namespace {

constexpr int kCatalogItems = 5000;

const std::string &catalogAnswer()
{
    static const std::string answer = [] {
        Json items = Json::array();
        for (int i = 0; i < kCatalogItems; ++i)
            items.push_back(Json{{"code", "10" + std::to_string(100000 + i)},
                                 {"name", "商品和服务 " + std::to_string(i)},
                                 {"shortName", i % 3 == 0 ? "简称" + std::to_string(i) : ""},
                                 {"taxRate", i % 4 == 0 ? "13%" : "0.06"},
                                 {"description", "说明文字 " + std::to_string(i % 97)},
                                 {"specialTag", i % 11 == 0 ? "03" : ""},
                                 {"keywords", "Keyword" + std::to_string(i % 50)}});
        return Json{{"code", 0}, {"msg", "ok"}, {"data", Json{{"items", items}}}}.dump();
    }();
    return answer;
}

QList<TaxClassificationRecord> readCatalog(const std::string &answer)
{
    const Json reply = Json::parse(answer);
    QList<TaxClassificationRecord> records;
    for (const Json &item : reply["data"]["items"])
        if (auto record = parseTaxClassificationRecord(item))
            records.append(std::move(*record));
    return records;
}

InvoiceItemRows lines(int count)
{
    InvoiceItemRows rows;
    for (int i = 0; i < count; ++i) {
        InvoiceItemRow row;
        row.goodsName = QStringLiteral("服务 %1").arg(i);
        row.taxClassificationCode = QStringLiteral("3040201");
        row.quantity = QString::number(1 + i % 7);
        row.invoiceAmount = QStringLiteral("%1.37").arg(100 + i);
        row.taxRateValue = i % 2 ? QStringLiteral("0.13") : QStringLiteral("0.06");
        rows.append(recalculateItemRow(row, ItemField::invoiceAmount));
    }
    return rows;
}

void BM_BareCatalogParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(catalogAnswer()));
}
BENCHMARK(BM_BareCatalogParse)->Unit(benchmark::kMillisecond);

void BM_CatalogRecordsAndSearchTexts(benchmark::State &state)
{
    for (auto _ : state) {
        TaxCatalogListModel model(readCatalog(catalogAnswer()), QString());
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_CatalogRecordsAndSearchTexts)->Unit(benchmark::kMillisecond);

void BM_OneKeystrokeFilter(benchmark::State &state)
{
    TaxCatalogListModel model(readCatalog(catalogAnswer()), QString());
    bool longer = false;
    for (auto _ : state) {
        model.setQuery(longer ? QStringLiteral("keyword4") : QStringLiteral("keyword"));
        longer = !longer;
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_OneKeystrokeFilter)->Unit(benchmark::kMicrosecond);

void BM_SwitchTaxBasis1000Lines(benchmark::State &state)
{
    const InvoiceItemRows rows = lines(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(withItemsIncludeTax(rows, false));
}
BENCHMARK(BM_SwitchTaxBasis1000Lines)->Unit(benchmark::kMillisecond);

void BM_Totals1000Lines(benchmark::State &state)
{
    const InvoiceItemRows rows = lines(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(itemTotals(rows));
}
BENCHMARK(BM_Totals1000Lines)->Unit(benchmark::kMicrosecond);

// One keystroke in the amount of the last line: the form recalculates that line, the model
// repaints that row (the totals are read once, as the footer does).
void BM_TypeOneAmount(benchmark::State &state)
{
    BlueInvoiceFormInputs inputs;
    inputs.repository = std::make_shared<HttpInvoiceRepository>(kestrin::backend::newApiClient(QStringLiteral("http://127.0.0.1:9")));
    BlueInvoiceFormState form(inputs);
    const InvoiceItemRows rows = lines(int(state.range(0)));
    for (int i = 1; i < rows.size(); ++i)
        form.addItemRow();
    for (int i = 0; i < rows.size(); ++i)
        form.updateItemRow(i, rows[i], ItemField::none);
    InvoiceItemTableModel model(&form);
    const int last = int(rows.size()) - 1;
    bool other = false;
    for (auto _ : state) {
        model.setData(model.index(last, itemColumnAmount), other ? QStringLiteral("12.5") : QStringLiteral("12.55"));
        other = !other;
        benchmark::DoNotOptimize(form.totals());
    }
}
BENCHMARK(BM_TypeOneAmount)->Arg(5)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
