// The business workbench's to-do reminders: nine paged list reads, the filters and builders of the
// work items, the five categories and the dedupe.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/work_items.h"

#include <QCoroTask>
#include <QList>

#include <array>

namespace kestrin::business {

struct ReminderGroup
{
    QString title;
    int count = 0;
    QList<ReminderHighlight> highlights;
    QList<ReminderItem> items;
    bool placeholder = false;
};

// All rows of a paged list endpoint and the last total read.
struct PagedRows
{
    qint64 total = 0;
    QList<Json> data;
};

inline constexpr int kReminderPageSize = 100;
inline constexpr int kReminderMaxPages = 20;

// Reads pages 0, 1, ... one after another (pageSize "100", at most 20 pages); stops after an empty
// page or once the rows reach the total. Any failing page fails the whole read.
QCoro::Task<PagedRows> fetchAllPages(backend::ApiClientPtr client, QString path, backend::QueryMap query);
// The same, with any failure turned into {0, []}.
QCoro::Task<PagedRows> fetchAllPagesOrEmpty(backend::ApiClientPtr client, QString path, backend::QueryMap query);

// The nine reads in their fixed order (see business_reminders.cpp).
using ReminderSources = std::array<QList<Json>, 9>;

// The categories built from the nine sources: empty, or one group "当前待办统计".
QList<ReminderGroup> aggregateBusinessReminders(const ReminderSources &sources);
// Reads the nine sources in parallel and aggregates them; never fails (a failure gives no group).
QCoro::Task<QList<ReminderGroup>> buildBusinessReminders(backend::ApiClientPtr client);

// The count of the first highlight that covers the tag; 0 without group or highlight.
int reminderHighlightCount(const ReminderGroup *group, ReminderHighlightTag tag);
// The loading placeholder: five highlights with 0, no items.
ReminderGroup placeholderReminderGroup();
// The group's items of one highlight, titled by its label.
ReminderGroup singleCategoryGroup(const ReminderGroup &group, const ReminderHighlight &highlight);

}  // namespace kestrin::business
