// The two read-only pages that show the finance document a collaboration record is linked to: the
// cashier fund journal of a receipt and the invoice request of an invoice record. Each loads the
// first item of a page of one and shows it as label/value rows, or an empty panel.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/collaboration/tasks/task_page_parts.h"

#include <QCoroTask>

#include <optional>

class QVBoxLayout;

namespace kestrin::business {

using backend::Json;

struct LinkedDocumentTexts
{
    QString cardTitle;
    QString emptyTitle;
    QString emptyMessage;
    QString loadFailure;
};

// The query a cashier journal page sends: the journal number alone when the record has one, else
// its source keys that are present; none when the record names no journal at all.
std::optional<backend::QueryMap> cashierJournalQuery(const Json &record);
// The first map of a page reply's `data` list; the empty map for an empty or non-list `data`.
Json firstPageItem(const Json &reply);

class LinkedDocumentPage : public CollaborationTaskBody
{
public:
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    const Json &document() const { return m_document; }

protected:
    LinkedDocumentPage(backend::ApiClientPtr apiClient, Json record, LinkedDocumentTexts texts);
    // Sends the GET to path with the query and keeps its first item.
    QCoro::Task<> loadDocument(QString path, backend::QueryMap query);
    void setMissingInput(const QString &error);
    void render();
    virtual QList<QPair<QString, QString>> rows() const = 0;
    virtual void load() = 0;

    backend::ApiClientPtr m_apiClient;
    Json m_record;

private:
    LinkedDocumentTexts m_texts;
    bool m_loading = false;
    QString m_error;
    Json m_document = Json::object();
    QVBoxLayout *m_column;
};

class CashierJournalPage : public LinkedDocumentPage
{
public:
    CashierJournalPage(backend::ApiClientPtr apiClient, Json record);
    static QWidget *create(backend::ApiClientPtr apiClient, Json record, bool desktop);

private:
    QList<QPair<QString, QString>> rows() const override;
    void load() override;
};

class InvoiceRequestPage : public LinkedDocumentPage
{
public:
    InvoiceRequestPage(backend::ApiClientPtr apiClient, Json record);
    static QWidget *create(backend::ApiClientPtr apiClient, Json record, bool desktop);

private:
    QList<QPair<QString, QString>> rows() const override;
    void load() override;
};

}  // namespace kestrin::business
