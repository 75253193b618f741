// "税局登录": the seller's tax-bureau accounts with their login state, searched by Enter, each
// leading into the tax-bureau login panel; the statuses the panel returns are remembered per
// account for the life of the page.
#pragma once

#include "app/finance/red_invoice/login/views/tax_bureau_login_host.h"

#include <QHash>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace kestrin::finance {

struct SellerTaxAccountListOptions
{
    InvoiceRepositoryPtr repository;
    QString initialKeyword;
    // Open the login once by itself after the first load that lists accounts.
    bool autoOpenLogin = false;
    // Close the page when the panel returns a status that needs no action.
    bool closeWhenLoggedIn = false;
    // The panel as the desktop dialog (else a bottom sheet).
    bool dialogMode = true;
    TaxBureauLoginTimings timings;
};

class SellerTaxAccountListPage : public QWidget
{
    Q_OBJECT
public:
    explicit SellerTaxAccountListPage(SellerTaxAccountListOptions options, QWidget *parent = nullptr);

    QCoro::Task<> loadTaxAccountList();
    void openTaxBureauLogin(const SellerTaxAccount &account);

    bool isLoading() const { return m_loading; }
    qint64 total() const { return m_total; }
    const QList<SellerTaxAccount> &accounts() const { return m_accounts; }
    std::optional<TaxBureauLoginStatus> rememberedStatus(const SellerTaxAccount &account) const;

Q_SIGNALS:
    // The page asked to close (it also leaves its page stack).
    void closeRequested();

private:
    void rememberLoginStatus(const SellerTaxAccount &account, const TaxBureauLoginStatus &status);
    void autoOpenTaxBureauLogin(const QList<SellerTaxAccount> &accounts);
    void handleLoginClosed(const SellerTaxAccount &account, std::optional<TaxBureauLoginStatus> status);
    void rebuildContent();
    QWidget *accountCard(const SellerTaxAccount &account, QWidget *parent);

    SellerTaxAccountListOptions m_options;
    QLineEdit *m_search = nullptr;
    QWidget *m_heading = nullptr;
    QVBoxLayout *m_contentSlot = nullptr;
    QWidget *m_content = nullptr;
    bool m_loading = false;
    std::optional<QString> m_error;
    qint64 m_total = 0;
    QList<SellerTaxAccount> m_accounts;
    QHash<QString, TaxBureauLoginStatus> m_remembered;
    bool m_autoOpenDone = false;
    quint64 m_generation = 0;
};

}  // namespace kestrin::finance
