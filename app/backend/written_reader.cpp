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

// Where the rows that may be the new document begin: the list's own bound, else the time given less
// the clocks' slack. None: every row may be.
std::optional<qint64> candidatesFrom(const CreatedList &list, std::optional<qint64> sentAtMs)
{
    if (!list.madeAtOf)
        return std::nullopt;
    if (list.candidatesFromMs)
        return list.candidatesFromMs;
    if (sentAtMs)
        return *sentAtMs - kSendClockSlackMs;
    return std::nullopt;
}

// Whether row's document was made before the candidates begin.
bool madeBeforeCandidates(const CreatedList &list, const Json &row, std::optional<qint64> from)
{
    if (!from)
        return false;
    const std::optional<qint64> madeAt = list.madeAtOf(row);
    return madeAt && *madeAt < *from;
}

// Whether a list said to be newest first keeps to it, page after page, as far as its rows tell
// their times. A server that orders otherwise is read to the end: an early stop could miss the row.
class NewestFirstWatch
{
public:
    explicit NewestFirstWatch(const CreatedList &list) : m_list(list), m_kept(list.newestFirst && list.madeAtOf) {}

    void see(const ListedPage &read)
    {
        if (!m_kept)
            return;
        for (const Json &row : read.rows) {
            const std::optional<qint64> madeAt = m_list.madeAtOf(row);
            if (!madeAt)
                continue;
            if (m_last && *madeAt > *m_last) {
                m_kept = false;
                return;
            }
            m_last = madeAt;
        }
    }

    // A page with rows, every one from before the candidates: no later page holds a newer one.
    bool pageEndsRead(const ListedPage &read, std::optional<qint64> from) const
    {
        return m_kept && from && !read.rows.isEmpty()
               && std::all_of(read.rows.cbegin(), read.rows.cend(),
                              [&](const Json &row) { return madeBeforeCandidates(m_list, row, from); });
    }

private:
    const CreatedList &m_list;
    bool m_kept;
    std::optional<qint64> m_last;
};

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
    const std::optional<qint64> from = candidatesFrom(list, kestrin::ui::currentDateTime().toMSecsSinceEpoch());
    NewestFirstWatch order(list);
    for (int page = 0; page < kListedBeforeMostPages; ++page) {
        const ListedPage read = co_await readListedPage(client, list, page);
        order.see(read);
        for (const Json &row : read.rows)
            if (const QString id = listedRowId(list, row); !id.isEmpty())
                ids.insert(id);
        if (read.last || order.pageEndsRead(read, from))
            co_return ids;
    }
    throwListTooLong();
}

QCoro::Task<CreateReadOutcome> readWhetherCreated(ApiClientPtr client, CreatedList list, RowShowsSent shows,
                                                  std::optional<QSet<QString>> listedBefore, std::optional<qint64> sentAtMs)
{
    try {
        const std::optional<qint64> from = candidatesFrom(list, sentAtMs);
        NewestFirstWatch order(list);
        for (int page = 0; page < kWrittenReadMostPages; ++page) {
            const ListedPage read = co_await readListedPage(*client, list, page);
            order.see(read);
            for (const Json &row : read.rows) {
                const QString id = listedRowId(list, row);
                if (listedBefore && listedBefore->contains(id))
                    continue;  // there before the send: it cannot be the document the send made
                if (madeBeforeCandidates(list, row, from))
                    continue;
                if (!co_await shows(row))
                    continue;
                // Without the ids listed before, or a row that names none, it may be one made
                // earlier with the same fields.
                if (!listedBefore || (id.isEmpty() && !listedBefore->isEmpty()))
                    co_return CreateReadOutcome{};
                co_return CreateReadOutcome{CreateFinding::written, id, {}};
            }
            if (read.last || order.pageEndsRead(read, from))
                co_return CreateReadOutcome{CreateFinding::notWritten, {}, {}};
        }
        throwListTooLong();
    } catch (...) {
        co_return CreateReadOutcome{CreateFinding::undecided, {}, std::current_exception()};
    }
}

}  // namespace kestrin::backend
