#include "fakes/fake_spend_backend.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace kestrin::fakes {

namespace {

FakeResponse spendFailure(const QString &message)
{
    return FakeResponse::envelope(nullptr, 500, message);
}

FakeResponse delayed(FakeResponse response, int delayMs)
{
    response.delayMs = delayMs;
    return response;
}

}  // namespace

FakeSpendBackend::FakeSpendBackend(FakeBackend &backend) : m_backend(backend)
{
    m_backend.handle("GET", QStringLiteral("/financial/*"), [this](const FakeRequest &request) { return get(request); });
    m_backend.handle("POST", QStringLiteral("/financial/*"), [this](const FakeRequest &) {
        FakeResponse answer = m_createFailure ? spendFailure(*m_createFailure) : FakeResponse::envelope(nullptr);
        if (!m_holdCreates)
            return delayed(answer, m_createDelayMs);
        FakeResponse held;
        held.held = std::make_shared<HeldResponse>();
        m_heldCreates.append({held.held, std::move(answer)});
        return held;
    });
    m_backend.handle("POST", QStringLiteral("/file/upload"), [this](const FakeRequest &request) { return upload(request); });
}

bool FakeSpendBackend::createHeld() const
{
    return std::any_of(m_heldCreates.begin(), m_heldCreates.end(),
                       [](const HeldCreate &create) { return create.reply->isAttached(); });
}

void FakeSpendBackend::releaseCreates()
{
    m_holdCreates = false;
    for (const HeldCreate &create : std::exchange(m_heldCreates, {}))
        create.reply->writeWhole(create.answer.status, create.answer.body, "application/json; charset=utf-8");
}

QList<FakeRequest> FakeSpendBackend::creates() const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_backend.requests())
        if (request.method == "POST" && request.path.contains(QLatin1String("/financial/")))
            found.append(request);
    return found;
}

FakeResponse FakeSpendBackend::get(const FakeRequest &request)
{
    static const QRegularExpression pattern(QStringLiteral("/financial/([a-z-]+)/(page|available|\\d+)$"));
    const auto match = pattern.match(request.path);
    if (!match.hasMatch())
        return FakeResponse::text("not found", 404);
    const QString kind = match.captured(1);
    const QString rest = match.captured(2);
    if (rest == QLatin1String("page")) {
        if (m_pageResponses.contains(kind))
            return m_pageResponses.value(kind);
        // Pages numbered from 0 of the asked size; without a size, one page of every row.
        const Json rows = m_pageRows.value(kind, Json::array());
        const qint64 number = qMax<qint64>(0, request.query.queryItemValue(QStringLiteral("pageNumber")).toLongLong());
        const QString sizeText = request.query.queryItemValue(QStringLiteral("pageSize"));
        const qint64 size = sizeText.isEmpty() ? qMax<qint64>(1, qint64(rows.size())) : qMax<qint64>(1, sizeText.toLongLong());
        Json page = Json::array();
        for (qint64 at = number * size; at < qint64(rows.size()) && at < (number + 1) * size; ++at)
            page.push_back(rows[std::size_t(at)]);
        return FakeResponse::json(
            Json{{"code", 0}, {"msg", "ok"}, {"data", page}, {"total", rows.size()}, {"pageNumber", number}});
    }
    if (rest == QLatin1String("available")) {
        if (m_availableFailure)
            return delayed(spendFailure(*m_availableFailure), m_availableDelayMs);
        return delayed(FakeResponse::envelope(m_available), m_availableDelayMs);
    }
    if (m_documentFailure)
        return delayed(spendFailure(*m_documentFailure), m_documentDelayMs);
    const auto documents = m_documents.value(kind);
    const qint64 id = rest.toLongLong();
    if (!documents.contains(id))
        return delayed(spendFailure(QStringLiteral("单据不存在")), m_documentDelayMs);
    return delayed(FakeResponse::envelope(documents.value(id)), m_documentDelayMs);
}

FakeResponse FakeSpendBackend::upload(const FakeRequest &request)
{
    ++m_uploads;
    if (m_uploads == m_failingUpload)
        return spendFailure(m_uploadFailure);
    static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
    const auto match = fileName.match(QString::fromUtf8(request.body));
    return FakeResponse::envelope(Json{{"id", 500 + m_uploads},
                                       {"originName", match.hasMatch() ? match.captured(1).toStdString() : ""},
                                       {"url", "/files/" + std::to_string(m_uploads)}});
}

}  // namespace kestrin::fakes
