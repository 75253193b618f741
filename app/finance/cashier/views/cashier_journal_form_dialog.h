// The "收支录入" dialog: one manual fund journal (business date-time, account, direction, amount,
// counterparty, remark), checked when "保存记录" is pressed and sent once. A click outside does not
// close it, nor do its buttons or Esc while it saves.
#pragma once

#include "app/finance/cashier/cashier_repository.h"
#include "app/finance/cashier/journal_entry_rules.h"
#include "app/ui/controls/barrier_dialog.h"

#include <QCoroTask>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kestrin::ui {
class NumberField;
}

namespace kestrin::finance {

class CashierDirectionToggle;

// Key "desktop-cashier-entry-dialog". Field keys: "desktop-cashier-entry-date", "-account",
// "-direction" (segments "-in", "-out"), "-amount-field" holding "-amount", "-counterparty",
// "-remark"; messages "desktop-cashier-entry-<field>-error"; the banner "desktop-cashier-entry-banner";
// buttons "desktop-cashier-entry-close", "-cancel", "-save".
class CashierJournalFormDialog : public kestrin::ui::BarrierDialog
{
    Q_OBJECT
public:
    CashierJournalFormDialog(QWidget *window, CashierRepositoryPtr repository, QList<FundAccount> accounts,
                             std::optional<qint64> accountId);

    const JournalEntryInput &input() const { return m_input; }
    bool isSaving() const { return m_saving; }
    // The date picker, then the time picker; a cancelled date changes nothing.
    QCoro::Task<> pickEntryDateTime();
    // Checks, then sends; closes with Accepted after a save, shows the failure otherwise. A save
    // whose answer was lost also closes with Accepted, the notice shown over the window.
    QCoro::Task<> save();

    void reject() override;  // not while saving

private:
    // What the journals read down past the entry's day say of an entry whose answer was lost.
    QCoro::Task<kestrin::backend::CreateFinding> lostJournalFinding(FundJournalDraft entry);
    void readFields();
    void showErrors(const JournalEntryErrors &errors);
    void showState();

    CashierRepositoryPtr m_repository;
    QList<FundAccount> m_accounts;
    JournalEntryInput m_input;
    bool m_saving = false;
    // The entry whose answer was lost and that the newest journals did not show yet: pressing 保存
    // on the same entry checks again instead of sending it.
    std::optional<FundJournalDraft> m_lostEntry;
    std::optional<QString> m_errorText;

    QLabel *m_banner;
    QPushButton *m_date;
    QComboBox *m_account;
    CashierDirectionToggle *m_direction;
    ui::NumberField *m_amount;
    QLineEdit *m_counterparty;
    QPlainTextEdit *m_remark;
    QLabel *m_accountError;
    QLabel *m_amountError;
    QLabel *m_counterpartyError;
    QLabel *m_remarkError;
    QPushButton *m_close;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QStackedWidget *m_saveIcon;
};

// Shows the dialog over the context's window; true when it closed after a save.
QCoro::Task<bool> showCashierJournalFormDialog(QWidget *context, CashierRepositoryPtr repository,
                                               QList<FundAccount> accounts, std::optional<qint64> accountId);

}  // namespace kestrin::finance
