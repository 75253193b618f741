/*
 * Answers the item-application routes from one in-memory list that the handlers both read and
 * change, so a save, revoke or delete shows in the next page or single read. The constructor
 * registers lambdas that hold this object, which must therefore live as long as the server may
 * call them. Failures, cuts, delays and holds are plain counters and flags looked at when a
 * request arrives, so a test sets them before the request they are meant for.
 */
#include "fakes/fake_pre_apply_backend.h"

#include <QRegularExpression>

namespace kestrin::fakes {

namespace {

FakeResponse preApplyFailure(const QString &message)
{
    return FakeResponse::envelope(nullptr, 500, message);
}

// The pattern is not anchored, so "/biz/pre-apply/12/revoke" gives 12 as well. A path without a
// number gives -1, which the callers then look up and answer as an unknown application.
qint64 preApplyIdOfPath(const QString &path)
{
    static const QRegularExpression pattern(QStringLiteral("/biz/pre-apply/(\\d+)"));
    const auto match = pattern.match(path);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace

FakePreApplyBackend::FakePreApplyBackend(FakeBackend &server) : m_server(server)
{
    m_server.handle("GET", QStringLiteral("/biz/pre-apply/*"), [this](const FakeRequest &request) {
        // The page shares the wildcard with the single read and has to be told apart first: "page"
        // holds no digits and would end as id -1.
        if (request.path.endsWith(QLatin1String("/page")))
            return page(request);
        const qint64 id = preApplyIdOfPath(request.path);
        // The null default makes an item without an id compare unequal instead of throwing.
        for (const Json &item : m_items)
            if (item.value("id", Json()) == id)
                return FakeResponse::envelope(item);
        return preApplyFailure(QStringLiteral("事项申请不存在"));
    });
    // No slash before the star, so the bare save path and "/<id>/revoke" both come to post(),
    // which separates them by their ending.
    m_server.handle("POST", QStringLiteral("/biz/pre-apply*"), [this](const FakeRequest &request) { return post(request); });
    m_server.handle("DELETE", QStringLiteral("/biz/pre-apply/*"), [this](const FakeRequest &request) {
        const qint64 id = preApplyIdOfPath(request.path);
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].value("id", Json()) == id) {
                // The item is gone before the answer is made, so with a held action the list
                // already lacks it while the client still waits.
                m_items.removeAt(i);
                return actionAnswer();
            }
        return preApplyFailure(QStringLiteral("事项申请不存在"));
    });
    m_server.handle("POST", QStringLiteral("/file/upload"), [this](const FakeRequest &request) {
        // Counted before the test, so a failed upload uses up its number: with failUpload(2, ...)
        // three uploads give id 501, a failure, then id 503. The default of 0 matches no upload.
        ++m_uploads;
        if (m_uploads == m_failingUpload)
            return preApplyFailure(m_uploadFailure);
        static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
        const auto match = fileName.match(QString::fromUtf8(request.body));
        FakeResponse uploaded = FakeResponse::envelope(Json{{"id", 500 + m_uploads},
                                                            {"originName", match.hasMatch() ? match.captured(1).toStdString() : ""},
                                                            {"url", "/files/" + std::to_string(m_uploads)}});
        uploaded.delayMs = m_uploadDelayMs;
        return uploaded;
    });
}

void FakePreApplyBackend::setItems(QList<Json> items)
{
    m_items = std::move(items);
    for (Json &item : m_items) {
        // A missing id takes the counter, which then moves past each integer id met: items with no
        // id, 7 and no id become 1, 7 and 8 on a new fake. The counter is not reset by a second
        // call.
        if (!item.contains("id"))
            item["id"] = m_nextId;
        if (item["id"].is_number_integer())
            m_nextId = std::max<qint64>(m_nextId, item["id"].get<qint64>() + 1);
    }
}

QList<FakePreApplyBackend::Json> FakePreApplyBackend::numberedItems(int count, int firstId)
{
    QList<Json> items;
    for (int i = 0; i < count; ++i)
        items.append(Json{{"id", firstId + i},
                          {"title", "申请 " + std::to_string(firstId + i)},
                          {"applyType", "LEAVE"},
                          {"status", "DRAFT"},
                          {"summary", "说明"},
                          {"applicantName", "张三"},
                          {"startDate", "2024-03-01"},
                          {"endDate", "2024-03-02"},
                          {"dayCount", 2}});
    return items;
}

// Read back from the server's log, so saves that failed or were cut are included, with "submit"
// still in the body.
QList<FakePreApplyBackend::Json> FakePreApplyBackend::savedBodies() const
{
    QList<Json> bodies;
    for (const FakeRequest &request : m_server.requests())
        if (request.method == "POST" && request.path.endsWith(QLatin1String("/biz/pre-apply")))
            bodies.append(request.json());
    return bodies;
}

FakeResponse FakePreApplyBackend::page(const FakeRequest &request) const
{
    // A missing or unreadable number becomes 0 and is raised to 1: the first page, or one row a
    // page.
    const int current = std::max(1, request.query.queryItemValue(QStringLiteral("current")).toInt());
    const int size = std::max(1, request.query.queryItemValue(QStringLiteral("size")).toInt());
    const QString keyword = request.query.queryItemValue(QStringLiteral("keyword"), QUrl::FullyDecoded);
    const QString type = request.query.queryItemValue(QStringLiteral("applyType"));
    const QString status = request.query.queryItemValue(QStringLiteral("status"));
    QList<Json> kept;
    for (const Json &item : m_items) {
        // A missing or non-string field reads as empty, so a set filter drops that item. The
        // contains test must come first, as the const operator[] needs an existing key.
        const auto text = [&item](const char *key) {
            return item.contains(key) && item[key].is_string() ? QString::fromStdString(item[key].get<std::string>()) : QString();
        };
        if (!keyword.isEmpty() && !text("title").contains(keyword))
            continue;
        if (!type.isEmpty() && text("applyType") != type)
            continue;
        if (!status.isEmpty() && text("status") != status)
            continue;
        kept.append(item);
    }
    Json records = Json::array();
    // Pages count from 1: with 25 kept rows and size 10, page 3 takes indexes 20 to 24 and page 4
    // is empty. The total counts the filtered rows.
    for (int i = (current - 1) * size; i < kept.size() && i < current * size; ++i)
        records.push_back(kept[i]);
    FakeResponse response = FakeResponse::envelope(Json{{"records", records}, {"total", kept.size()}});
    response.delayMs = m_pageDelayMs;
    return response;
}

FakeResponse FakePreApplyBackend::actionAnswer()
{
    if (!m_holdNextAction)
        return FakeResponse::envelope(nullptr);
    // The hold serves one action. The reply object is shared with the response, so
    // releaseHeldAction() can write to it later.
    m_holdNextAction = false;
    m_heldAction = std::make_shared<HeldResponse>();
    FakeResponse response;
    response.held = m_heldAction;
    return response;
}

void FakePreApplyBackend::releaseHeldAction()
{
    // Without a held action this does nothing and leaves a pending hold in place; the reset keeps
    // a second call from writing again.
    if (m_heldAction)
        m_heldAction->writeWhole(200, FakeResponse::envelope(nullptr).body, "application/json");
    m_heldAction.reset();
}

FakeResponse FakePreApplyBackend::post(const FakeRequest &request)
{
    if (request.path.endsWith(QLatin1String("/revoke"))) {
        const qint64 id = preApplyIdOfPath(request.path);
        for (Json &item : m_items)
            if (item.value("id", Json()) == id) {
                item["status"] = "DRAFT";
                item["canRevoke"] = false;
                return actionAnswer();
            }
        return preApplyFailure(QStringLiteral("事项申请不存在"));
    }
    if (!request.path.endsWith(QLatin1String("/biz/pre-apply")))
        return FakeResponse::text("not found", 404);
    FakeResponse response = FakeResponse::envelope(nullptr);
    const bool cut = m_cutSaves > 0;
    // The count drops for stored cuts too, since the decrement stands before the stored test. A
    // cut that is not stored returns here, without using up a scripted failure or waiting for the
    // save delay.
    if (cut && --m_cutSaves >= 0 && !m_cutSavesStored) {
        response.cutAfterBodyBytes = 5;
        return response;
    }
    if (m_failingSaves > 0) {
        --m_failingSaves;
        response = preApplyFailure(m_saveFailure);
    } else {
        Json body = request.json();
        Json stored = body;
        stored.erase("submit");
        stored["status"] = body.value("submit", false) ? "APPROVAL" : "DRAFT";
        bool updated = false;
        if (body.contains("id")) {
            for (Json &item : m_items)
                if (item.value("id", Json()) == body["id"]) {
                    // The whole item is replaced, so fields absent from the body are lost.
                    item = stored;
                    updated = true;
                }
        }
        // Also reached when the body's id matches no item; the new id then overwrites the one
        // sent.
        if (!updated) {
            stored["id"] = m_nextId++;
            m_items.append(stored);
        }
        response = FakeResponse::envelope(Json{{"id", stored["id"]}});
    }
    if (cut)
        response.cutAfterBodyBytes = 5;
    response.delayMs = m_saveDelayMs;
    return response;
}

}  // namespace kestrin::fakes
