// The page of one kind of a sales order's collaboration records: 20 a page with "加载更多", a
// refresh that starts over (a further page still running is then dropped), and the rows painted
// by one delegate in a list view.
#pragma once
#include "app/backend/api_client.h"
#include "app/business/sales/collaboration_rows.h"
#include <QAbstractListModel>
#include <QCoroTask>
#include <QWidget>

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;

namespace kestrin::business {

// The held rows, appended a page at a time.
class RecordsPageRowModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    const RecordsPageRow &rowAt(int row) const { return m_rows[row]; }
    void replaceRows(QList<RecordsPageRow> rows);
    void appendRows(const QList<RecordsPageRow> &rows);

private:
    QList<RecordsPageRow> m_rows;
};

struct OrderRecordsPageReply
{
    QList<Json> records;
    qint64 total = 0;
};
QCoro::Task<OrderRecordsPageReply> loadOrderRecordsPage(backend::ApiClientPtr client, SalesOrderCollaborationKind kind, qint64 orderId, int page);
QList<RecordsPageRow> recordsPageRows(SalesOrderCollaborationKind kind, const QList<Json> &records);

class SalesOrderCollaborationRecordsPage : public QWidget
{
    Q_OBJECT

public:
    SalesOrderCollaborationRecordsPage(backend::ApiClientPtr client, SalesOrderCollaborationKind kind, qint64 orderId, QString orderNo,
                                       QString partyName, QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    int page() const { return m_page; }
    qint64 total() const { return m_total; }
    int heldCount() const { return m_model->rowCount(); }
    const QString &errorText() const { return m_errorText; }

    QCoro::Task<> reloadOrderCollaborationRecords();
    QCoro::Task<> loadMoreOrderCollaborationRecords();

private:
    QCoro::Task<> loadOrderCollaborationRecords(bool refresh);
    void render();

    backend::ApiClientPtr m_client;
    SalesOrderCollaborationKind m_kind;
    qint64 m_orderId;
    QString m_orderNo;
    QString m_partyName;
    bool m_loading = false;
    bool m_loadingMore = false;
    QString m_errorText;
    int m_page = 1;
    qint64 m_total = 0;
    int m_refreshSerial = 0;
    RecordsPageRowModel *m_model;
    QListView *m_list;
    QLabel *m_countChip;
    QProgressBar *m_progress;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QWidget *m_empty;
    QPushButton *m_more;
};

}  // namespace kestrin::business
