// The dialog "取得发票详情": the invoice's parties, numbers, amounts and deduction data in
// seventeen tiles, its files (PDF, OFD, XML, one download at a time from the dialog) and its item
// lines in a model/view table, since an invoice may carry hundreds of lines.
#pragma once

#include "app/finance/received_invoice/received_invoice_records.h"

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QWidget>

#include <functional>

class QPushButton;

namespace kestrin::finance {

class ReceivedInvoiceItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ReceivedInvoiceItemModel(QList<ReceivedInvoiceItem> items, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ReceivedInvoiceItem> m_items;
};

// The seventeen captions and values of the tiles, in order.
QList<std::pair<QString, QString>> receivedInvoiceDetailFields(const ReceivedInvoice &invoice);

using ReceivedInvoiceDownload = std::function<QCoro::Task<>(QString format)>;

class ReceivedInvoiceDetailContent : public QWidget
{
    Q_OBJECT
public:
    ReceivedInvoiceDetailContent(ReceivedInvoice invoice, ReceivedInvoiceDownload download, std::function<void()> close,
                                 QWidget *parent = nullptr);

    const QString &downloadingFormat() const { return m_downloadingFormat; }
    QCoro::Task<> requestReceivedInvoiceFile(QString format);

private:
    void refreshButtons();

    ReceivedInvoice m_invoice;
    ReceivedInvoiceDownload m_download;
    QString m_downloadingFormat;
    QList<QPushButton *> m_fileButtons;
};

QCoro::Task<> showReceivedInvoiceDetailDialog(QWidget *context, ReceivedInvoice invoice, ReceivedInvoiceDownload download);

}  // namespace kestrin::finance
