// The state of the payroll page, shared by its two tabs: my payroll (the employee's own history)
// and management (the month's sheet a payroll manager edits). It owns the repository, the selected
// month, the loaded items, records and summary, the editable cells of the sheet and of the tax
// table, the year-to-date caches of the income tax computation, and the busy and dirty flags of the
// actions. Runs without widgets: dialogs are awaited through PayrollPrompts, messages leave through
// the message signal.
#pragma once

#include "app/backend/session_store.h"
#include "app/finance/payroll/payroll_amounts.h"
#include "app/finance/payroll/payroll_month_versions.h"
#include "app/finance/payroll/payroll_prompts.h"
#include "app/finance/payroll/payroll_repository.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <unordered_map>
#include <memory>
#include <optional>

namespace kestrin::finance {

class PayrollPendingRun;

enum class PayrollViewTab { self, management };
enum class DesktopPayrollManagementTab { table, tax };

inline constexpr const char *kManagePayrollPermission = "financial:payroll:manage";
inline constexpr const char *kMyPayrollPermission = "financial:payroll:mine";

// One editable cell: its text and the caret position.
struct PayrollCell
{
    QString text;
    int caret = 0;

    // The text with the caret after its last character.
    void setText(const QString &value)
    {
        text = value;
        caret = int(value.size());
    }
};

struct PayrollCellKeyHash
{
    size_t operator()(const QString &key) const { return qHash(key); }
};

// Cells by key; a cell stays where it is while others come and go (the views hold on to them).
using PayrollCellMap = std::unordered_map<QString, PayrollCell, PayrollCellKeyHash>;

// "7:gross:basic-salary", "7:cash", "7:remark", "7:tax:additional".
QString payrollAmountCellKey(qint64 employeeId, PayrollItemType type, const QString &itemKey);
QString cashCellKey(qint64 employeeId);
QString remarkCellKey(qint64 employeeId);
QString taxCellKey(qint64 employeeId, const QString &kind);
// The employee a cell key belongs to (every key starts with the id and ":").
std::optional<qint64> employeeOfCellKey(const QString &key);

// One employee's income tax computation for one month; every amount rounded to cents.
struct MonthlyTaxLine
{
    qint64 employeeId = 0;
    QString employeeName;
    QString deptName;
    QString payrollMonth;
    Money monthIncome;
    Money monthLegalDeduction;
    Money monthSpecialDeduction;
    Money cumulativeIncome;
    Money cumulativeLegalDeduction;
    Money cumulativeSpecialDeduction;
    Money cumulativeAdditionalDeduction;
    Money cumulativeOtherDeduction;
    Money taxableIncome;
    Money cumulativeTaxPayable;
    Money cumulativeTaxPaid;
    Money monthTax;
};

struct PayrollPageInputs
{
    PayrollRepositoryPtr repository;
    std::shared_ptr<PayrollPrompts> prompts;
    kestrin::backend::SignedInUser user;
    std::optional<PayrollViewTab> initialView;
    bool personalOnly = false;
    bool embedded = false;
    std::function<void()> onOpenApprovals;  // may be empty
    std::function<void()> onClose;          // may be empty: then closeRoute closes the page
    std::function<void()> closeRoute;
};

class PayrollPageState : public QObject
{
    Q_OBJECT
public:
    explicit PayrollPageState(PayrollPageInputs inputs, QObject *parent = nullptr);
    ~PayrollPageState() override;

    // Chooses the view and starts the first load.
    void start();

