// The record list of one collaboration kind: status filters with their counts, pages of 20
// appended on demand, and refresh. Only the latest refresh or filter switch writes its answer;
// a failed page load keeps the records and shows its message until the next success.
#pragma once

#include "app/business/collaboration/collaboration_model.h"

#include <QMap>
#include <QObject>

#include <optional>

namespace kestrin::business {

class BusinessSession;

// What an opener passes to the record list page through the page registry's payload.
struct CollaborationListRequest
{
    BusinessCollaborationKind kind = BusinessCollaborationKind::receivable;
    CollaborationQuery extraQuery;
    std::optional<QString> title;
    BusinessCollaborationScope scope = BusinessCollaborationScope::all;
    bool autoStart = false;
    // Off for lists of one document's records, which are not filtered by the signed-in user.
    bool withSessionUser = true;
};

// The page's fixed inputs.
struct CollaborationListConfig
{
    backend::ApiClientPtr apiClient;
    BusinessCollaborationKind kind = BusinessCollaborationKind::receivable;
    BusinessSession *session = nullptr;
    QString sessionScopeKey;
    CollaborationQuery extraQuery;
    QString title;  // trimmed; empty when the opener named no filter
    CollaborationUser user;
    BusinessCollaborationScope scope = BusinessCollaborationScope::all;
    bool autoStart = false;
    bool desktop = true;
};

struct CollaborationStatusFilter
{
    QString key;
    QString label;
    QString description;
    CollaborationQuery query;
};

QList<CollaborationStatusFilter> statusFiltersOf(BusinessCollaborationKind kind, BusinessCollaborationScope scope, const QString &userId);

inline constexpr int kCollaborationListPageSize = 20;

class CollaborationListState : public QObject
{
    Q_OBJECT
public:
    explicit CollaborationListState(CollaborationListConfig config, QObject *parent = nullptr);

    const CollaborationListConfig &config() const { return m_config; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool countsLoading() const { return m_countsLoading; }
    bool busy() const { return m_loading || m_countsLoading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    int pageNumber() const { return m_pageNumber; }
    qint64 total() const { return m_total; }
    bool hasMore() const { return m_records.size() < m_total; }
    const QString &selectedFilterKey() const { return m_selectedFilterKey; }
    qint64 filterCount(const QString &key) const { return m_filterCounts.value(key, 0); }
    const QList<Json> &records() const { return m_records; }
    // Changes when a first page replaces the records; between changes records are only appended.
    int recordsGeneration() const { return m_recordsGeneration; }
    bool autoStartDone() const { return m_autoStartDone; }
    void markAutoStartDone() { m_autoStartDone = true; }

    QList<CollaborationStatusFilter> filters() const;
    CollaborationStatusFilter selectedFilter() const;
    // extraQuery with the selected filter's query added.
    CollaborationQuery listPageQuery() const;

    // The first page and the counts together; completes when both are written (or dropped).
    QCoro::Task<> refresh();
    QCoro::Task<> loadPage(bool reset);
    QCoro::Task<> loadCounts();
    // The next page, only while idle and below total.
    QCoro::Task<> loadMore();
    // Another filter switches and refreshes; the selected one does nothing.
    QCoro::Task<> selectFilter(QString key);

Q_SIGNALS:
    void changed();

private:
    CollaborationQuery requestQuery(int page, int pageSize, const CollaborationQuery &filterQuery) const;

    CollaborationListConfig m_config;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_countsLoading = false;
    std::optional<QString> m_errorText;
    int m_pageNumber = 0;
    qint64 m_total = 0;
    QString m_selectedFilterKey = QStringLiteral("all");
    QMap<QString, qint64> m_filterCounts;
    QList<Json> m_records;
    bool m_autoStartDone = false;
    int m_recordsGeneration = 0;
    int m_pageSerial = 0;
    int m_countSerial = 0;
};

}  // namespace kestrin::business
