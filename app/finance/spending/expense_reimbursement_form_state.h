// The expense reimbursement form: category, base fields, the category's business fields, lines,
// invoices and the advance it may offset; the draft and the advance list it loads side by side;
// its checks, its "detail" and its body.
#pragma once

#include "app/finance/spending/expense_lines.h"
#include "app/finance/spending/reimbursement_categories.h"
#include "app/finance/spending/spend_form_state.h"

#include <QDateTime>
#include <QHash>

namespace kestrin::finance {

struct ExpenseReimbursementFields
{
    std::optional<QString> category;  // the chosen category's name
    QString applicant;
    QString department;
    QString bankName;
    QString accountNo;
    QString relatedProject;
    QString summary;
    // The category's business fields by their key in "detail" (travelRange, hospitalityCount, ...).
    QHash<QString, QString> business;
    QDateTime reimbursementDate;
    QString payeeMethod = QStringLiteral("银行转账");
    QString urgency = QStringLiteral("normal");
    bool advanceOffsetEnabled = false;
    std::optional<QString> advanceRecordNo;
    QList<OffsettableAdvance> offsettableAdvances;
    std::optional<OffsettableAdvance> draftAdvance;  // the advance a loaded draft names
    QList<ExpenseLineDraft> lines;                   // never empty
    QList<InvoiceAttachmentItem> invoices;
};

class ExpenseReimbursementFormState final : public SpendFormState
{
    Q_OBJECT

public:
    explicit ExpenseReimbursementFormState(SpendFormInputs inputs, QObject *parent = nullptr);

    ExpenseReimbursementFields &fields() { return m_fields; }
    const ExpenseReimbursementFields &fields() const { return m_fields; }
    bool optionsLoading() const { return m_optionsLoading; }
    // Why the last read of the offsettable advances failed, until a read succeeds. Nothing is
    // offset on a list that was not read.
    const std::optional<QString> &advancesReadError() const { return m_advancesReadError; }
    // 重新读取: the advances read again; everything typed stays.
    QCoro::Task<> retryOffsettableAdvances();
    QString businessField(const QString &key) const { return m_fields.business.value(key); }

    // Fills applicant and department from the user, then loads the advances and, with a draft id,
    // the draft, side by side.
    void start() override;
    void applyDraft(const Json &document) override;
    // The fetched advances, followed by the draft's advance when its number is not among them.
    void applyOffsettableAdvances(QList<OffsettableAdvance> fetched);

    void chooseReimbursementCategory(const QString &value);
    // "重新选类型": back to no category, with one blank line, no invoices and offsetting off.
    void resetReimbursementCategory();
    void addExpenseLine();
    void removeExpenseLine(int index);
    // A purchase line's amount: the exact product of its quantity and unit price.
    void recomputePurchaseAmount(int index);
    // A file picked in the file dialog: status "pending", uploaded by the next save.
    void addPickedInvoice(const QString &path);
    void removeInvoiceAttachment(int index);

    // "EXP01" .. "EXP08"; "" for a category without a record.
    QString categoryCode() const;
    // The lines' amounts, plus the travel allowance for EXP02; exact. None when the exact decimal
    // cannot hold the sum (views show "-", a submission is refused).
    std::optional<Quantity> reimbursementTotal() const;
    std::optional<OffsettableAdvance> selectedOffsettableAdvance() const;
    // The smaller of the total and the chosen advance's balance; 0 when offsetting is off; none when
    // the total is none.
    std::optional<Quantity> advanceOffsetAmount() const;
    // The summary, else the text standing in for it (EXP04, EXP06, EXP07).
    QString reimbursementSummaryText() const;
    Json buildReimbursementDetail() const;

protected:
    std::optional<QString> checkBeforeSave(bool submit) override;
    SpendSaveRequest saveRequest() override;
    QString saveFailurePrefix() const override { return QStringLiteral("保存费用报销失败: "); }

private:
    QCoro::Task<> loadReimbursementFormOptions();
    void prefillFirstLineItem();
    std::optional<QString> checkCategoryFields() const;
    std::optional<QString> checkAdvanceOffset() const;
    std::optional<QString> checkLineAmounts();
    std::optional<QString> checkExpenseLines();

    ExpenseReimbursementFields m_fields;
    bool m_optionsLoading = true;
    std::optional<QString> m_advancesReadError;
};

}  // namespace kestrin::finance
