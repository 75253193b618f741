// The three report pages, each over its own state (built from the session at creation, so every
// opening reads afresh): budget execution, financial statements and financial analysis.
#pragma once

#include <QWidget>

#include <memory>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::finance::reports {

class BudgetExecutionState;
class FinancialStatementsState;
class FinancialAnalysisState;

class BudgetExecutionPage : public QWidget
{
    Q_OBJECT
public:
    BudgetExecutionPage(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent = nullptr);
    BudgetExecutionState *state() const { return m_state; }
    // Puts the plain-text summary on the clipboard and says so.
    void copyBudgetSummary();

private:
    BudgetExecutionState *m_state;
};

class FinancialStatementsPage : public QWidget
{
    Q_OBJECT
public:
    FinancialStatementsPage(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent = nullptr);
    FinancialStatementsState *state() const { return m_state; }

private:
    FinancialStatementsState *m_state;
    class QLineEdit *m_keyword;
};

class FinancialAnalysisPage : public QWidget
{
    Q_OBJECT
public:
    FinancialAnalysisPage(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent = nullptr);
    FinancialAnalysisState *state() const { return m_state; }

private:
    FinancialAnalysisState *m_state;
};

}  // namespace kestrin::finance::reports
