// The item-application backend: the page of the list, one application, the save that creates or
// updates, revoke, delete, and the upload of one attachment file streamed from disk.
#pragma once

#include "app/backend/api_client.h"

#include <QCoroTask>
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

class PreApplyRepository
{
public:
    explicit PreApplyRepository(backend::ApiClientPtr client) : m_client(std::move(client)) {}

    QCoro::Task<QList<Json>> fetchPage(PreApplyListQuery query);
    // The answer's data as a map (empty when it is none).
    QCoro::Task<Json> fetchDetail(qint64 id);
    QCoro::Task<> save(Json body);
    QCoro::Task<> revoke(qint64 id);
    QCoro::Task<> remove(qint64 id);
    // The upload answer's data; the file is streamed from its path.
    QCoro::Task<Json> uploadAttachment(QString filePath);

private:
    backend::ApiClientPtr m_client;
};

}  // namespace kestrin::business::preapply
