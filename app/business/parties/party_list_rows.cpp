/*
 * Turns party and contract records into one common row shape, so a single list can show either
 * kind, and builds the query and filter choices that go with it. Missing texts are replaced by
 * readable placeholders here, which leaves the view nothing to decide. Status travels as a label,
 * and the colour is then chosen from that label. The list kind selects which filters and which
 * status codes apply.
 */
#include "app/business/parties/party_list_rows.h"

namespace kestrin::business {

using backend::jsonAt;

QString partyRoleLabel(const Json &record)
{
    switch (parseIntOrNull(jsonAt(record, "partyRole")).value_or(0)) {
    case 3:
        return QStringLiteral("客户+供应商");
    case 2:
        return QStringLiteral("供应商");
    default:
        return QStringLiteral("客户");
    }
}

// The empty fallback passed to optionText serves as a probe: an empty result means the value
// brought no label, and only then is the code looked up. A missing code counts as 0 and ends in
// the default case.
QString partyStatusLabel(const Json &value)
{
    const QString label = optionText(value, QString());
    if (!label.isEmpty())
        return label;
    switch (readCodeValue(value).value_or(0)) {
    case 2:
        return QStringLiteral("暂停合作");
    case 3:
        return QStringLiteral("终止合作");
    default:
        return QStringLiteral("合作中");
    }
}

std::optional<QString> customerTypeName(qint64 code)
{
    static const QStringList names{QStringLiteral("企业单位"), QStringLiteral("个人个体"), QStringLiteral("其他"),
                                   QStringLiteral("行政单位"), QStringLiteral("事业单位"), QStringLiteral("行业协会"),
                                   QStringLiteral("社会团体"), QStringLiteral("农村组织")};
    // Codes start at 1 while the list starts at 0, so 1 reads names[0] and 8 reads names[7]. This
    // test keeps 0, negative and larger codes from indexing outside the list.
    if (code < 1 || code > names.size())
        return std::nullopt;
    return names[code - 1];
}

QString customerTypeLabel(const Json &value)
{
    const QString label = optionText(value, QString());
    if (!label.isEmpty())
        return label;
    // A value without a code becomes 0, which the table rejects, so it ends at the same
    // placeholder as an unknown code.
    return customerTypeName(readCodeValue(value).value_or(0)).value_or(QStringLiteral("未设置类型"));
}

// The id stays empty when the record has none that can be read, so users of the row must test it.
// Code and name accept the long key first, then the short one.
PartyContractRow partyRowFromJson(const Json &record)
{
    PartyContractRow row;
    row.id = parseIntOrNull(jsonAt(record, "id"));
    row.code = firstNonBlank({jsonAt(record, "partyCode"), jsonAt(record, "code")});
    row.name = firstNonBlankText({jsonAt(record, "partyName"), jsonAt(record, "name")}, QStringLiteral("未命名往来方"));
    row.kindLabel = partyRoleLabel(record);
    row.detailText = customerTypeLabel(jsonAt(record, "customerType"));
    row.statusLabel = partyStatusLabel(jsonAt(record, "status"));
    row.metaText = QStringLiteral("联系人：") + textOr(jsonAt(record, "contactPerson"), QStringLiteral("未设置联系人"))
                   + QStringLiteral(" · 电话：") + textOr(jsonAt(record, "mobile"), QStringLiteral("未留联系电话"));
    return row;
}

// Fills the same fields as a party row with other content: the detail line holds the party's name
// and the kind is a fixed label.
PartyContractRow contractRowFromJson(const Json &record)
{
    PartyContractRow row;
    row.id = parseIntOrNull(jsonAt(record, "id"));
    row.code = trimmedText(jsonAt(record, "contractNo"));
    row.name = textOr(jsonAt(record, "contractName"), QStringLiteral("未命名合同"));
    row.detailText = textOr(jsonAt(record, "partyName"), QStringLiteral("未设置客户"));
    row.metaText = QStringLiteral("金额：") + formatTwoDecimals(jsonAt(record, "amount")) + QStringLiteral(" · 负责人：")
                   + textOr(jsonAt(record, "currentOwnerName"), QStringLiteral("未设置负责人"));
    row.statusLabel = optionText(jsonAt(record, "status"), QStringLiteral("草稿"));
    row.kindLabel = QStringLiteral("合同");
    return row;
}

// Works on the label because codes overlap between the kinds: 2 is "暂停合作" for a party but "审批中"
// for a contract. Rewording a label elsewhere in this code therefore needs the same change here,
// or the chip falls back to the grey at the end.
QColor partyContractStatusColor(const QString &statusLabel)
{
    if (statusLabel == QStringLiteral("合作中") || statusLabel == QStringLiteral("执行中") || statusLabel == QStringLiteral("已完成"))
        return QColor(0x16845B);
    if (statusLabel == QStringLiteral("审批中"))
        return QColor(0x245493);
    if (statusLabel == QStringLiteral("暂停合作"))
        return QColor(0xD47A10);
    if (statusLabel == QStringLiteral("终止合作") || statusLabel == QStringLiteral("已关闭"))
        return QColor(0xC83B36);
    return QColor(0x5F6C7B);
}

backend::QueryMap partyContractListQuery(BusinessEntryListKind kind, int page, int pageSize, const PartyContractFilters &filters)
{
    backend::QueryMap query{{QStringLiteral("current"), QString::number(page)}, {QStringLiteral("size"), QString::number(pageSize)}};
    const QString keyword = filters.keyword.trimmed();
    if (!keyword.isEmpty())
        query.emplace_back(QStringLiteral("keyword"), keyword);
    // No status filter means the key is absent, not sent as 0.
    if (filters.status)
        query.emplace_back(QStringLiteral("status"), QString::number(*filters.status));
    // For parties the role is sent even when it is 0, the "全部角色" choice; for contracts
    // filters.role is ignored.
    if (kind == BusinessEntryListKind::customer)
        query.emplace_back(QStringLiteral("partyRole"), QString::number(filters.role));
    return query;
}

// The codes are those sent as the status filter, so each kind has its own numbering and the two
// lists cannot be exchanged.
QList<QPair<std::optional<int>, QString>> partyContractStatusChoices(BusinessEntryListKind kind)
{
    if (kind == BusinessEntryListKind::customer)
        return {{std::nullopt, QStringLiteral("全部状态")}, {1, QStringLiteral("合作中")}, {2, QStringLiteral("暂停合作")},
                {3, QStringLiteral("终止合作")}};
    return {{std::nullopt, QStringLiteral("全部状态")}, {1, QStringLiteral("草稿")}, {2, QStringLiteral("审批中")},
            {3, QStringLiteral("执行中")}, {4, QStringLiteral("已完成")}, {5, QStringLiteral("已关闭")}};
}

QList<QPair<int, QString>> partyRoleChoices()
{
    return {{0, QStringLiteral("全部角色")}, {1, QStringLiteral("客户")}, {2, QStringLiteral("供应商")}, {3, QStringLiteral("客户+供应商")}};
}

}  // namespace kestrin::business
