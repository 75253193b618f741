// Cards of project ledger entries and sales orders (work items) and the business reminders with
// their tests, groups and dedupe. Pure functions of the raw record.
#pragma once

#include "app/business/shared/business_values.h"
#include "app/ui/app_enums.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::business {

using ui::BusinessDetailKind;
using ReminderHighlightTag = ui::feature_local::ReminderHighlightTag;

struct WorkItem
{
    BusinessDetailKind kind = BusinessDetailKind::project;
    std::optional<qint64> id;
    QString kindLabel;
    QString title;
    QString partyLine;
    QString amountLine;
    QString statusLine;
    QString hintLine;
    QString statusTag;
    QString detailText;
};

struct ReminderItem
{
    QString title;
    QString summary;
    QString detailText;
    ReminderHighlightTag tag = ReminderHighlightTag::pendingApproval;
    std::optional<BusinessDetailKind> kind;
    std::optional<qint64> sourceId;
    std::optional<QString> dedupeKey;

    bool actionable() const { return kind.has_value() && sourceId.has_value(); }
};

struct ReminderHighlight
{
    ReminderHighlightTag tag = ReminderHighlightTag::pendingApproval;
    QString label;
    int count = 0;
    QList<ReminderHighlightTag> coveredTags;  // empty: the highlight's own tag only

    bool covers(ReminderHighlightTag other) const
    {
        return coveredTags.isEmpty() ? other == tag : coveredTags.contains(other);
    }
};

WorkItem projectWorkItemFromJson(const Json &record);
WorkItem salesOrderWorkItemFromJson(const Json &record);

// Source of a reminder record.
std::optional<BusinessDetailKind> reminderDetailKind(const Json &record);
QString sourceTypeLabel(const Json &record, std::optional<BusinessDetailKind> kind);
QString reminderTypeLabel(std::optional<BusinessDetailKind> kind, const QString &label);
std::optional<qint64> reminderSourceId(const Json &record);
QString composeReminderTitle(const QString &fallbackTitle, const QString &name, const QString &number,
                             const QString &typeLabel);

ReminderItem approvalReminderItem(const Json &record);
ReminderItem salesOrderInProgressReminderItem(const Json &record);
ReminderItem projectInProgressReminderItem(const Json &record);
ReminderItem salesOrderAcceptanceReminderItem(const Json &record);
ReminderItem projectAcceptanceReminderItem(const Json &record);
ReminderItem invoiceReminderItem(const Json &record);
ReminderItem overdueReceivableReminderItem(const Json &record);

bool isApprovalInProgress(const Json &record);
bool isSalesOrderInProgress(const Json &record);
bool isProjectInProgress(const Json &record);
bool isSalesOrderPendingAcceptance(const Json &record);
bool isMilestonePendingAcceptance(const Json &record);
bool isInvoiceApplyOpen(const Json &record);
// "today" is the local calendar day of ui::currentDateTime().
bool isReceivableOverdue(const Json &record);

// 待审批, 进行中, 待验收, 待开票, 逾期回款 (the last covering both overdue tags).
QList<ReminderHighlight> reminderHighlightGroups(int approvalCount, int inProgressCount, int acceptanceCount,
                                                 int invoiceCount, int overdueCount);
QString reminderDedupeKey(const ReminderItem &item);
QList<ReminderItem> dedupeReminderItems(const QList<ReminderItem> &items);

}  // namespace kestrin::business
