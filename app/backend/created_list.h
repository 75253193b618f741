#pragma once
// The list a created document joins, and how that list pages: what the read before a create takes
// its ids from, and what the read that decides a lost create pages through.

#include "app/backend/api_client.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrin::backend {

struct CreatedList
{
    QString path;
    QueryMap query;  // the list's filters besides its paging
    bool paged = true;  // false: one read gives the whole list
    // Page numbers from firstPage under pageName, the page's length under sizeName.
    QString pageName = QStringLiteral("current");
    QString sizeName = QStringLiteral("size");
    int firstPage = 1;
    int pageSize = 50;
    // The rows of one reply. Unset: "data" when it is a list, else data's "records" or "list".
    std::function<QList<Json>(const Json &reply)> rowsOf;
    // A row's id as text. Unset: its "id", a number or a text.
    std::function<QString(const Json &row)> idOf;
    // When a row's document was made or last sent (milliseconds since the epoch), where the row
    // tells it: a row from well before a send cannot be what the send made.
    std::function<std::optional<qint64>(const Json &row)> madeAtOf;
    // The list gives its newest documents first (with madeAtOf): a read ends at the first page
    // whose every row is from before the send, since everything after it is older still.
    // It is, as far as its rows show: a page out of that order makes the read go to the end.
    bool newestFirst = false;
    // Rows made before this are never the new document (with madeAtOf). Unset: the send's time (or,
    // for the read before it, now) less the clocks' slack. A list ordered by a date the sender typed
    // (a journal's business day) gives the start of that day instead.
    std::optional<qint64> candidatesFromMs;
};

}  // namespace kestrin::backend
