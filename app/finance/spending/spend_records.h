// The spend documents the finance centre lists and shows: list rows, one kind's page, the read-only
// detail with its sections and approval trail, and the personal advances a reimbursement can
// offset. Plain values read from backend JSON by tolerant readers; reading never fails.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/app_enums.h"
#include "app/ui/format/money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::finance {

using kestrin::backend::Json;
using kestrin::ui::FinanceSpendScene;
using kestrin::ui::Money;

struct SpendDocument
{
    FinanceSpendScene scene = FinanceSpendScene::expenseReimbursement;
    qint64 id = 0;
    std::optional<qint64> workflowInstanceId;
    QString title;
    QString documentNo;
    QString applicant;
    QString department;
    Money amount;
    QString statusKey;  // as sent, trimmed; empty when absent
    QString statusLabel;
    QString submitTime;
    std::optional<QString> currentNode;
    std::optional<QString> currentAssigneeName;
    std::optional<QString> description;
    std::optional<QString> typeLabel;
    std::optional<QString> note;

    bool operator==(const SpendDocument &) const = default;
};

struct SpendDocumentPage
{
    QList<SpendDocument> items;
    qint64 total = 0;
    qint64 pageNumber = 0;
};

struct SpendDetailField
{
    QString label;
    QString value;
    bool emphasized = false;  // only a document's amount

    bool operator==(const SpendDetailField &) const = default;
};

struct SpendDetailRow
{
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> trailing;  // an amount text

    bool operator==(const SpendDetailRow &) const = default;
};

struct SpendDetailSection
{
    QString title;
    QList<SpendDetailField> fields;
    QList<SpendDetailRow> rows;
    std::optional<QString> emptyText;  // shown when a row section has no rows
};

struct SpendTimelineEntry
{
    QString nodeName;
    QString actionTime;
    QString actor;
    QString result;
    std::optional<QString> comment;

    bool operator==(const SpendTimelineEntry &) const = default;
};

struct SpendDocumentDetail
{
    FinanceSpendScene scene = FinanceSpendScene::expenseReimbursement;
    std::optional<qint64> workflowInstanceId;
    QString title;
    QString documentNo;
    Money amount;
    QString statusLabel;
    QString submitTime;
    std::optional<QString> currentNode;
    std::optional<QString> currentAssigneeName;
    QList<SpendDetailSection> sections;
    QList<SpendTimelineEntry> timeline;
};

// A personal advance whose balance a reimbursement can still offset.
struct OffsettableAdvance
{
    QString advanceNo;
    Money availableAmount;
    QString label;

    bool operator==(const OffsettableAdvance &) const = default;
};

// "费用报销", "付款申请", "个人借支".
QString spendSceneTitle(FinanceSpendScene scene);

// The status as shown: a text holding "已", "待", "审批" or "借支" as it is; known keys (trimmed,
// lower-cased) by their label; anything else as sent; "-" when absent or blank.
QString spendStatusLabel(const Json &value);

// The readers every spend record uses.
QString spendText(const Json &object, std::string_view key, const QString &fallback);
std::optional<QString> spendOptionalText(const Json &object, std::string_view key);
// An integer as it is, another number truncated toward zero, else the text as integer text; 0 otherwise.
qint64 spendInteger(const Json &value);
// The integer reading when above 0, else none.
std::optional<qint64> spendPositiveInteger(const Json &value);
// A number or decimal text, to cents; 0 when absent or unparsable ("1,000" included).
Money spendDecimal(const Json &value);
// The present, non-blank texts trimmed and joined by " · "; none when nothing is left.
std::optional<QString> joinFilledParts(const QList<std::optional<QString>> &texts);

SpendDocument readSpendDocument(FinanceSpendScene scene, const Json &element);
// "data", "total" and "pageNumber" at the reply's top level.
SpendDocumentPage readSpendDocumentPage(FinanceSpendScene scene, const Json &reply);
SpendTimelineEntry readSpendTimelineEntry(const Json &element);
OffsettableAdvance readOffsettableAdvance(const Json &element);
// The advance as a reimbursement draft names it: "PA-1 · 可冲销 500.00".
OffsettableAdvance draftOffsettableAdvance(const QString &advanceNo, Money availableAmount);

// Milliseconds since the epoch of the submit time (ISO date or date-time, local without a zone);
// 0 when it does not parse.
qint64 submitTimeMillis(const QString &submitTime);
// Newest submit time first; documents whose times do not parse last.
void sortNewestFirst(QList<SpendDocument> &documents);

}  // namespace kestrin::finance
