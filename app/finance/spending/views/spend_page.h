// The 支出 tab (view key "desktop-spend-workbench"): the create and payroll entries and 刷新, four
// figures by role over all documents, the kind chips with their counts, the filters (applied on
// "查询" or Enter only; "重置" clears them all) and the table of the documents they let through.
// The page owns only its filters; documents, loading and the actions are the finance centre's.
#pragma once

#include "app/finance/spending/views/spend_list_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kestrin::finance {

class SpendDocumentTable;

struct SpendPageActions
{
    std::function<void()> reload;
    std::function<void(FinanceSpendScene)> create;
    std::function<void()> payroll;
    std::function<void(const SpendDocument &)> view;
    std::function<void(const SpendDocument &)> reopen;
};

class SpendPage : public QWidget
{
    Q_OBJECT
public:
    SpendPage(UserRole role, SpendPageActions actions, QWidget *parent = nullptr);

    void setRole(UserRole role);
    void setDocuments(const QList<SpendDocument> &documents, bool loading, const std::optional<QString> &error);

    const SpendListFilters &filters() const { return m_filters; }
    SpendDocumentTable *table() const { return m_table; }

    // The date picker; a range chosen while the page is still there replaces the filter's.
    QCoro::Task<> pickSpendingSubmitDate();

private:
    QWidget *buildActionBar();
    QWidget *buildSceneTabs();
    QWidget *buildFilterBar();
    void setFilters(const SpendListFilters &filters);
    void applyKeyword();
    void resetFilters();
    void render();

    UserRole m_role;
    SpendPageActions m_actions;
    QList<SpendDocument> m_documents;
    bool m_loading = false;
    std::optional<QString> m_error;
    SpendListFilters m_filters;

    QScrollArea *m_scroll;
    QPushButton *m_refresh;
    QList<QWidget *> m_summaryCards;
    QList<QPushButton *> m_sceneChips;
    QPushButton *m_dateButton;
    QComboBox *m_status;
    QLineEdit *m_keyword;
    SpendDocumentTable *m_table;
};

}  // namespace kestrin::finance
