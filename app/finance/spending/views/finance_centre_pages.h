// The tab contents other features fill in: the cashier workbench, the invoice workbench (with a
// handle the centre refreshes through), the analysis and tax filing workbenches, the payroll page
// and the seller tax-account list. Until a feature is built its builder shows a placeholder.
#pragma once

#include "app/backend/api_url.h"
#include "app/backend/session_store.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kestrin::finance {

// What the centre needs of the invoice workbench: whether it loads, when it last loaded, a
// reload that keeps the content on screen (dropping the cached issuing statistics first), and
// whether it is renewing the session itself after a refusal (it then takes the new one over).
class InvoiceTabHandle
{
public:
    virtual ~InvoiceTabHandle() = default;
    virtual bool isLoading() const = 0;
    virtual std::optional<QDateTime> lastLoadTime() const = 0;
    virtual void reloadWithoutSkeleton() = 0;
    virtual bool refreshingSession() const { return false; }
};

struct InvoiceTab
{
    QWidget *view = nullptr;
    std::shared_ptr<InvoiceTabHandle> handle;  // none: nothing to refresh
};

struct FinanceTabInputs
{
    std::shared_ptr<backend::SessionStore> store;
    backend::SignedInUser user;
    QString scopeKey;
    std::function<void()> openApprovalSection;
    // Pushes the seller tax-account list with the search text (tab 4's callback).
    std::function<void(const QString &search)> openTaxAccountList;
    // Whether data sources without a server are refused (the centre's own setting).
    bool production = backend::isProductionBuild();
};

struct FinanceCentrePages
{
    std::function<QWidget *(const FinanceTabInputs &)> cashier;
    std::function<InvoiceTab(const FinanceTabInputs &)> invoiceWorkbench;
    std::function<QWidget *(const FinanceTabInputs &)> analysis;
    std::function<QWidget *(const FinanceTabInputs &)> taxFiling;
    std::function<QWidget *(const FinanceTabInputs &)> payroll;
    // The seller tax-account list opened with the trimmed search text.
    std::function<QWidget *(const FinanceTabInputs &, const QString &search)> taxAccountList;
};

// The builders as the app has them today.
FinanceCentrePages defaultFinanceCentrePages();

// Invoice tabs refresh when shown unless loading or loaded under this long ago.
inline constexpr int kInvoiceTabFreshSeconds = 120;
bool invoiceTabIsStale(const InvoiceTabHandle &handle, const QDateTime &now);

}  // namespace kestrin::finance
