#include "app/backend/written_reader.h"

#include "app/backend/api_exception.h"
#include "app/ui/format/clock.h"

#include <algorithm>

namespace kestrin::backend {

namespace {

// A list this long is not read through for one check: the outcome stays unknown.
constexpr int kWrittenReadMostPages = 400;

struct ListedPage
{
    QList<Json> rows;
    bool last = true;
};

QList<Json> defaultListedRows(const Json &reply)
{
    const Json &data = jsonAt(reply, "data");
    const Json *list = &data;
    if (!data.is_array())
        list = jsonAt(data, "records").is_array() ? &jsonAt(data, "records") : &jsonAt(data, "list");
    QList<Json> rows;
    if (list->is_array())
        for (const Json &row : *list)
            rows.append(asStringKeyedMap(row));
    return rows;
}

QCoro::Task<ListedPage> readListedPage(ApiClient &client, CreatedList list, int page)
{
    QueryMap query;
    if (list.paged)
        query = {{list.pageName, QString::number(list.firstPage + page)}, {list.sizeName, QString::number(list.pageSize)}};
    query.insert(query.end(), list.query.cbegin(), list.query.cend());
    const Json reply = co_await getJson(client, list.path, std::move(query));
    ListedPage read;
    read.rows = list.rowsOf ? list.rowsOf(reply) : defaultListedRows(reply);
    const Json &topTotal = jsonAt(reply, "total");
    const qint64 total = readJsonInt(topTotal.is_null() ? jsonAt(jsonAt(reply, "data"), "total") : topTotal);
    read.last = !list.paged || read.rows.size() < list.pageSize || (total > 0 && qint64(page + 1) * list.pageSize >= total);
    co_return read;
}

QCoro::Task<bool> rowShownNow(std::function<bool(const Json &row)> test, Json row)
{
    co_return test(row);
}

// Whether row's document was made before sentAtMs, by more than the clocks may differ.
bool madeBeforeSend(const CreatedList &list, const Json &row, std::optional<qint64> sentAtMs)
{
    if (!sentAtMs || !list.madeAtOf)
        return false;
    const std::optional<qint64> madeAt = list.madeAtOf(row);
    return madeAt && *madeAt < *sentAtMs - kSendClockSlackMs;
}

// A newest-first page with rows, every one from before the send: no later page holds a newer one.
bool pageEndsRead(const CreatedList &list, const ListedPage &read, std::optional<qint64> sentAtMs)
{
    return list.newestFirst && !read.rows.isEmpty()
           && std::all_of(read.rows.cbegin(), read.rows.cend(),
                          [&](const Json &row) { return madeBeforeSend(list, row, sentAtMs); });
}

[[noreturn]] void throwListTooLong()
{
    throw ApiException(QStringLiteral("列表过长，无法核对"));
}

}  // namespace

RowShowsSent rowShowsNow(std::function<bool(const Json &row)> test)
{
    return [test = std::move(test)](Json row) { return rowShownNow(test, std::move(row)); };
}

QString listedRowId(const CreatedList &list, const Json &row)
{
    if (list.idOf)
        return list.idOf(row);
    const Json &id = jsonAt(row, "id");
    if (id.is_string())
        return QString::fromStdString(id.get<std::string>());
    if (id.is_number())
        return QString::fromStdString(id.dump());
    return QString();
}

QCoro::Task<QSet<QString>> readListedIds(ApiClient &client, CreatedList list)
{
    QSet<QString> ids;
    const qint64 now = kestrin::ui::currentDateTime().toMSecsSinceEpoch();
    for (int page = 0; page < kWrittenReadMostPages; ++page) {
        const ListedPage read = co_await readListedPage(client, list, page);
        for (const Json &row : read.rows)
            if (const QString id = listedRowId(list, row); !id.isEmpty())
                ids.insert(id);
        if (read.last || pageEndsRead(list, read, now))
            co_return ids;
    }
    throwListTooLong();
}

QCoro::Task<CreateReadOutcome> readWhetherCreated(ApiClientPtr client, CreatedList list, RowShowsSent shows,
                                                  std::optional<QSet<QString>> listedBefore, std::optional<qint64> sentAtMs)
{
    try {
        for (int page = 0; page < kWrittenReadMostPages; ++page) {
            const ListedPage read = co_await readListedPage(*client, list, page);
            for (const Json &row : read.rows) {
                const QString id = listedRowId(list, row);
                if (listedBefore && listedBefore->contains(id))
                    continue;  // there before the send: it cannot be the document the send made
                if (madeBeforeSend(list, row, sentAtMs))
                    continue;
                if (!co_await shows(row))
                    continue;
                // Without the ids listed before, or a row that names none, it may be one made
                // earlier with the same fields.
                if (!listedBefore || (id.isEmpty() && !listedBefore->isEmpty()))
                    co_return CreateReadOutcome{};
                co_return CreateReadOutcome{CreateFinding::written, id, {}};
            }
            if (read.last || pageEndsRead(list, read, sentAtMs))
                co_return CreateReadOutcome{CreateFinding::notWritten, {}, {}};
        }
        throwListTooLong();
    } catch (...) {
        co_return CreateReadOutcome{CreateFinding::undecided, {}, std::current_exception()};
    }
}

}  // namespace kestrin::backend
