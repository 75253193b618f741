// The choices of the business forms: option lists read from the user/organisation tree and the
// party page, the rule that keeps a chosen entry visible, and the two option searches.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/record_readers.h"
#include "app/ui/controls/select_option.h"

#include <QCoroTask>
#include <QList>

namespace kestrin::business {

using ui::SelectOption;

// A depth-first, pre-order walk over the user/organisation tree (children, items, userList);
// every node with a positive id and a label, each id once, in order of first appearance.
QList<SelectOption> parseUserOptions(const Json &reply);
// "name（code）", or the name, or the code alone; "" for a record with neither.
QString partyDisplayName(const Json &record);
// The party options of a page reply, in the server's order (records without id or label skipped).
QList<SelectOption> partyOptionsOf(const Json &reply);
// The list with the chosen entry in front when the list lacks it, labelled by label or
// "已选择项 <id>".
QList<SelectOption> ensureSelectedOption(const QList<SelectOption> &options, std::optional<qint64> selectedId,
                                         const QString &label);
// The label of the option with that id; "" for none or an id below 1.
QString optionLabelFor(const QList<SelectOption> &options, std::optional<qint64> id);

// GET /userOrg with enable=true and account=<trimmed keyword>; an empty list without a client;
// failures reach the caller.
QCoro::Task<QList<SelectOption>> fetchUserOptions(backend::ApiClientPtr client, QString keyword);
// GET /biz/party/page with current=1, size=100 and keyword=<trimmed keyword>.
QCoro::Task<QList<SelectOption>> fetchPartyOptions(backend::ApiClientPtr client, QString keyword);

}  // namespace kestrin::business
