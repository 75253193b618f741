/*
 * Turns the page's calls into backend requests and keeps the client's change ledger in step with
 * what the reads show. Writes go out through postChange or deleteChange under a key that names the
 * item or the new form; reads take a mark before the request and settle the ledger with it once
 * the answer is in. A first-page read does more: it settles the rows it shows, checks held
 * creates, and reads singly the items it could not decide. Failures leave as exceptions, which
 * preApplyErrorText turns into text.
 */
#include "app/business/item_applications/pre_apply_repository.h"

#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/backend/multipart_upload.h"
#include "app/business/item_applications/pre_apply_rules.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/shown_row_changes.h"

#include <QFileInfo>

namespace kestrin::business::preapply {

namespace {
QString preApplyItemPath(qint64 id) { return QStringLiteral("/biz/pre-apply/") + QString::number(id); }

// Reverses businessChangeKey: "pre-apply:42" gives 42. Another prefix, or a tail that is no whole
// number, leaves isNumber false and gives nullopt.
std::optional<qint64> idOfPreApplyKey(const QString &key)
{
    const QString prefix = backend::changeKey(u"pre-apply", QString());
    bool isNumber = false;
    const qint64 id = key.startsWith(prefix) ? key.mid(prefix.size()).toLongLong(&isNumber) : 0;
    return isNumber ? std::optional(id) : std::nullopt;
}
}  // namespace

QString preApplyErrorText(std::exception_ptr error)
{
    // An exception_ptr can only be told apart by throwing it again, so error must hold an
    // exception. The empty catch-all lets every other type reach the general text below.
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
    // Only the keyword is trimmed, as it is free text; type and status go out as they stand.
    const QString keyword = query.keyword.trimmed();
    if (!keyword.isEmpty())
        map.emplace_back(QStringLiteral("keyword"), keyword);
    if (query.type && !query.type->isEmpty())
        map.emplace_back(QStringLiteral("applyType"), *query.type);
    if (query.status && !query.status->isEmpty())
        map.emplace_back(QStringLiteral("status"), *query.status);
    return map;
}

// Save and the first-page check share this description, so a create is looked for in the same list
// and under the same item path by both.
StoredDocumentReads preApplyReads()
{
    return {{QStringLiteral("/biz/pre-apply/page")}, [](qint64 id) { return preApplyItemPath(id); }, {QStringLiteral("submit")}};
}

QCoro::Task<QList<Json>> PreApplyRepository::fetchPage(PreApplyListQuery query)
{
    const backend::ApiClientPtr client = m_client;
    // The mark is taken before the request leaves, because the answer can say nothing about
    // changes made after that.
    const quint64 begunAt = client->changes()->readBegins();
    const Json answer = co_await backend::getJson(*client, QStringLiteral("/biz/pre-apply/page"), preApplyPageQuery(query));
    QList<Json> items = readPreApplyPage(answer);
    // A row shows its item's state: a revoke or a delete by being there, an edit only where it shows
    // what was sent. An item no row shows has gone only when the page held the whole unfiltered
    // list; else it may be further down or filtered out, and its own read decides. Whether a new
    // one was created is read on: whether a stored application shows what the create sent.
    if (query.page <= 1) {
        // True only when no filter is set and the total fits in the rows at hand: 7 rows with
        // total 7 pass, 10 rows with total 23 do not. A missing total counts as one more than the
        // rows, so the list is then never taken as whole.
        const bool wholeList = query.keyword.trimmed().isEmpty() && (!query.type || query.type->isEmpty())
                               && (!query.status || query.status->isEmpty())
                               && readPreApplyTotal(answer).value_or(qint64(items.size()) + 1) <= items.size();
        QList<qint64> unshown;
        settleShownRows(*client->changes(), u"pre-apply", items, begunAt,
                        [&unshown, wholeList](const backend::ChangeEntry &entry, const Json *row) {
                            // An entry with sent content is an edit, and the row being there
                            // proves nothing about it; the row has to show the values sent.
                            if (entry.sent)
                                return rowShowsEdit(entry, row, preApplyReads().instructions);
                            // An entry still in flight is passed over, since its own answer may
                            // yet arrive. The ids are only collected here, as this plain callback
                            // cannot await a read.
                            if (!row && !wholeList && entry.status != backend::ChangeStatus::inFlight)
                                if (const auto id = idOfPreApplyKey(entry.keys.constFirst()))
                                    unshown.append(*id);
                            return row != nullptr || wholeList;
                        });
        co_await checkHeldCreates(client, createKeyPrefix(u"pre-apply"), preApplyReads());
        // The reads run one after another, each with its own try, so one failure neither stops the
        // rest nor loses the page already fetched.
        for (const qint64 id : std::as_const(unshown)) {
            try {
                co_await fetchDetail(id);  // found: its state shows there, which settles it
            } catch (...) {
                // Unread, or gone where a list read has to show it: held until a read covers it.
            }
        }
    }
    co_return items;
}

QCoro::Task<Json> PreApplyRepository::fetchDetail(qint64 id)
{
    const backend::ApiClientPtr client = m_client;
    const quint64 begunAt = client->changes()->readBegins();
    const Json answer = co_await backend::getJson(*client, preApplyItemPath(id));
    // Reached only when the read did not throw, so a failed read leaves the change held.
    client->changes()->settle(businessChangeKey(u"pre-apply", id), begunAt);
    co_return backend::asStringKeyedMap(backend::jsonAt(answer, "data"));
}

QCoro::Task<> PreApplyRepository::save(Json body, QString key, QPointer<const QObject> owner)
{
    const backend::ApiClientPtr client = m_client;
    backend::ChangeRequest change{{key}, QStringLiteral("保存事项申请"), owner};
    // A create has no id to read back, so its change carries the list where it can be found. An
    // edit is settled through its item key instead.
    if (key.startsWith(createKeyPrefix(u"pre-apply")))
        change.listedIn = listOfReads(preApplyReads());
    co_await backend::postChange(*client, std::move(change), QStringLiteral("/biz/pre-apply"), {}, std::move(body));
}

QCoro::Task<> PreApplyRepository::revoke(qint64 id, QPointer<const QObject> owner)
{
    const backend::ApiClientPtr client = m_client;
    // Revoke, delete and detail read use the same item key, so heldText reports either write and
    // one detail read can settle it.
    co_await backend::postChange(*client, {{businessChangeKey(u"pre-apply", id)}, QStringLiteral("撤回事项申请"), owner},
                                 preApplyItemPath(id) + QStringLiteral("/revoke"));
}

QCoro::Task<> PreApplyRepository::remove(qint64 id, QPointer<const QObject> owner)
{
    const backend::ApiClientPtr client = m_client;
    co_await backend::deleteChange(*client, {{businessChangeKey(u"pre-apply", id)}, QStringLiteral("删除事项申请草稿"), owner},
                                   preApplyItemPath(id));
}

QString PreApplyRepository::heldText(qint64 id) const
{
    return m_client->changes()->heldText(businessChangeKey(u"pre-apply", id));
}

QCoro::Task<Json> PreApplyRepository::uploadAttachment(QString filePath)
{
    const backend::ApiClientPtr client = m_client;
    const QFileInfo info(filePath);
    backend::UploadFilePart part;
    part.fileName = info.fileName();
    part.path = filePath;
    // The length is taken from the file system before the upload starts, as the part carries a
    // path and no content.
    part.declaredLength = info.size();
    std::vector<backend::UploadFilePart> files;
    files.push_back(std::move(part));
    const Json answer = co_await backend::uploadMultipart(
        *client, QStringLiteral("/file/upload"), {{QStringLiteral("path"), QStringLiteral("biz/pre-apply/attachment")}},
        std::move(files));
    co_return backend::jsonAt(answer, "data");
}

}  // namespace kestrin::business::preapply
