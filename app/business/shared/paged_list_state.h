// The one paged-list state of the business ledgers: page, total, rows, loading and error. The
// owner gives the request of a page; the state runs it, keeps only the latest load's answer and
// keeps its rows when a load fails.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/held_write_check.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace kestrin::business {

using backend::Json;

inline constexpr int kBusinessListPageSize = 10;

// Rows and total read from one page reply: `total` at the top or under `data`, rows from `data`
// (a list, or a map holding records/list/rows/...).
struct ListPageReply
{
    qint64 total = 0;
    QList<Json> rows;
};
ListPageReply readListPageReply(const Json &reply);

class PagedListState : public QObject
{
    Q_OBJECT
public:
    // The request of one page (1-based) with the owner's filters.
    using PageRequest = std::function<QCoro::Task<Json>(backend::ApiClient &client, int page, int pageSize)>;

    explicit PagedListState(PageRequest request, QObject *parent = nullptr);

    // How a reply becomes rows and total (readListPageReply unless set).
    using ReplyReader = std::function<ListPageReply(const Json &reply)>;
    void setReplyReader(ReplyReader reader) { m_readReply = std::move(reader); }

    void setApiClient(backend::ApiClientPtr client) { m_client = std::move(client); }
    // The creates of the listed kind (their key prefix, "create:party:") whose answers were lost:
    // after each read of the list, each is decided by reading whether what it sent is stored.
    void setHeldCreates(QString prefix, StoredDocumentReads reads)
    {
        m_heldCreatePrefix = std::move(prefix);
        m_heldCreateReads = std::move(reads);
    }
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    int page() const { return m_page; }
    qint64 total() const { return m_total; }
    // 1 without records, else total / 10 rounded up.
    int pageCount() const;
    const QList<Json> &rows() const { return m_rows; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    QCoro::Task<> loadPage(int page);
    QCoro::Task<> reload() { return loadPage(m_page); }
    QCoro::Task<> reloadFirstPage() { return loadPage(1); }
    // The pager's request: ignored while a load runs, outside 1 … pageCount and for the page shown.
    QCoro::Task<> goToPage(int page);

Q_SIGNALS:
    void changed();

private:
    PageRequest m_request;
    ReplyReader m_readReply = readListPageReply;
    QString m_heldCreatePrefix;
    StoredDocumentReads m_heldCreateReads;
    backend::ApiClientPtr m_client;
    int m_page = 1;
    qint64 m_total = 0;
    QList<Json> m_rows;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    int m_serial = 0;
};

}  // namespace kestrin::business
