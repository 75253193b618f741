// Receivable-plan drafts of the business forms (contract, project, sales order): the value
// helpers for amounts and dates, the editable rows with their operations and check, and the load
// and sync of the stored plans under the document that owns them.
#pragma once

#include "app/backend/api_client.h"
#include "app/backend/json_wire.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/record_readers.h"
#include "app/ui/format/money.h"
#include "app/ui/format/typed_number.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::business {

using ui::Quantity;

// A money figure of the business forms as the server sent it, exact; 0 when absent or no number.
Quantity readFormAmount(const Json &value);
using backend::decimalJson;
using backend::exactNumberJson;
// The figure rounded half away from zero to cents, once, as exactNumberJson writes it (1.005 -> 1.01).
Json centsJson(const Quantity &value);
// "" for 0, else the shortest text of the value rounded to cents.
QString formatAmountInput(const Quantity &value);
// The typed text by the shared rule of its kind; 0 for an empty text; fallback when refused.
Quantity parseFormNumberOr(const QString &text, const Quantity &fallback, ui::NumberKind kind = ui::NumberKind::amount);
// A typed field of a form row: blank text is 0; a text the kind refuses leaves value as it was and
// names its problem, which the row's check reports and the field shows until a readable text comes.
void takeTypedNumber(const QString &text, ui::NumberKind kind, Quantity &value, ui::TypedNumberProblem &problem);
// "第 n 条<row>：" and the field's message ("第 1 条明细：请输入有效数量"); none when the field reads.
std::optional<QString> typedRowProblem(int rowNumber, const QString &row, ui::NumberKind kind, ui::TypedNumberProblem problem);
// The message of a document amount ("项目", "合同") the amount reader refuses: "项目金额格式不正确",
// "项目金额最多保留两位小数", "项目金额超出范围"; empty for blank text and any figure it reads.
QString documentAmountProblem(const QString &subject, const QString &text);
// What a derived figure shows while a field it is computed from does not read.
inline const QString kNoPlanFigure = QStringLiteral("-");
// formatTwoDecimals of the figure; kNoPlanFigure for none.
QString planFigureText(const std::optional<Quantity> &value);
// The shortest text, not rounded (0 -> 0).
QString planAmountText(const Quantity &value);
// The year padded to four digits, month and day to two (0987-03-05).
QString formatFormDate(const QDate &date);
// An ISO-8601 date or date-time; none for an empty or unparsable text.
std::optional<QDate> parseFormDate(const QString &text);

struct ReceivablePlanDraft
{
    int rowKey = 0;
    std::optional<qint64> id;
    Quantity planAmount;
    ui::TypedNumberProblem planAmountProblem = ui::TypedNumberProblem::none;  // of the typed text
    std::optional<QDate> planDate;
    Quantity receivedAmount;
};

// A copy with the amount and/or date given; clearDate empties the date whatever is given.
ReceivablePlanDraft copyPlanDraft(const ReceivablePlanDraft &row, std::optional<Quantity> planAmount = std::nullopt,
                                  std::optional<QDate> planDate = std::nullopt, bool clearDate = false);

// The document under which plans are loaded and written.
struct ReceivablePlanSource
{
    QString typeName;    // written: "CONTRACT", "PROJECT", "SALES_ORDER"
    QString typeNumber;  // asked for: "1", "3", "2"
    std::optional<qint64> sourceId;
    std::optional<qint64> contractId;  // written (null when none)
    bool contractIdInQuery = false;    // the contract's own plans are asked for by contractId too
    std::optional<qint64> partyId;

    static ReceivablePlanSource contract(std::optional<qint64> contractId, std::optional<qint64> partyId);
    static ReceivablePlanSource project(std::optional<qint64> projectId, std::optional<qint64> contractId,
                                        std::optional<qint64> partyId);
    static ReceivablePlanSource salesOrder(std::optional<qint64> orderId, std::optional<qint64> contractId,
                                           std::optional<qint64> partyId);
};

