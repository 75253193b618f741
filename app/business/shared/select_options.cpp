/*
 * Turns server replies into the id and label pairs that selection controls offer. The two fetch
 * coroutines send a query and pass the reply to the matching parser, which breaks it into records
 * and drops those without a positive id or a label. The remaining helpers work on finished lists:
 * one puts a missing chosen entry in front, the other finds a label by id. Nothing is cached
 * between calls.
 */
#include "app/business/shared/select_options.h"

#include <QSet>

#include <vector>

namespace kestrin::business {

QList<SelectOption> parseUserOptions(const Json &reply)
{
    QSet<qint64> seen;
    QList<SelectOption> out;
    // An explicit stack keeps a deep organisation tree off the call stack; children are pushed
    // in reverse so that they come off in their own order.
    static const Json emptyNode = Json::object();
    // The stack below holds pointers into this list, so it must stay alive and unchanged until the
    // walk ends.
    const QList<Json> records = readResponseRecords(reply);
    std::vector<const Json *> pending;
    for (auto record = records.rbegin(); record != records.rend(); ++record)
        pending.push_back(&*record);
    while (!pending.empty()) {
        // A node that is no map is read as an empty one and gives neither an option nor children.
        // The reference is to the record, not to the stack slot, so it stays valid after the pop.
        const Json &node = pending.back()->is_object() ? *pending.back() : emptyNode;
        pending.pop_back();
        std::optional<qint64> id;
        for (const char *key : {"id", "userId", "value"})
            if (!id)
                id = parseIntOrNull(backend::jsonAt(node, key));
        const QString label = firstNonBlank({backend::jsonAt(node, "nickname"), backend::jsonAt(node, "realName"),
                                             backend::jsonAt(node, "userName"), backend::jsonAt(node, "name"),
                                             backend::jsonAt(node, "label")});
        // A node that fails this test still has its children walked below.
        if (id && *id > 0 && !label.isEmpty() && !seen.contains(*id)) {
            seen.insert(*id);
            out.append({*id, label});
        }
        // The last key pushed comes off first, so a node's children are visited before its items,
        // and those before its userList.
        for (const char *key : {"userList", "items", "children"}) {
            const Json &children = backend::jsonAt(node, key);
            if (children.is_array())
                for (auto child = children.rbegin(); child != children.rend(); ++child)
                    pending.push_back(&*child);
        }
    }
    return out;
}

QString partyDisplayName(const Json &record)
{
    const QString name = firstNonBlank({backend::jsonAt(record, "partyName"), backend::jsonAt(record, "name")});
    const QString code = firstNonBlank({backend::jsonAt(record, "partyCode"), backend::jsonAt(record, "code")});
    if (name.isEmpty())
        return code;
    return code.isEmpty() ? name : name + QStringLiteral("（") + code + QStringLiteral("）");
}

QList<SelectOption> partyOptionsOf(const Json &reply)
{
    QList<SelectOption> out;
    for (const Json &record : readResponseRecords(reply)) {
        const qint64 id = parseIntOrNull(backend::jsonAt(record, "id")).value_or(0);
        const QString label = partyDisplayName(record);
        if (id > 0 && !label.isEmpty())
            out.append({id, label});
    }
    return out;
}

QList<SelectOption> ensureSelectedOption(const QList<SelectOption> &options, std::optional<qint64> selectedId,
                                         const QString &label)
{
    if (!selectedId || *selectedId <= 0)
        return options;
    for (const SelectOption &option : options)
        if (option.id == *selectedId)
            return options;
    // Id 7 with a blank label is shown as "已选择项 7".
    const QString shown = label.trimmed().isEmpty() ? QStringLiteral("已选择项 ") + QString::number(*selectedId) : label.trimmed();
    QList<SelectOption> out{{*selectedId, shown}};
    out.append(options);
    return out;
}

QString optionLabelFor(const QList<SelectOption> &options, std::optional<qint64> id)
{
    if (!id || *id <= 0)
        return QString();
    for (const SelectOption &option : options)
        if (option.id == *id)
            return option.label;
    return QString();
}

// The coroutine frame keeps its own copies of both arguments, so the caller's may go while the
// request is pending.
QCoro::Task<QList<SelectOption>> fetchUserOptions(backend::ApiClientPtr client, QString keyword)
{
    if (!client)
        co_return QList<SelectOption>{};
    backend::QueryMap query{{QStringLiteral("enable"), QStringLiteral("true")}};
    if (!keyword.trimmed().isEmpty())
        query.emplace_back(QStringLiteral("account"), keyword.trimmed());
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/userOrg"), query);
    co_return parseUserOptions(reply);
}

QCoro::Task<QList<SelectOption>> fetchPartyOptions(backend::ApiClientPtr client, QString keyword)
{
    if (!client)
        co_return QList<SelectOption>{};
    // Only this one page is requested, so a party that is not on it can be reached by a narrower
    // keyword.
    backend::QueryMap query{{QStringLiteral("current"), QStringLiteral("1")}, {QStringLiteral("size"), QStringLiteral("100")}};
    if (!keyword.trimmed().isEmpty())
        query.emplace_back(QStringLiteral("keyword"), keyword.trimmed());
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/party/page"), query);
    co_return partyOptionsOf(reply);
}

}  // namespace kestrin::business
