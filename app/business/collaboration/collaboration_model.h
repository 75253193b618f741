// The model every collaboration screen shares: the six kinds of collaboration record with their
// texts, colours and endpoints, the four scopes, the source type codes, the to-do filters, the
// client-side scope match and the reference from a record to its source.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/business_values.h"
#include "app/ui/app_enums.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::business {

using BusinessCollaborationKind = ui::BusinessCollaborationKind;
using BusinessCollaborationScope = ui::BusinessCollaborationScope;

// Text keys to text values, in insertion order; putting a key that is there replaces its value in place.
using CollaborationQuery = QList<QPair<QString, QString>>;
void putQueryValue(CollaborationQuery &query, const QString &key, const QString &value);
void putQueryValues(CollaborationQuery &query, const CollaborationQuery &values);
std::optional<QString> queryValue(const CollaborationQuery &query, const QString &key);
backend::QueryMap toRequestQuery(const CollaborationQuery &query);

inline constexpr QRgb kCollaborationSuccess = 0xFF2E7D32;
inline constexpr QRgb kCollaborationFailure = 0xFFD06A6A;
inline constexpr QRgb kCollaborationNeutralGround = 0xFFF2F4F7;
inline constexpr QRgb kCollaborationNeutralText = 0xFF475467;

struct CollaborationKindInfo
{
    QString label;
    QString endpoint;
    int centrePageSize = 3;
    CollaborationQuery fixedQuery;
    QColor accent;
    QString icon;  // a vendored Material icon
};

const CollaborationKindInfo &collaborationKindInfo(BusinessCollaborationKind kind);
QString collaborationKindLabel(BusinessCollaborationKind kind);
QColor collaborationKindColor(BusinessCollaborationKind kind);
// The accent at 12 % opacity.
QColor collaborationKindTint(BusinessCollaborationKind kind);
// invoice, outbound, receipt, acceptance, receivable, approval.
const QList<BusinessCollaborationKind> &collaborationDisplayOrder();
const QList<BusinessCollaborationKind> &collaborationKinds();  // index order

QString collaborationScopeLabel(BusinessCollaborationScope scope);
QString collaborationScopeDescription(BusinessCollaborationScope scope);
const QList<BusinessCollaborationScope> &collaborationScopes();
QString collaborationEmptyTitle(BusinessCollaborationScope scope, BusinessCollaborationKind kind);
QString collaborationEmptyMessage(BusinessCollaborationScope scope, BusinessCollaborationKind kind);

// The trimmed text; none for null, blank or "null".
std::optional<QString> presentTextOrNull(const Json &value);
std::optional<QString> presentTextOrNull(const QString &text);
// The first text that trimmed is neither empty nor "-", trimmed; "-" when none.
QString firstShownText(const QStringList &texts);
std::optional<QString> sourceTypeCodeOf(const Json &value);
std::optional<QString> sourceTypeCode(const Json &value);
QString invoiceTaskStatusLabel(const Json &value);
bool isInvoiceTaskSucceeded(const Json &record);

// The signed-in user as the scope match and the approval filters read it.
struct CollaborationUser
{
    QString id;
    QString name;
};

CollaborationQuery collaborationFilterQuery(BusinessCollaborationKind kind, BusinessCollaborationScope scope,
                                            const QString &userId);
bool matchesCollaborationScope(BusinessCollaborationKind kind, BusinessCollaborationScope scope, const Json &record,
                               const CollaborationUser &user);

struct CollaborationSourceRef
{
    CollaborationQuery query;
    QString title;
};
CollaborationSourceRef collaborationSourceRef(BusinessCollaborationKind kind, const Json &record);

struct CollaborationKindPage
{
    qint64 total = 0;
    QList<Json> items;
};

// The records of a page reply kept by the scope, and the count shown: the kept number for the two
// client-side scopes, the server's total otherwise.
CollaborationKindPage readCollaborationKindPage(BusinessCollaborationKind kind, BusinessCollaborationScope scope,
                                                const Json &reply, const CollaborationUser &user);
// The query of the centre's first page of a kind: page 0, the kind's page size, its fixed keys,
// then the to-do keys of the scope (which win on a clash).
CollaborationQuery centrePageQuery(BusinessCollaborationKind kind, BusinessCollaborationScope scope, const QString &userId);

// A source id the detail pages can take: a decimal integer within 64 bits, else none.
std::optional<qint64> sourceIdNumber(const QString &sourceId);

}  // namespace kestrin::business
