// The spend page: (a) one 1,200 × 800 viewport of the page painted with 60 and with 5,000 documents,
// which must stay flat (only the rows in view are painted); (b) filtering 5,000 documents by a
// keyword, a status group and a date range.
#include "app/finance/spending/views/spend_list_rules.h"
#include "app/finance/spending/views/spend_page.h"
#include "app/ui/theme/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

using namespace kestrin::finance;

namespace {

QList<SpendDocument> spendDocuments(int count)
{
    static const char *const statuses[] = {"approval", "paid", "draft", "rejected", "awaiting-payment"};
    QList<SpendDocument> documents;
    documents.reserve(count);
    for (int i = 0; i < count; ++i) {
        SpendDocument document;
        // Scene, status, applicant and department repeat with periods 3, 5, 50 and 9, so their
        // combinations vary along the list.
        document.scene = FinanceSpendScene(i % 3);
        document.id = i + 1;
        document.title = QStringLiteral("单据 ") + QString::number(i);
        document.documentNo = QStringLiteral("SP-") + QString::number(i);
        document.applicant = QStringLiteral("员工") + QString::number(i % 50);
        document.department = QStringLiteral("部门") + QString::number(i % 9);
        // Cents, so document 0 is 1200.25 and document 5 is 1200.30.
        document.amount = kestrin::ui::Money::fromCents(120025 + i);
        document.statusKey = QString::fromLatin1(statuses[i % 5]);
        document.statusLabel = document.statusKey;
        // Each number is padded to two digits with zeros: i = 13 gives 2026-02-14 10:13:00.
        document.submitTime = QStringLiteral("2026-%1-%2 10:%3:00")
                                  .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                  .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                  .arg(i % 60, 2, 10, QLatin1Char('0'));
        document.description = QStringLiteral("说明 ") + QString::number(i);
        documents.append(document);
    }
    return documents;
}

void BM_PaintSpendViewport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    SpendPage page(kestrin::ui::UserRole::employee, {});
    page.setDocuments(spendDocuments(rows), false, std::nullopt);
    page.resize(1200, 800);
    page.show();
    // The layout has to run before the scroll bar has its real maximum; read earlier, the middle
    // position below would be wrong.
    QApplication::processEvents();
    // Found by object name and used without a check, so a rename in the page must be repeated
    // here.
    auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("desktop-spend-page-scroll-view"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
    QWidget *viewport = scroll->viewport();
    // Allocated once at the viewport's size, outside the timing, in a format that Qt's raster
    // painting handles quickly.
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter ends with the iteration, before the next one opens on the same image; an
        // image takes one active painter at a time.
        QPainter painter(&image);
        viewport->render(&painter);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PaintSpendViewport)->Arg(60)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_FilterSpendDocuments(benchmark::State &state)
{
    const QList<SpendDocument> documents = spendDocuments(5000);
    SpendListFilters filters;
    // This text begins the applicants 员工1 and 员工10 to 员工19, 11 of the 50 generated names.
    filters.keyword = QStringLiteral("员工1");
    // A group name: none of the five generated status keys is spelled this way.
    filters.statusGroup = QStringLiteral("pending");
    // Covers seven of the twelve generated months. Days stop at 28, so no document falls on the
    // range's last day.
    filters.submitDateRange = SpendDateRange{QDate(2026, 3, 1), QDate(2026, 9, 30)};
    for (auto _ : state)
        benchmark::DoNotOptimize(filterSpendDocuments(documents, filters));
}
BENCHMARK(BM_FilterSpendDocuments)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value set
    // by the caller is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any benchmark builds a page, so the painting measured is that of the themed page.
    kestrin::ui::applyTheme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
