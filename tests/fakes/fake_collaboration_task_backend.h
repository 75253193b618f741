#pragma once
// The endpoints the collaboration task forms use, each answering the backend's envelope around
// data that a test sets: the cashier accounts, fund journals and invoice requests, the invoice
// templates, the source documents, the outbound bill page and the task and bind posts. Writes
// answer with a new id. Any route can be made to fail with a message or be delayed.

#include "fakes/fake_http_server.h"

#include <QHash>

namespace kestrin::fakes {

class FakeCollaborationTaskBackend
{
public:
    using Json = nlohmann::ordered_json;

    static QString accountsPath() { return QStringLiteral("/financial/cashier/accounts/page"); }
    static QString journalsPath() { return QStringLiteral("/financial/cashier/fund-journals"); }
    static QString journalPagePath() { return QStringLiteral("/financial/cashier/fund-journals/page"); }
    static QString invoiceRequestPagePath() { return QStringLiteral("/invoice/requests/page"); }
    static QString templatesPath() { return QStringLiteral("/invoice/config/template"); }
    static QString receiptTaskPath() { return QStringLiteral("/biz/collaboration/receipt-task"); }
    static QString invoiceTaskPath() { return QStringLiteral("/biz/collaboration/invoice-task"); }

    // Installs the lists (empty) and the posts listed above.
    explicit FakeCollaborationTaskBackend(FakeBackend &server);

    // What a GET of the path answers as its `data` (any JSON, so a non-list can be tried); installs
    // the route when it is new (a source document such as "/biz/sales-order/12").
    void setData(const QString &path, Json data);
    // The route answers with the backend's error envelope carrying this message.
    void setFailure(const QString &path, const QString &message) { m_failures[path] = message; }
    void clearFailure(const QString &path) { m_failures.remove(path); }
    void setDelayMs(const QString &path, int delayMs) { m_delays[path] = delayMs; }

private:
    FakeResponse answer(const QString &path, Json data) const;

    FakeBackend &m_server;
    QHash<QString, Json> m_data;
    QHash<QString, QString> m_failures;
    QHash<QString, int> m_delays;
};

} // namespace kestrin::fakes