    // Fields.
    PayrollViewTab viewTab() const { return m_viewTab; }
    DesktopPayrollManagementTab managementTab() const { return m_managementTab; }
    const QString &selectedMonth() const { return m_selectedMonth; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool submitting() const { return m_submitting; }
    bool copyingPreviousMonth() const { return m_copyingPreviousMonth; }
    bool loadingTaxData() const { return m_loadingTaxData; }
    bool savingTax() const { return m_savingTax; }
    bool applyingItemConfig() const { return m_applyingItemConfig; }
    bool addingEmployees() const { return m_addingEmployees; }
    bool configuringItems() const { return m_configuringItems; }
    bool exporting() const { return m_exporting; }
    bool sheetDirty() const { return m_sheetDirty; }
    bool taxDirty() const { return m_taxDirty; }
    bool leavePromptOpen() const { return m_leavePromptOpen; }
    // A save, its check or a submission runs: the month stays where it is and the cells take no typing.
    bool monthLocked() const { return m_saving || m_savingTax || m_submitting || m_recheckingSave; }
    bool recheckingSave() const { return m_recheckingSave; }
    // The selected month's stored tax data has been read and the tax cells hold it (or the user's
    // edits of it).
    bool taxDataReady() const
    {
        return !m_loadingTaxData && m_taxCellsMonth == m_selectedMonth && m_taxAdjustmentsByMonth.contains(m_selectedMonth);
    }
    const QString &keyword() const { return m_keyword; }
    // The personal tax of the sheet can be computed: the sheet has no personal-tax item, or the
    // year to date of the selected month has been read and no read of it runs.
    bool personalTaxComputable() const;
    bool sheetHasPersonalTax() const;
    const std::optional<QString> &loadError() const { return m_loadError; }
    // Why the last read of the year to date failed, until a read succeeds.
    const std::optional<QString> &yearToDateError() const { return m_yearToDateError; }
    const std::optional<PayrollSheetSummary> &sheetSummary() const { return m_sheetSummary; }
    const QList<PayrollRecord> &records() const { return m_records; }
    const QList<PayrollRecord> &myHistory() const { return m_myHistory; }
    const QList<PayrollItem> &items() const { return m_items; }
    const QMap<QString, QList<PayrollRecord>> &recordsByMonth() const { return m_recordsByMonth; }
    const QMap<QString, QList<TaxAdjustment>> &taxAdjustmentsByMonth() const { return m_taxAdjustmentsByMonth; }
    const PayrollCellMap &sheetCells() const { return m_sheetCells; }
    const PayrollCellMap &taxCells() const { return m_taxCells; }
    const PayrollPageInputs &inputs() const { return m_inputs; }

    bool canManagePayroll() const;
    bool isPayrollManagementTab() const { return m_viewTab == PayrollViewTab::management; }
    QStringList yearToDateMonths() const;
    QList<PayrollItem> deductionItems() const;
    // Whether the sheet may be written: no summary, or one with canEdit.
    bool sheetEditable() const { return !m_sheetSummary || m_sheetSummary->canEdit; }

    // Cells: the holder under the key, made empty when missing (the views bind to these).
    PayrollCell &sheetCellFor(const QString &key) { return m_sheetCells[key]; }
    PayrollCell &taxCellFor(qint64 employeeId, const QString &kind) { return m_taxCells[taxCellKey(employeeId, kind)]; }
    // The text of a cell; empty when it does not exist.
    QString sheetCellText(const QString &key) const;
    QString taxCellText(const QString &key) const;
    // A user's edit: the text with the caret at its end, then the edit handlers.
    void editSheetCell(const QString &key, const QString &text);
    void editTaxCell(qint64 employeeId, const QString &kind, const QString &text);
    void setKeyword(const QString &keyword);

    // The row's amounts of one type as the cells hold them, rounded to cents; none when a text does
    // not read or, for deductions, an amount is below 0.
    std::optional<PayrollAmountMap> readEditedAmounts(const PayrollRecord &record, PayrollItemType type) const;

    // Loading. True when this load's sheet is the one shown; false when it failed or a later load
    // took its place.
    QCoro::Task<bool> loadPayrollSheet(bool showLoading = true, bool recompute = true);

    // Income tax withholding.
    TaxAdjustment taxAdjustmentFor(qint64 employeeId, const QString &month) const;
    QList<MonthlyTaxLine> computeEmployeeTaxLines(qint64 employeeId) const;
    QList<MonthlyTaxLine> computeTaxLinesForMonth() const;
    // Every month from January to the selected one is cached, and none before it has been saved
    // from this page since the cache was read.
    bool isYearToDateCached() const;
    // Of every employee, or of one when only that employee's figures changed.
    bool applyComputedPersonalTax(std::optional<qint64> onlyEmployee = std::nullopt);
    QCoro::Task<> runPayrollRecomputeOnce(bool showLoading = false, bool force = false);
    // Reads the year to date again after a failed read; typed sheet and tax cells stay.
    QCoro::Task<> retryYearToDateRead();

    // Saving and submission.
    // The first cell in grid order (rows, then columns left to right) whose text its rule refuses,
    // and the message naming it: "张三 基本工资：金额请用“.”表示小数". Gross cells take any sign;
    // deductions, 现金发放 and the tax cells 0 and above.
    struct RefusedCell
    {
        QString cellKey;
        QString message;
    };
    std::optional<RefusedCell> firstRefusedSheetCell() const;
    std::optional<RefusedCell> firstRefusedTaxCell() const;
    std::optional<PayrollRecordInput> buildRecordInput(const PayrollRecord &record) const;
    // The month's adjustments with the typed cells; none when a cell does not read or the month's
    // stored tax data is not known (see taxDataReady).
    std::optional<QList<TaxAdjustment>> buildTaxAdjustmentInputs() const;
    QCoro::Task<bool> savePayrollChanges();
    QCoro::Task<bool> savePayrollSheet(bool showMessage = true);
    QCoro::Task<bool> savePayrollSheetAndTax();
    QCoro::Task<> submitPayrollSheet();
    // The month of the last save whose answer was lost and whose check could not read the stored
    // figures, while that save is still held as unknown; empty otherwise. Its typed cells stay.
    QString uncheckedSaveMonth() const;
    // 重新核对: reads that save's stored figures again and compares them with what was sent; every
    // typed cell stays. True when the outcome is now known.
    QCoro::Task<bool> recheckLostSave();

    // What holds the month's submission in the space's change ledger: "处理中", "结果未知，正在核对"
    // or empty. While it holds, nothing submits the month again; a read of the sheet settles it.
    QString submissionHeldText() const;

    // Export: the file's text (header and rows) or none when a cell does not read.
    std::optional<QByteArray> payrollCsvBytes() const;
    QCoro::Task<> exportPayrollCsv();

    // Row actions.
    QCoro::Task<> addPayrollEmployees();
    QCoro::Task<> removePayrollEmployee(PayrollRecord row);
    QCoro::Task<> copyPreviousMonthPayroll();

    // Guard and navigation.
    QCoro::Task<bool> confirmLeave();
    QCoro::Task<> shiftPayrollMonth(int step);
    QCoro::Task<> reloadPayrollSheet();
    QCoro::Task<> switchPayrollView(PayrollViewTab view);
    void switchManagementTab(DesktopPayrollManagementTab tab);
    QCoro::Task<> closePayrollPage();
    QCoro::Task<> openPayrollApprovals();
    QCoro::Task<> pickPayrollMonth();

    // Tax data and item configuration.
    QCoro::Task<> copyPreviousMonthDeductions();
    QCoro::Task<> writeInitialCumulativeValues();
    QCoro::Task<> configurePayrollItems();
    QCoro::Task<> showTaxRateTable();

Q_SIGNALS:
    // Any field changed: the page rebuilds.
    void changed();
    // A message for the page's floating notice.
    void message(const QString &text, bool isError);
    // A save was refused for this cell (firstRefusedSheetCell, firstRefusedTaxCell): the page takes
    // the person to it.
    void cellRefused(const QString &cellKey);

private:
    struct MonthIndex;

    void showPayrollMessage(const QString &text, bool isError = false);
    // Why an action confirmed on month's sheet cannot be carried out now, naming what stopped it
    // ("工资表正在保存，<notDone>，…"); empty when it may go on. needsTaxData: it also needs the
    // month's tax data read.
    QString askedActionRefusal(const QString &month, const QString &notDone, bool needsTaxData = false) const;
    // Moves to another month; the tax cells of the old one go with it.
    void setSelectedMonth(const QString &month);
    // After "放弃修改": the sheet shows the rows as loaded again (added, copied or removed rows too), and the month's tax texts and
    // cached adjustments (which may hold edits) are dropped until the next read.
    void discardEdits();
    // Every row's input, or none after telling the user which check failed.
    std::optional<QList<PayrollRecordInput>> buildRecordInputs();
    // After a batch save whose answer was lost: the month's stored figures are read; they show what
    // was sent (true) or not, and the read settles the entry. Says which.
    QCoro::Task<bool> checkLostSheetSave(QString month, QList<PayrollRecordInput> sent, bool reloadWhenWritten = true);
    // Whether the sheet's cells still read as the rows sent for month.
    bool cellsReadAsSent(const QString &month, const QList<PayrollRecordInput> &sent) const;
    QCoro::Task<bool> checkLostTaxSave(QString month, QList<TaxAdjustment> sent);
    // Awaits a save of month's figures; however it ends, the month counts as written.
    QCoro::Task<> savedMonth(QCoro::Task<> save, QString month);
    // Posts the rows for month, then reloads the sheet when it still shows that month.
    QCoro::Task<bool> sendPayrollSheet(QString month, QList<PayrollRecordInput> inputs, bool showMessage);
    // The guard, then the frame being drawn: whether the page may close.
    QCoro::Task<bool> mayLeavePage();
    void setRecords(QList<PayrollRecord> records);
    // Puts the computed personal tax into the cells; a changed cell is an unsaved change of the sheet.
    void recomputePersonalTaxOfSheet();
    void setCaches(QMap<QString, QList<PayrollRecord>> records, QMap<QString, QList<TaxAdjustment>> adjustments);
    void setMonthAdjustments(const QString &month, QList<TaxAdjustment> adjustments);
    void fillPayrollSheetCells(const QList<PayrollRecord> &records, const QList<PayrollItem> &items);
    void fillTaxAdjustmentCells(const QList<TaxAdjustment> &adjustments, const QString &month);
    // Rows with their cells replaced, the texts of rows that stay on the sheet kept.
    void replaceRowsKeepingEdits(QList<PayrollRecord> rows);
    // The tax cells for the selected month from the cache, zero where none (after a cached move).
    void refillTaxCellsFromCache();
    QCoro::Task<> loadYearToDateTaxData(bool showLoading);
    // Reads a missing or stale year to date (or waits for the read that runs); whether the
    // personal tax can then be computed. Says why when it cannot.
    QCoro::Task<bool> readYearToDateFirst(const QString &refusal);
    // The month's stored adjustments with a zero one for every row that has none.
    QList<TaxAdjustment> adjustmentsCoveringRows() const;
    QCoro::Task<> recomputeAfterLoad();
    void onSheetCellChanged(std::optional<qint64> employeeId);
    void onTaxCellChanged(qint64 employeeId);
    void setFlag(bool &flag, bool value);
    std::optional<MonthlyTaxLine> computeLineForMonth(qint64 employeeId, const QString &month, bool readCells) const;

    PayrollPageInputs m_inputs;
    PayrollViewTab m_viewTab = PayrollViewTab::self;
    DesktopPayrollManagementTab m_managementTab = DesktopPayrollManagementTab::table;
    QString m_selectedMonth;
    PayrollCellMap m_sheetCells;
    PayrollCellMap m_taxCells;
    QString m_taxCellsMonth;  // the month the tax cells were filled for
    bool m_loading = true;
    bool m_saving = false;
    bool m_submitting = false;
    bool m_copyingPreviousMonth = false;
    bool m_loadingTaxData = false;
    bool m_savingTax = false;
    bool m_applyingItemConfig = false;
    bool m_addingEmployees = false;
    bool m_configuringItems = false;
    bool m_exporting = false;
    bool m_sheetDirty = false;
    bool m_taxDirty = false;
    bool m_leavePromptOpen = false;
    bool m_recheckingSave = false;
    // The save whose check could not read: what was sent, to compare at the next check.
    struct UncheckedSave
    {
        QString month;
        QList<PayrollRecordInput> rows;
        std::optional<QList<TaxAdjustment>> adjustments;  // a tax save
    };
    std::optional<UncheckedSave> m_uncheckedSave;
    QString m_keyword;
    std::optional<QString> m_loadError;
    std::optional<QString> m_yearToDateError;
    PayrollMonthVersions m_monthVersions;
    std::optional<PayrollSheetSummary> m_sheetSummary;
    QList<PayrollRecord> m_records;
    QList<PayrollRecord> m_loadedRecords;  // the rows as the last sheet load read them
    QHash<qint64, int> m_recordIndex;  // employee to the first row of m_records
    QList<PayrollRecord> m_myHistory;
    QList<PayrollItem> m_items;
    QMap<QString, QList<PayrollRecord>> m_recordsByMonth;
    QMap<QString, QList<TaxAdjustment>> m_taxAdjustmentsByMonth;
    // Employee to the first entry of each cached month's list.
    QHash<QString, QHash<qint64, int>> m_recordsByMonthIndex;
    QHash<QString, QHash<qint64, int>> m_adjustmentsByMonthIndex;
    quint64 m_loadGeneration = 0;
    // The year-to-date fetch in flight, which a second run waits for.
    QPointer<PayrollPendingRun> m_pendingRecompute;
};

}  // namespace kestrin::finance
