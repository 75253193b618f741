// The related records of a project or a sales order as rows: the tabs of the detail page's
// collaboration panels with their rows, and the rows of an order's records page.
#pragma once
#include "app/business/shared/record_readers.h"
#include <QList>
#include <QString>

namespace kestrin::business {

enum class SalesOrderCollaborationKind { receivable, approval, receipt, outbound, invoice };

struct CollaborationTab
{
    QString key;
    QString label;
    qint64 count = 0;
    QList<Json> records;
};

struct CollaborationRow
{
    QString title;
    QString detail;
    QString value;
    QString colour;
};

// The first tab whose key is `selected`, else the first tab.
int shownCollaborationTab(const QList<CollaborationTab> &tabs, const QString &selected);
// "暂无" + the label without a trailing "记录" + "记录".
QString collaborationEmptyText(const QString &label);
// Panel rows of both kinds of page, by kind key (acceptance, approval, receivable, receipt,
// invoice, outbound); the project and order panels differ only in the receivable row.
CollaborationRow projectCollaborationRow(const QString &key, const Json &record);
CollaborationRow salesOrderCollaborationRow(const QString &key, const Json &record);

struct OrderRecordsKindTexts
{
    QString key;
    QString label;
    QString path;
    QString description;
    QString emptyText;
    QString colour;  // the records page's count chip
};
const OrderRecordsKindTexts &orderRecordsKindTexts(SalesOrderCollaborationKind kind);
std::optional<SalesOrderCollaborationKind> salesOrderCollaborationKindFromKey(const QString &key);

struct RecordsPageRow
{
    QString title;
    QString subtitle;
    QString status;
    QString colour;
    QList<std::pair<QString, QString>> metrics;
};
RecordsPageRow buildRecordsPageRow(SalesOrderCollaborationKind kind, const Json &record);

}  // namespace kestrin::business

// Rows are moved, not copied, when the held list grows.
Q_DECLARE_TYPEINFO(kestrin::business::RecordsPageRow, Q_RELOCATABLE_TYPE);
