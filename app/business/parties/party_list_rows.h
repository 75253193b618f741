// What the party and contract lists show of a record: the row texts, the status chip colour and
// the query of one page.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/record_readers.h"
#include "app/ui/app_enums.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kestrin::business {

using ui::BusinessEntryListKind;

struct PartyContractRow
{
    std::optional<qint64> id;
    QString kindLabel;
    QString name;
    QString statusLabel;
    QString code;
    QString detailText;
    QString metaText;
};

// 3 "客户+供应商", 2 "供应商", anything else "客户".
QString partyRoleLabel(const Json &record);
// A label of the value, else by code: 2 "暂停合作", 3 "终止合作", anything else "合作中".
QString partyStatusLabel(const Json &value);
// A label of the value, else the customer type of its code, else "未设置类型".
QString customerTypeLabel(const Json &value);
// The customer type table: 1 "企业单位" … 8 "农村组织"; none for other codes.
std::optional<QString> customerTypeName(qint64 code);
PartyContractRow partyRowFromJson(const Json &record);
PartyContractRow contractRowFromJson(const Json &record);
QColor partyContractStatusColor(const QString &statusLabel);

struct PartyContractFilters
{
    QString keyword;
    std::optional<int> status;
    int role = 0;
};
// current, size, keyword (trimmed, when not blank), status (when set), partyRole (parties only).
backend::QueryMap partyContractListQuery(BusinessEntryListKind kind, int page, int pageSize, const PartyContractFilters &filters);

// Filter choices: (code, label), the first the "all" entry (code none).
QList<QPair<std::optional<int>, QString>> partyContractStatusChoices(BusinessEntryListKind kind);
QList<QPair<int, QString>> partyRoleChoices();

}  // namespace kestrin::business
