// Invoice delivery: the page asks for its file addresses several times on every state change (the
// mail poll makes one every 3 s). An issued result may carry its PDF inline as a data: address;
// making that address usable must cost next to nothing, as it does for an https one.
#include "app/finance/invoice/delivery/invoice_delivery_records.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

using namespace kestrin::finance;

namespace {

// A data: address of a 10 MiB PDF (about 14 M characters of Base64).
const QString &inlinePdfAddress()
{
    static const QString address = [] {
        QByteArray pdf("%PDF-1.7\n");
        pdf.append(QByteArray(10 * 1024 * 1024 - pdf.size() - 6, 'x'));
        pdf.append("%%EOF\n");
        return QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(pdf.toBase64());
    }();
    return address;
}

void BM_InlinePdfAddress(benchmark::State &state)
{
    const QString &address = inlinePdfAddress();
    for (auto _ : state)
        benchmark::DoNotOptimize(normalizeInvoiceFileUrl(address).size());
    state.counters["characters"] = double(address.size());
}
BENCHMARK(BM_InlinePdfAddress)->Unit(benchmark::kMicrosecond);

void BM_HttpsAddress(benchmark::State &state)
{
    const QString address = QStringLiteral("https://files.example.com/invoices/2026/12/2432000000001.pdf?sign=abc");
    for (auto _ : state)
        benchmark::DoNotOptimize(normalizeInvoiceFileUrl(address).size());
}
BENCHMARK(BM_HttpsAddress)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
