// What the spend page decides from the documents alone: the filters and the rows they let
// through, the four role-dependent figures, which documents reopen in their form, and the
// submit-time text of a row.
#pragma once

#include "app/backend/session_store.h"
#include "app/finance/spending/spend_records.h"
#include "app/ui/controls/date_picker.h"

#include <QDate>
#include <QStringList>

#include <optional>

namespace kestrin::finance {

using kestrin::ui::UserRole;

using SpendDateRange = ui::DateRange;

// The applied filters; the typed keyword is the field's own until it is applied.
struct SpendListFilters
{
    std::optional<FinanceSpendScene> scene;
    QString statusGroup;  // "" = 全部状态
    QString keyword;      // as applied (trimmed)
    std::optional<SpendDateRange> submitDateRange;
    bool operator==(const SpendListFilters &) const = default;
};

struct SpendStatusGroup
{
    QString key;
    QString label;
};
// "全部状态" (""), "审批中" (pending), "待付款", "进行中" (active), "已完成", "异常" (exception), "草稿".
const QList<SpendStatusGroup> &spendStatusGroups();

// The status key trimmed and lower-cased; a group key outside the list admits every status.
bool matchesSpendStatusGroup(const QString &statusKey, const QString &groupKey);
bool matchesSpendFilters(const SpendDocument &document, const SpendListFilters &filters);
QList<SpendDocument> filterSpendDocuments(const QList<SpendDocument> &documents, const SpendListFilters &filters);
int countSpendScene(const QList<SpendDocument> &documents, FinanceSpendScene scene);

struct SpendSummaryItem
{
    QString label;
    QString value;
    QString icon;
};
// The four figures over all documents, by the user's role.
QList<SpendSummaryItem> spendSummaryItems(UserRole role, const QList<SpendDocument> &documents);

// Drafts, rejected and payment-failed documents reopen in their form ("继续编辑" / "重新编辑").
bool canReopenSpendDocument(const SpendDocument &document);
QString spendReopenLabel(const SpendDocument &document);

// "2026-05-08 15:20" from an ISO date or date-time (its own fields, a zone's UTC ones); a text that
// does not parse as it is, "-" when blank.
QString formatSubmitTime(const QString &text);
QString trimmedOrDash(const std::optional<QString> &text);

// "借支", "付款", "报销".
QString spendSceneBadge(FinanceSpendScene scene);
// The row's view key: "desktop-spend-row-paymentRequest-2".
QString spendRowKey(const SpendDocument &document);
QString spendSceneValueName(FinanceSpendScene scene);

}  // namespace kestrin::finance
