// The finance section's page: the heading, the strip of five tabs and the finance navigator (a
// nested page stack) whose first page holds the tab contents, each built on its first visit and
// kept. It owns the spend repository of the current space and the loaded spend documents, opens
// the spend forms, the payroll page and the document detail on the navigator, and reloads the
// documents after a form closed with an outcome.
#pragma once

#include "app/backend/api_url.h"
#include "app/finance/spending/spend_repository.h"
#include "app/finance/spending/views/finance_centre_pages.h"

#include <QCoroTask>
#include <QWidget>

#include <array>

class QStackedWidget;

namespace kestrin::ui {
class LeaveGuard;
class PageStack;
}

namespace kestrin::finance {

class FinanceTabStrip;
class SpendPage;

struct FinanceCentreInputs
{
    std::shared_ptr<backend::SessionStore> store;
    backend::SignedInUser user;
    QString scopeKey;
    std::function<void()> openApprovalSection;
    FinanceCentrePages pages = defaultFinanceCentrePages();
    bool production = backend::isProductionBuild();
};

class FinanceCentre : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTabCount = 5;
    static constexpr int kInvoiceTab = 2;
    // "支出", "出纳", "发票", "分析", "报税".
    static const QStringList &tabLabels();

    // View key "desktop-finance-frame". Starts the first load at once.
    explicit FinanceCentre(FinanceCentreInputs inputs, QWidget *parent = nullptr);
    ~FinanceCentre() override;

    int currentTab() const { return m_currentTab; }
    bool isTabBuilt(int index) const;
    // The built content of a tab (view key "desktop-finance-tab-" + index), none before its visit.
    QWidget *tabContent(int index) const;
    ui::PageStack *navigator() const { return m_navigator; }
    SpendPage *spendPage() const { return m_spendPage; }

    // A switch to another tab closes whatever the navigator shows over the tabs, without outcome,
    // once the pages with unsaved edits agreed to go.
    void selectFinanceTab(int index);

    // The same key and role change nothing, and neither does a renewed token of the same account
    // and space (the clients made from the session take it). Another role: a new repository and
    // invoice tab, then a reload. Another space or account: the pages pushed over the tabs go when
    // those holding edits agreed, as on a tab switch; then new cashier, invoice, analysis and tax
    // filing tabs, no documents of the old space, and a reload. While a page the user kept is
    // open, the centre stays on the space that page works on and switches once it has been left;
    // back on the shown space before that, the waiting switch is dropped and nothing changes.
    void setSession(const QString &scopeKey, const backend::SignedInUser &user);
    // A space switch waits for a page the user chose to keep.
    bool spaceSwitchPending() const { return m_pendingSpace.has_value(); }
    // Asked by the space switcher before a switch runs: a running write of a pushed page is waited
    // for, visibly, then pages holding typed edits are asked as on leaving. True when the switch
    // may run (the pushed pages are then closed); false for 继续填写, or when a newer switch
    // replaced this one.
    QCoro::Task<bool> leavePagesBeforeSpaceSwitch();

    // Only the latest load started writes the documents and ends loading.
    QCoro::Task<> reloadFinanceDocuments();
    const QList<SpendDocument> &documents() const { return m_documents; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    SpendRepositoryPtr repository() const { return m_repository; }

    QCoro::Task<> openDocumentThenReload(FinanceSpendScene scene);
    QCoro::Task<> openDocumentEditorThenReload(SpendDocument document);
    QCoro::Task<> openDocumentDetailDialog(SpendDocument document);
    QCoro::Task<> openPayrollPage();
    QCoro::Task<> openTaxAccountListPage(QString search);

Q_SIGNALS:
    void documentsChanged();

private:
    // Asks the pushed pages that hold edits, then switches; a no keeps the tab and the pages.
    QCoro::Task<> leavePagesThenSelectTab(int index);
    // Asks the pushed pages that hold edits, top down; false at the first no.
    QCoro::Task<bool> mayLeavePushedPages();
    QCoro::Task<> leavePagesOfOldSpace();
    // The pending space once no page is pushed and no question is open.
    void applyPendingSpaceIfLeft();
    void waitForWritesThenAskAgain();
    // The topmost pushed page whose write runs, none otherwise.
    ui::LeaveGuard *writingPushedPage() const;
    void applyFinanceTab(int index);
    QCoro::Task<> openSpendFormThenReload(FinanceSpendScene scene, std::optional<qint64> draftId);
    FinanceTabInputs tabInputs();
    QWidget *buildTabContent(int index);
    void buildTab(int index);
    void rebuildTabIfBuilt(int index);
    void showDocuments();
    // The line that says a space switch waits for a page's save.
    void showSwitchWait();
    void refreshInvoiceTabIfStale();
    void showLoadFailure(const QString &kindName, std::exception_ptr error);

    FinanceCentreInputs m_inputs;
    SpendRepositoryPtr m_repository;
    QList<SpendDocument> m_documents;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    quint64 m_loadGeneration = 0;
    int m_currentTab = 0;
    std::array<bool, kTabCount> m_built{};
    std::array<QWidget *, kTabCount> m_slots{};
    std::shared_ptr<InvoiceTabHandle> m_invoiceHandle;
    struct PendingSpace
    {
        QString scopeKey;
        backend::SignedInUser user;
        bool workbenchRenews = false;
    };
    std::optional<PendingSpace> m_pendingSpace;
    bool m_spaceQuestionOpen = false;
    // Switches asked before they run: the newest one's ticket, and how many wait for a write.
    quint64 m_switchTicket = 0;
    int m_switchesWaitingForWrite = 0;

    FinanceTabStrip *m_strip;
    QWidget *m_switchWait;
    ui::PageStack *m_navigator;
    QStackedWidget *m_tabStack;
    SpendPage *m_spendPage = nullptr;
};

}  // namespace kestrin::finance
