/*
 * Builds the ledger keys for month-wide payroll changes, picks the repository a session gets, and
 * reduces a full item list to what a sheet shows. Each key pairs a fixed prefix with the month, so
 * a save and the later check of its outcome meet on the same ledger entry. The base constructor
 * starts a repository off with a ledger of its own.
 */
#include "app/finance/payroll/payroll_repository.h"

#include "app/backend/change_ledger.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/finance/payroll/http_payroll_repository.h"
#include "app/finance/payroll/offline_payroll_repositories.h"

#include <algorithm>

namespace kestrin::finance {

QString payrollSheetKey(const QString &month)
{
    return kestrin::backend::changeKey(u"payroll-sheet", month);
}

QString payrollTaxKey(const QString &month)
{
    return kestrin::backend::changeKey(u"payroll-tax", month);
}

QString payrollSubmitKey(const QString &month)
{
    return kestrin::backend::changeKey(u"payroll-submit", month);
}

PayrollRepository::PayrollRepository() : m_changes(std::make_shared<kestrin::backend::ChangeLedger>()) {}

PayrollRepository::~PayrollRepository() = default;

PayrollRepositoryPtr createPayrollRepository(const kestrin::backend::SessionStore &store, bool production)
{
    // The order decides: a session client wins even in a production build, and the demonstration
    // data is reached only with no client outside production.
    if (auto client = kestrin::backend::createSessionApiClient(store))
        return std::make_shared<HttpPayrollRepository>(std::move(client));
    if (production)
        return std::make_shared<UnavailablePayrollRepository>();
    return std::make_shared<DemoPayrollRepository>();
}

QList<PayrollItem> sheetItemsOf(const QList<PayrollItem> &items)
{
    QList<PayrollItem> sheetItems;
    for (const PayrollItem &item : items)
        if (item.enabled && item.itemKey != QLatin1String(kGrossRootKey) && item.itemKey != QLatin1String(kDeductionRootKey))
            sheetItems.append(item);
    // With sort orders 20, 10, 10 the two tens come first and keep the order they had in the
    // input.
    std::stable_sort(sheetItems.begin(), sheetItems.end(),
                     [](const PayrollItem &a, const PayrollItem &b) { return a.sortOrder < b.sortOrder; });
    return sheetItems;
}

}  // namespace kestrin::finance
