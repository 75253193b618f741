#pragma once
// The spend endpoints of the company backend on a FakeBackend: the three kinds' pages, one
// document by id (detail and draft alike), the advances open for offset, the creates (kept in the
// log, optionally failing, slow or held) and "/file/upload" (answered like the item-application fake's,
// one upload optionally failing). Kinds are the path segments "expense-reimbursement", "payment"
// and "personal-advance".

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace kestrin::fakes {

class FakeSpendBackend
{
public:
    using Json = nlohmann::ordered_json;

    explicit FakeSpendBackend(FakeBackend &backend);

    // The rows of a kind's pages ("data" at the reply's top level, with "total" and "pageNumber"),
    // cut by the request's pageNumber (from 0) and pageSize.
    void setPageRows(const QString &kind, Json rows) { m_pageRows[kind] = std::move(rows); }
    // Answers the kind's page with this response instead (a failure, a body that is no JSON).
    void setPageResponse(const QString &kind, FakeResponse response) { m_pageResponses[kind] = std::move(response); }
    void clearPageResponse(const QString &kind) { m_pageResponses.remove(kind); }
    // "data" of GET /financial/<kind>/<id>; an unknown id answers code 500 "单据不存在".
    void setDocument(const QString &kind, qint64 id, Json data) { m_documents[kind][id] = std::move(data); }
    void setDocumentDelayMs(int ms) { m_documentDelayMs = ms; }
    void failDocuments(QString message) { m_documentFailure = std::move(message); }
    void clearDocumentFailure() { m_documentFailure.reset(); }
    void setAvailableAdvances(Json data, int delayMs = 0) { m_available = std::move(data); m_availableDelayMs = delayMs; }
    void failAvailableAdvances(QString message) { m_availableFailure = std::move(message); }
    void clearAvailableFailure() { m_availableFailure.reset(); }
    void failCreates(QString message) { m_createFailure = std::move(message); }
    void setCreateDelayMs(int ms) { m_createDelayMs = ms; }
    // Creates arriving from now on wait unanswered until releaseCreates() gives each its answer.
    void holdCreates() { m_holdCreates = true; }
    // Whether a held create has arrived.
    bool createHeld() const;
    // Answers the held creates as they would have been answered, and stops holding.
    void releaseCreates();
    // The upload with this 1-based number fails with the message.
    void failUpload(int number, QString message) { m_failingUpload = number; m_uploadFailure = std::move(message); }

    // Every POST to a spend endpoint, in order.
    QList<FakeRequest> creates() const;
    QList<FakeRequest> uploads() const { return m_backend.requestsTo(QStringLiteral("/file/upload")); }
    // Every request of the spend fake (pages, documents, creates, uploads), in order.
    QList<FakeRequest> requests() const { return m_backend.requests(); }

private:
    FakeResponse get(const FakeRequest &request);
    FakeResponse upload(const FakeRequest &request);

    FakeBackend &m_backend;
    QMap<QString, Json> m_pageRows;
    QMap<QString, FakeResponse> m_pageResponses;
    QMap<QString, QMap<qint64, Json>> m_documents;
    int m_documentDelayMs = 0;
    std::optional<QString> m_documentFailure;
    Json m_available = Json::array();
    int m_availableDelayMs = 0;
    std::optional<QString> m_availableFailure;
    std::optional<QString> m_createFailure;
    int m_createDelayMs = 0;
    bool m_holdCreates = false;
    struct HeldCreate
    {
        std::shared_ptr<HeldResponse> reply;
        FakeResponse answer;
    };
    QList<HeldCreate> m_heldCreates;
    int m_uploads = 0;
    int m_failingUpload = 0;
    QString m_uploadFailure;
};

}  // namespace kestrin::fakes
