// The item-application backend: the page of the list, one application, the save that creates or
// updates, revoke, delete, and the upload of one attachment file streamed from disk.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/held_write_check.h"

#include <QCoroTask>
#include <QPointer>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace kestrin::business::preapply {

using backend::Json;

inline constexpr int kPreApplyPageSize = 10;

// What a failed request shows: the ApiException's message, else "操作失败，请稍后重试。".
QString preApplyErrorText(std::exception_ptr error);

struct PreApplyListQuery
{
    int page = 1;
    QString keyword;
    std::optional<QString> type;
    std::optional<QString> status;
};

// current, size, keyword, applyType, status in that order; blank ones left out.
backend::QueryMap preApplyPageQuery(const PreApplyListQuery &query);

// Where an application is read back to decide a save whose answer was lost ("submit" is an
// instruction: the stored application shows it as its status).
StoredDocumentReads preApplyReads();

class PreApplyRepository
{
public:
    explicit PreApplyRepository(backend::ApiClientPtr client) : m_client(std::move(client)) {}
    const backend::ApiClientPtr &client() const { return m_client; }

    // A first page read settles the item applications' changes whose answer was lost before it
    // began, and reads on to decide their creates.
    QCoro::Task<QList<Json>> fetchPage(PreApplyListQuery query);
    // The answer's data as a map (empty when it is none); it settles the item's change the same way.
    QCoro::Task<Json> fetchDetail(qint64 id);
    // Held under "pre-apply:<id>", a new one under its form's create key; owner: what waits for the
    // outcome (none when the opener tells a late one itself).
    QCoro::Task<> save(Json body, QString key, QPointer<const QObject> owner);
    QCoro::Task<> revoke(qint64 id, QPointer<const QObject> owner);
    QCoro::Task<> remove(qint64 id, QPointer<const QObject> owner);
    // "处理中" / "结果未知，正在核对" while the space's ledger holds a change of the item, else empty.
    QString heldText(qint64 id) const;
    // The upload answer's data; the file is streamed from its path.
    QCoro::Task<Json> uploadAttachment(QString filePath);

private:
    backend::ApiClientPtr m_client;
};

}  // namespace kestrin::business::preapply
