// "发票红冲": the mode cards, the red-letter confirmation ledger (view, review, withdraw, download
// the bureau's forms) and the list of forms ready for a red invoice. Each operation shows its
// reply in a result sheet and reloads the page after a success.
#pragma once

#include "app/finance/red_invoice/red_invoice_page_state.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kestrin::ui {
class BottomSheet;
}

namespace kestrin::finance {

class InvoiceFeedbackHost;
class IssueRedInvoiceSheet;
class RedQuickModeView;
class RedConfirmationListModel;

class RedInvoicePage : public QWidget
{
    Q_OBJECT
public:
    explicit RedInvoicePage(InvoiceRepositoryPtr repository, QWidget *parent = nullptr);
    ~RedInvoicePage() override;

    RedInvoicePageState *state() const { return m_state; }

    QCoro::Task<> runConfirmationAction(RedConfirmationRecord record, QString operation);
    QCoro::Task<> downloadLatestConfirmation();
    // Checks the form, reads a serial number and opens the issue sheet.
    QCoro::Task<> openIssueRedInvoiceSheet(RedConfirmationRecord record);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *modeCards(QWidget *parent);
    QWidget *modeTitle(QWidget *parent);
    QWidget *ledger(QWidget *parent);
    QWidget *issueList(QWidget *parent);
    QWidget *rowCard(const QList<RedConfirmationRecord> &records, bool issueRows, QWidget *parent);
    QWidget *actionButton(const QString &label, const QString &key, const QString &busyKey, std::function<void()> run,
                          QWidget *parent, const QString &busyLabel = QStringLiteral("处理中..."));
    QCoro::Task<> submitIssueRedInvoice(QPointer<ui::BottomSheet> sheet, QPointer<IssueRedInvoiceSheet> content, QString key);

    RedInvoicePageState *m_state;
    InvoiceFeedbackHost *m_feedback;
    // The rows of the ledger or the issue list, kept across rebuilds of the content.
    RedConfirmationListModel *m_confirmationRows;
    QVBoxLayout *m_contentSlot = nullptr;
    QWidget *m_content = nullptr;
    // Follows the state by itself: kept across rebuilds while the quick mode shows.
    QPointer<RedQuickModeView> m_quickView;
    int m_gridColumns = 0;
};

// The trimmed text, "-" when blank.
QString confirmationTextOrDash(const QString &value);

}  // namespace kestrin::finance
