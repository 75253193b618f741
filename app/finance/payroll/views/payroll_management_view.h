// "工资管理": the 工资表 and 个税计算器 tabs, each a toolbar over its table (or an empty state).
// Built once and updated in place from the state, so that typing in a cell keeps its editor.
#pragma once

#include "app/finance/payroll/views/payroll_view_rules.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kestrin::ui {
class SearchBox;
}

namespace kestrin::finance {

class PayrollBusyButton;
class PayrollGridTable;
class PayrollSheetModel;
class PayrollTaxModel;

class PayrollManagementView : public QWidget
{
    Q_OBJECT
public:
    PayrollManagementView(PayrollPageState &state, std::function<void(const PayrollRecord &)> openDetail,
                          QWidget *parent = nullptr);
    void showState();

    PayrollGridTable *sheetTable() const { return m_sheetTable; }
    PayrollGridTable *taxTable() const { return m_taxTable; }
    PayrollSheetModel *sheetModel() const { return m_sheetModel; }
    PayrollTaxModel *taxModel() const { return m_taxModel; }

private:
    QWidget *buildTabs();
    // A red bar over both tabs: what failed and the one control that retries it.
    QWidget *buildFailureBar(const QString &name, const QString &buttonText, QLabel *&text, QPushButton *&button);
    QWidget *buildSheetPage();
    QWidget *buildTaxPage();
    void showTabs();
    void showTaxReadFailure();
    void showUncheckedSave();
    void showSheet();
    void showTax();
    void replaceMonthSelector(QWidget *&slot, const QString &label, QWidget *toolbar);

    PayrollPageState &m_state;
    std::function<void(const PayrollRecord &)> m_openDetail;
    QPushButton *m_tableTab = nullptr;
    QPushButton *m_taxTab = nullptr;
    QWidget *m_sheetPage = nullptr;
    QWidget *m_taxPage = nullptr;
    // The failed read of the year to date and the one control that reads it again.
    QWidget *m_taxReadFailure = nullptr;
    QLabel *m_taxReadFailureText = nullptr;
    QPushButton *m_taxReadRetry = nullptr;
    // A save whose outcome is unknown and whose check failed, and its 重新核对.
    QWidget *m_uncheckedSave = nullptr;
    QLabel *m_uncheckedSaveText = nullptr;
    QPushButton *m_recheckSave = nullptr;

    // 工资表
    QWidget *m_sheetToolbar = nullptr;
    QWidget *m_sheetMonth = nullptr;
    QString m_sheetMonthShown;
    kestrin::ui::SearchBox *m_search = nullptr;
    PayrollBusyButton *m_copy = nullptr;
    QPushButton *m_add = nullptr;
    PayrollBusyButton *m_configure = nullptr;
    QLabel *m_statusChip = nullptr;
    QLabel *m_sheetUnsaved = nullptr;
    QLabel *m_submissionHeld = nullptr;
    QPushButton *m_approvals = nullptr;
    QToolButton *m_refresh = nullptr;
    PayrollBusyButton *m_export = nullptr;
    PayrollBusyButton *m_save = nullptr;
    PayrollBusyButton *m_submit = nullptr;
    PayrollSheetModel *m_sheetModel = nullptr;
    PayrollGridTable *m_sheetTable = nullptr;
    QWidget *m_sheetEmpty = nullptr;
    QString m_sheetEmptyShown;
    QWidget *m_statusLine = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_statusLatest = nullptr;

    // 个税计算器
    QWidget *m_taxToolbar = nullptr;
    QWidget *m_taxMonth = nullptr;
    QString m_taxMonthShown;
    PayrollBusyButton *m_taxReload = nullptr;
    QPushButton *m_taxCopy = nullptr;
    QPushButton *m_taxInitial = nullptr;
    QLabel *m_taxUnsaved = nullptr;
    PayrollBusyButton *m_taxSave = nullptr;
    QWidget *m_taxSkeleton = nullptr;
    PayrollTaxModel *m_taxModel = nullptr;
    PayrollGridTable *m_taxTable = nullptr;
    QWidget *m_taxEmpty = nullptr;
};

}  // namespace kestrin::finance
