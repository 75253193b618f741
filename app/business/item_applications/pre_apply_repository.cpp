#include "app/business/item_applications/pre_apply_repository.h"

#include "app/backend/api_exception.h"
#include "app/backend/multipart_upload.h"
#include "app/business/item_applications/pre_apply_rules.h"

#include <QFileInfo>

namespace kestrin::business::preapply {

namespace {
QString preApplyItemPath(qint64 id) { return QStringLiteral("/biz/pre-apply/") + QString::number(id); }
}  // namespace

QString preApplyErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &apiError) {
        return apiError.message();
    } catch (...) {
    }
    return QStringLiteral("操作失败，请稍后重试。");
}

backend::QueryMap preApplyPageQuery(const PreApplyListQuery &query)
{
    backend::QueryMap map{{QStringLiteral("current"), QString::number(query.page)},
                          {QStringLiteral("size"), QString::number(kPreApplyPageSize)}};
    const QString keyword = query.keyword.trimmed();
    if (!keyword.isEmpty())
        map.emplace_back(QStringLiteral("keyword"), keyword);
    if (query.type && !query.type->isEmpty())
        map.emplace_back(QStringLiteral("applyType"), *query.type);
    if (query.status && !query.status->isEmpty())
        map.emplace_back(QStringLiteral("status"), *query.status);
    return map;
}

QCoro::Task<QList<Json>> PreApplyRepository::fetchPage(PreApplyListQuery query)
{
    const backend::ApiClientPtr client = m_client;
    const Json answer = co_await backend::getJson(*client, QStringLiteral("/biz/pre-apply/page"), preApplyPageQuery(query));
    co_return readPreApplyPage(answer);
}

QCoro::Task<Json> PreApplyRepository::fetchDetail(qint64 id)
{
    const backend::ApiClientPtr client = m_client;
    const Json answer = co_await backend::getJson(*client, preApplyItemPath(id));
    co_return backend::asStringKeyedMap(backend::jsonAt(answer, "data"));
}

QCoro::Task<> PreApplyRepository::save(Json body)
{
    const backend::ApiClientPtr client = m_client;
    co_await backend::postJson(*client, QStringLiteral("/biz/pre-apply"), {}, std::move(body));
}

QCoro::Task<> PreApplyRepository::revoke(qint64 id)
{
    const backend::ApiClientPtr client = m_client;
    co_await backend::postJson(*client, preApplyItemPath(id) + QStringLiteral("/revoke"));
}

QCoro::Task<> PreApplyRepository::remove(qint64 id)
{
    const backend::ApiClientPtr client = m_client;
    co_await backend::deleteJson(*client, preApplyItemPath(id));
}

QCoro::Task<Json> PreApplyRepository::uploadAttachment(QString filePath)
{
    const backend::ApiClientPtr client = m_client;
    const QFileInfo info(filePath);
    backend::UploadFilePart part;
    part.fileName = info.fileName();
    part.path = filePath;
    part.declaredLength = info.size();
    std::vector<backend::UploadFilePart> files;
    files.push_back(std::move(part));
    const Json answer = co_await backend::uploadMultipart(
        *client, QStringLiteral("/file/upload"), {{QStringLiteral("path"), QStringLiteral("biz/pre-apply/attachment")}},
        std::move(files));
    co_return backend::jsonAt(answer, "data");
}

}  // namespace kestrin::business::preapply
