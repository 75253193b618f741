// What the payroll page shows, worked out from its state without widgets: the body it picks, the
// month moves it offers, the trend points and history rows, the sheet's visible rows and empty
// texts, composition lines, the detail dialog's inputs, the toolbars' enabling and the cash clamp.
#pragma once

#include "app/finance/payroll/payroll_page_state.h"

#include <QColor>
#include <QDate>

#include <optional>

namespace kestrin::finance {

enum class PayrollBodyKind { error, content, skeleton };

// The error panel only once loading ended; content while reloading over loaded items; the
// skeleton on the first load.
PayrollBodyKind payrollBodyKind(bool loading, bool hasError, bool hasItems);

// The month bar moves forward only while the selected month lies before today's month.
bool payrollNextMonthAvailable(const QString &selectedMonth, QDate today);

struct PayrollTrendPoint
{
    QString payrollMonth;
    Money grossTotal;
    Money deductionTotal;
    Money netSalary;

    bool operator==(const PayrollTrendPoint &) const = default;
};

std::optional<PayrollRecord> currentMonthRecord(const QList<PayrollRecord> &history, const QString &month);
// The 12 greatest months, oldest first.
QList<PayrollTrendPoint> payrollTrendPoints(const QList<PayrollRecord> &history);
// The 12 greatest months, newest first.
QList<PayrollRecord> payrollHistoryRows(const QList<PayrollRecord> &history);

// Rows whose trimmed lower-case name or department holds the trimmed lower-case keyword, by
// department then name (code units); records itself keeps its order.
QList<PayrollRecord> visiblePayrollRows(const QList<PayrollRecord> &records, const QString &keyword);
// What a search compares: the text trimmed and in lower case.
QString foldedSearchText(const QString &text);

struct PayrollEmptyTexts
{
    QString title;
    QString text;
    bool offerAddEmployees = false;
};

PayrollEmptyTexts sheetEmptyTexts(bool recordsEmpty, bool sheetEditable);

struct PayrollCompositionLine
{
    QString label;
    Money amount;

    bool operator==(const PayrollCompositionLine &) const = default;
};

// The type's items in list order (absent amounts 0), then the map's other keys ascending, named by
// an item of either type (the last with the key), else the key itself.
QList<PayrollCompositionLine> compositionLines(const QList<PayrollItem> &items, PayrollItemType type,
                                               const PayrollAmountMap &values);
// Each entry in the map's order, named by the last item with its key, else the key.
QList<PayrollCompositionLine> detailLines(const QList<PayrollItem> &items, const PayrollAmountMap &values);

struct PayrollDetailInputs
{
    PayrollRecord record;
    QList<PayrollItem> items;
    PayrollAmountMap grossValues;
    PayrollAmountMap deductionValues;
    Money cash;
};

// Management: what the row's cells hold now (stored values where a type does not read, the
// stored cash where the cash cell does not parse); my payroll: the stored values.
PayrollDetailInputs payrollDetailInputs(const PayrollPageState &state, const PayrollRecord &record);

// Sum of amounts; none when it leaves the range.
std::optional<Money> sumAmounts(const QList<Money> &amounts);

// The sheet toolbar's controls: enabled or shown.
struct PayrollSheetToolbarInputs
{
    bool editable = true;
    bool hasRows = false;
    bool copying = false;
    bool configuring = false;
    bool adding = false;
    bool exporting = false;
    bool saving = false;
    bool submitting = false;
    bool unsaved = false;
    bool approvalsAvailable = false;
    bool submissionHeld = false;  // the month's submission is in flight or its outcome unknown
};

struct PayrollSheetToolbarControls
{
    bool copyEnabled = false;
    bool addEnabled = false;
    bool configureEnabled = false;
    bool exportEnabled = false;
    bool saveEnabled = false;
    bool submitEnabled = false;
    bool unsavedShown = false;
    bool approvalsShown = false;

    bool operator==(const PayrollSheetToolbarControls &) const = default;
};

PayrollSheetToolbarControls sheetToolbarControls(const PayrollSheetToolbarInputs &inputs);
PayrollSheetToolbarInputs sheetToolbarInputs(const PayrollPageState &state);

struct PayrollTaxToolbarControls
{
    bool reloadEnabled = false;
    bool copyEnabled = false;
    bool initialValuesEnabled = false;
    bool saveEnabled = false;
    bool unsavedShown = false;

    bool operator==(const PayrollTaxToolbarControls &) const = default;
};

// taxReady: the month's stored tax data has been read; without it nothing may change or save it.
// writing: a save or submission runs, whose reload would overwrite what the actions change.
PayrollTaxToolbarControls taxToolbarControls(bool editable, bool hasRows, bool taxReady, bool loadingTax, bool writing,
                                             bool unsaved);

struct PayrollChipColours
{
    QColor text;
    QColor background;
};

// By the upper-cased code: approved green, approving blue, rejected red, anything else slate.
PayrollChipColours payrollStatusColours(const QString &code);
// "当前处理人：", else "当前节点：", else "工资表状态：" with the label.
QString payrollStatusLineText(const PayrollSheetSummary &summary);
// "最近处理：" + the time as it came; empty when blank.
QString payrollLatestActionText(const PayrollSheetSummary &summary);

// gross × 112 + 116 + deductions × 112 + 116 + 224 + 116 + 190 + 112.
int payrollTableContentWidth(int grossItems, int deductionItems);

// The cell holder's text becomes the amount (no decimals when whole) with the caret at its end.
void setCellText(PayrollCell &cell, Money amount);

// Keeps a row's cash between 0 and its net pay (from its cells only); true when the text changed.
bool clampCashPayment(PayrollPageState &state, const PayrollRecord &row);

// A typed amount below 0 becomes "0"; true when it did.
bool zeroNegativeCell(PayrollCell &cell);

}  // namespace kestrin::finance
