// The values the payroll feature exchanges with the backend: item definitions, employees, one
// employee's month, a month's sheet with its approval state, the rows of a records batch save and
// an employee's income tax inputs. Tolerant readers (reading never fails) and the writers of what
// the backend receives. Amounts are exact yuan with cents.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kestrin::finance {

using kestrin::backend::Json;
using kestrin::ui::Money;

enum class PayrollItemType { gross, deduction };

// "gross" or "deduction": the middle part of an amount cell's key.
QString payrollItemTypeName(PayrollItemType type);

inline constexpr const char *kGrossRootKey = "gross-root";
inline constexpr const char *kDeductionRootKey = "deduction-root";
inline constexpr const char *kPersonalTaxKey = "personal-tax";

struct PayrollItem
{
    qint64 id = 0;
    QString itemKey;
    QString name;
    PayrollItemType itemType = PayrollItemType::gross;
    qint64 parentId = 0;
    bool builtin = false;
    bool editable = true;
    bool deletable = true;
    bool enabled = true;
    bool specialDeduction = false;
    bool autoComputed = false;
    qint64 sortOrder = 0;

    bool operator==(const PayrollItem &) const = default;
};

struct PayrollEmployee
{
    qint64 employeeId = 0;
    QString employeeName;
    qint64 deptId = 0;
    QString deptName;
    bool enabled = true;

    bool operator==(const PayrollEmployee &) const = default;
};

// Item key to amount, in the order the backend sent them (or the items' order when built here).
class PayrollAmountMap
{
public:
    PayrollAmountMap() = default;
    PayrollAmountMap(std::initializer_list<std::pair<QString, Money>> entries) : m_entries(entries) {}

    // The amount under key; none when the map has no entry.
    std::optional<Money> find(const QString &key) const;
    Money valueOr0(const QString &key) const { return find(key).value_or(Money()); }
    // Replaces the amount of an existing key in place, else appends.
    void set(const QString &key, Money amount);
    const QList<std::pair<QString, Money>> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    Money sum() const;
    Json toJson() const;

    bool operator==(const PayrollAmountMap &) const = default;

private:
    QList<std::pair<QString, Money>> m_entries;
};

struct PayrollRecord
{
    qint64 id = 0;
    qint64 employeeId = 0;
    QString employeeName;
    QString deptName;
    QString payrollMonth;
    PayrollAmountMap grossValues;
    PayrollAmountMap deductionValues;
    Money grossTotal;
    Money deductionTotal;
    Money netSalary;
    Money cashPayment;
    Money bankPayment;
    std::optional<QString> remark;

    bool operator==(const PayrollRecord &) const = default;
};

struct PayrollRecordInput
{
    qint64 employeeId = 0;
    Money cashPayment;
    QString remark;
    PayrollAmountMap grossValues;
    PayrollAmountMap deductionValues;

    bool operator==(const PayrollRecordInput &) const = default;
};

struct PayrollSheetSummary
{
    qint64 id = 0;
    QString payrollMonth;
    qint64 employeeCount = 0;
    Money grossTotal;
    Money deductionTotal;
    Money netTotal;
    QString approvalStatus;
    QString approvalStatusLabel;
    bool canEdit = true;
    std::optional<QString> currentNodeName;
    std::optional<QString> currentAssigneeName;
    std::optional<QString> latestActionTime;

    bool operator==(const PayrollSheetSummary &) const = default;
};

struct PayrollSheet
{
    PayrollSheetSummary summary;
    QList<PayrollRecord> records;
};

struct TaxAdjustment
{
    qint64 employeeId = 0;
    QString employeeName;
    QString deptName;
    QString payrollMonth;
    Money additionalDeduction;
    Money otherDeduction;
    Money initialCumulativeIncome;
    Money initialCumulativeLegalDeduction;
    Money initialCumulativeSpecialDeduction;
    Money initialCumulativeAdditionalDeduction;
    Money initialCumulativeOtherDeduction;
    Money initialCumulativeTaxPaid;

    bool operator==(const TaxAdjustment &) const = default;
};

// A backend amount: a number or decimal text, anything else 0.
Money readPayrollAmount(const Json &value);
PayrollAmountMap readAmountMap(const Json &value);

PayrollItem parsePayrollItem(const Json &value);
Json payrollItemToJson(const PayrollItem &item);
PayrollEmployee parsePayrollEmployee(const Json &value);
PayrollRecord parsePayrollRecord(const Json &value);
Json payrollRecordInputToJson(const PayrollRecordInput &input);
PayrollSheetSummary parsePayrollSheetSummary(const Json &value);
// "审批中", "已审批", "已驳回", "已撤回", else "草稿".
QString payrollSheetStatusLabel(const QString &code);
TaxAdjustment parseTaxAdjustment(const Json &value);
Json taxAdjustmentToJson(const TaxAdjustment &adjustment);

}  // namespace kestrin::finance
