// The finance centre's tab "报税": the filing workbench page over its state. It shows, by the first
// rule that applies, the open platform page, the loading placeholder, the full-page error, nothing
// (no session), or the workbench: header, notices, banners, progress strip, task list with the
// side panel at 1180 or wider, and the submission bar under the scrolling column. It answers the
// state's dialogs and pushes the tax account page on the finance centre's page stack.
#pragma once

#include "app/finance/tax_filing/filing_workbench_state.h"
#include "app/finance/tax_filing/views/embedded_browser.h"
#include "app/finance/tax_filing/views/filing_task_table.h"

#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::finance::tax_filing {

class EmbeddedPageScreen;

// What the screens are built with besides the session: the platform connection and the browser
// of the platform's pages (the build's engine unless given).
struct TaxFilingScreenSetup
{
    FiscoraConnectionSetup connection;
    EmbeddedBrowserFactory browsers = createPlatformBrowser;
};

class TaxFilingWorkbench : public QWidget, private FilingWorkbenchPrompts
{
    Q_OBJECT
public:
    // Starts the first load at once. The open-tax-accounts callback opens the host's seller
    // account list, searched by the subject's taxpayer number, from the header's 税局登录.
    TaxFilingWorkbench(std::shared_ptr<backend::SessionStore> store, QString scopeKey, std::function<void(const QString &)> openTaxAccounts,
                       bool hosted, TaxFilingScreenSetup setup = {}, QWidget *parent = nullptr);
    ~TaxFilingWorkbench() override;

    FilingWorkbenchState *state() const { return m_state.get(); }
    const QString &scopeKey() const { return m_scopeKey; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Mode { none, embedded, placeholder, reloadError, empty, workbench };

    void scheduleRender();
    void render();
    void showMode(Mode mode);
    // A part of the workbench drawn from what it shows (its look): drawn again only when that changed.
    struct Section
    {
        QPointer<QWidget> holder;
        std::any look;
    };
    void renderWorkbench();
    void buildWorkbenchContent();
    void fillSections();
    TaskTableInputs tableInputs() const;
    template <typename Look, typename Make>
    void refill(Section &section, const Look &look, Make make);

    // FilingWorkbenchPrompts
    void showSnack(const QString &text) override;
    QCoro::Task<std::optional<DeclarationConfirmation>> confirmDeclaration(DeclarationConfirmationTexts texts) override;
    QCoro::Task<std::optional<PaymentConfirmation>> confirmPayment(FilingTask task, Quantity amountDue) override;
    QCoro::Task<std::optional<QDate>> pickFilingPeriod(QDate initial) override;
    QCoro::Task<> openTaxAccountPage(TaxAccountPageInputs inputs) override;
    QCoro::Task<> showDeclarationSnapshot(FilingTask task, DeclarationSnapshot snapshot) override;
    QCoro::Task<bool> showDeclarationOutcome(FilingTask task) override;
    QCoro::Task<std::optional<FilingRecordItem>> showFilingRecords(QCoro::Task<QList<FilingRecord>> records) override;

    std::shared_ptr<backend::SessionStore> m_store;
    QString m_scopeKey;
    std::function<void(const QString &)> m_openTaxAccounts;
    [[maybe_unused]] bool m_hosted;  // always set by the finance centre, its only host
    TaxFilingScreenSetup m_setup;
    std::unique_ptr<FilingWorkbenchState> m_state;

    QVBoxLayout *m_layout;
    Mode m_mode = Mode::none;
    QPointer<QWidget> m_current;
    QPointer<EmbeddedPageScreen> m_embedded;
    QPointer<QScrollArea> m_pageScroll;
    QPointer<QWidget> m_content;
    Section m_header, m_notices, m_jobBanner, m_batch, m_payment, m_strip, m_taskTitle, m_side, m_bar;
    QPointer<FilingTaskTable> m_table;
    int m_tableOffset = 0;
    class QTimer *m_renderTimer = nullptr;
    bool m_wide = false;
};

}  // namespace kestrin::finance::tax_filing
