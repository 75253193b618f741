// The expense reimbursement page ("费用报销"): a new claim starts on the category picker; the form
// holds the base data, the advance offset, the category's business fields, the expense lines and
// the invoices, with the type, summary and check cards beside them.
#pragma once

#include "app/finance/spending/expense_reimbursement_form_state.h"
#include "app/finance/spending/views/spend_form_view.h"

#include <qcorotask.h>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace kestrin::finance {

class FinanceDateField;
class FinanceSelectField;
class SpendAttachmentList;

class ReimbursementFormView final : public SpendFormView
{
    Q_OBJECT

public:
    ReimbursementFormView(SpendFormInputs inputs, SpendFormViewOptions options = {}, QWidget *parent = nullptr);

private:
    ExpenseReimbursementFormState *claim() const;
    bool needsCategoryChoice() const;
    QWidget *buildPicker();
    QWidget *buildBaseSection();
    void refresh() override;
    // Sections whose editors depend on the category, the line count or the offset switch are
    // rebuilt only when those change; typing updates them in place.
    void rebuildSectionsIfNeeded();
    QWidget *buildBusinessSection(const QString &code);
    QWidget *buildLinesSection(const QString &code);
    QWidget *buildLineCard(const QString &code, int index);
    QWidget *buildOffsetSection();
    void syncEditors();
    QList<QWidget *> sideCards() const;
    QCoro::Task<> pickInvoices();

    FinanceTextField *m_applicant = nullptr;
    FinanceTextField *m_department = nullptr;
    FinanceDateField *m_date = nullptr;
    FinanceSelectField *m_method = nullptr;
    FinanceSelectField *m_urgency = nullptr;
    FinanceTextField *m_bank = nullptr;
    FinanceTextField *m_account = nullptr;
    FinanceTextField *m_project = nullptr;
    class FinanceReadOnlyField *m_categoryName = nullptr;
    QWidget *m_reset = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QWidget *m_offsetSection = nullptr;
    QWidget *m_businessSection = nullptr;
    QWidget *m_linesSection = nullptr;
    QLabel *m_total = nullptr;
    SpendAttachmentList *m_invoices = nullptr;
    QCheckBox *m_offsetSwitch = nullptr;
    QString m_builtShape;
    // Editors of the current sections, synced from the state after each change.
    QList<std::pair<FinanceTextField *, std::function<QString()>>> m_textEditors;
    QList<std::pair<FinanceSelectField *, std::function<QString()>>> m_choiceEditors;
    QList<std::pair<class FinanceReadOnlyField *, std::function<QString()>>> m_valueFields;
};

}  // namespace kestrin::finance