// The texts of the check, per form.
struct PlanCheckTexts
{
    QString noRows = QStringLiteral("请至少填写一条首版回款计划");
    QString amountPrefix = QStringLiteral("第 ");
    QString amountSuffix = QStringLiteral(" 条回款计划金额必须大于 0");
    QString datePrefix = QStringLiteral("请选择第 ");
    QString dateSuffix = QStringLiteral(" 条回款计划日期");
    QString exceeds = QStringLiteral("首版回款计划总金额不能大于合同金额");
};

// Rows, stored ids and the switch of one form. Immutable rows, replaced on every edit; row keys
// from a counter that only grows.
class ReceivablePlanDrafts
{
public:
    const QList<ReceivablePlanDraft> &rows() const { return m_rows; }
    const QList<qint64> &existingPlanIds() const { return m_existingPlanIds; }
    bool plansEnabled() const { return m_enabled; }
    // The stored plans of an existing document could not be read: the section is off and locked,
    // and a save leaves the stored plans alone.
    bool loadFailed() const { return m_loadFailed; }

    ReceivablePlanDraft newRow()
    {
        ReceivablePlanDraft row;
        row.rowKey = m_nextKey++;
        return row;
    }
    void addPlanRow() { m_rows.append(newRow()); }
    void removePlanRow(int rowKey);
    template <typename Update>
    void updatePlanRow(int rowKey, Update update)
    {
        for (ReceivablePlanDraft &row : m_rows)
            if (row.rowKey == rowKey)
                row = update(row);
    }
    void setPlansEnabled(bool on);
    void resetFirstReceivablePlans();
    // The stored plans as rows (none: one empty row), switch on.
    void takeStoredPlans(const QList<Json> &records);
    void markLoadFailed();
    // Rows copied from another document carry that document's plan ids; once that document is no
    // longer the chosen one they become new rows, so that a save never moves its plans.
    void forgetCopiedPlanIds();

    // Whether every row's typed amount reads; plannedTotal holds figures typed before otherwise.
    bool rowFiguresRead() const;
    Quantity plannedTotal() const;
    // The form amount minus the planned total, 0 when that is negative.
    Quantity unplannedAmount(const Quantity &formAmount) const;
    // The same, negative when the plans exceed the amount (project, order).
    Quantity signedUnplannedAmount(const Quantity &formAmount) const { return formAmount - plannedTotal(); }
    // Exactly: a plan a cent above the amount exceeds it.
    bool plansExceedAmount(const Quantity &formAmount) const;
    // The first failing check's message; none when the plans may be saved.
    std::optional<QString> checkMessage(const Quantity &formAmount, const PlanCheckTexts &texts = {}) const;

private:
    QList<ReceivablePlanDraft> m_rows;
    QList<qint64> m_existingPlanIds;
    bool m_enabled = true;
    bool m_loadFailed = false;
    int m_nextKey = 0;
};

// The stored plans of the source (page 1, 100); failures reach the caller. The request holds the
// client until it ends. A form without client or source id takes resetFirstReceivablePlans
// instead; after a failure it marks the drafts with markLoadFailed.
QCoro::Task<QList<Json>> fetchReceivablePlans(backend::ApiClientPtr client, ReceivablePlanSource source);

struct PlanSyncResult
{
    bool allSynced = true;
    int failureCount = 0;
    int unansweredCount = 0;  // writes whose answer never came: they may have been made

    // What to tell when not all synced: failureText, unless a write's answer was lost, when adding
    // the plan again could make it twice and the reloaded plans must tell instead.
    QString problemText(const QString &failureText) const;
};

// The body of one row.
Json receivablePlanBody(const ReceivablePlanDraft &row, const ReceivablePlanSource &source);
// Deletes the stored plans that are gone, then writes every row (POST new, PUT stored), one
// request at a time; failures and lost answers are counted, never raised.
// Each write is held under its plan's key, a new row under its form's scope.
QCoro::Task<PlanSyncResult> syncReceivablePlanDrafts(backend::ApiClientPtr client, ReceivablePlanDrafts drafts,
                                                     ReceivablePlanSource source, FormChangeScope scope);

}  // namespace kestrin::business
