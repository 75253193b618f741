// The ledger list of projects and sales orders, as pure values: status filter tables, the page
// query, the cells of a row and the colour of its status chip.
#pragma once
#include "app/backend/api_client.h"
#include "app/business/shared/work_items.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kestrin::business {

struct LedgerStatusOption
{
    int code = 0;
    QString label;
};

struct LedgerFilters
{
    QString keyword;
    std::optional<int> status;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
};

struct LedgerCells
{
    QString number;
    QString name;
    QString customer;
    QString meta;
    QString status;
};

// The status choices of the kind in code order ("全部状态" is the view's own first entry).
const QList<LedgerStatusOption> &ledgerStatusOptions(BusinessDetailKind kind);
QString ledgerPagePath(BusinessDetailKind kind);
// current, size, keyword?, lifecycleStatus|status?, startDate?, endDate? in this order.
backend::QueryMap ledgerPageQuery(BusinessDetailKind kind, int page, const LedgerFilters &filters);
LedgerCells ledgerCells(const WorkItem &item);
QString ledgerStatusChipColour(const QString &label);

// A chosen start after the end moves the end to it; a chosen end before the start moves the start.
void applyLedgerStartDate(LedgerFilters &filters, const QDate &date);
void applyLedgerEndDate(LedgerFilters &filters, const QDate &date);
inline QDate ledgerFirstDate() { return QDate(2000, 1, 1); }
inline QDate ledgerLastDate() { return QDate(2100, 1, 1); }

}  // namespace kestrin::business
