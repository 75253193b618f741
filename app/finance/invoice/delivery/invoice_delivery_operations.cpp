// The repository's reads and writes of one issued result: the result, its files, the file sync from
// the tax bureau and the e-mail delivery.
#include "app/backend/app_errors.h"
#include "app/backend/path_segment.h"
#include "app/finance/invoice/http_invoice_repository.h"
#include "app/finance/invoice/invoice_reply_lists.h"

namespace kestrin::finance {

using backend::ApiClientPtr;
using backend::asStringKeyedMap;
using backend::jsonAt;

namespace {

// The mail calls have no answer for a missing serial: they refuse it before any request.
QString requiredSerial(const QString &serialNo)
{
    const QString serial = serialNo.trimmed();
    if (serial.isEmpty())
        throw backend::ArgumentError(QStringLiteral("缺少开票流水号"));
    return serial;
}

// "/invoice/results/" + the serial as one path segment.
QString serialPath(const char *collection, const QString &serialNo, const char *tail = "")
{
    return QString::fromLatin1(collection) + backend::pathSegment(serialNo) + QString::fromLatin1(tail);
}

std::optional<IssuedInvoiceResult> resultOfReply(const Json &reply)
{
    const Json data = asStringKeyedMap(jsonAt(reply, "data"));
    if (data.empty())
        return std::nullopt;
    return parseIssuedInvoiceResult(data);
}

}  // namespace

QCoro::Task<std::optional<IssuedInvoiceResult>> HttpInvoiceRepository::fetchIssuedResult(QString serialNo)
{
    const QString serial = serialNo.trimmed();
    if (serial.isEmpty())
        co_return std::nullopt;
    const ApiClientPtr client = m_client;
    co_return resultOfReply(co_await backend::getJson(*client, serialPath("/invoice/results/", serial)));
}

QCoro::Task<QList<InvoiceFile>> HttpInvoiceRepository::fetchInvoiceFiles(QString serialNo)
{
    const QString serial = serialNo.trimmed();
    if (serial.isEmpty())
        co_return QList<InvoiceFile>();
    const ApiClientPtr client = m_client;
    const Json reply = co_await backend::getJson(*client, serialPath("/invoice/files/", serial));
    co_return dataListOf<InvoiceFile>(reply, "data", parseInvoiceFile);
}

QCoro::Task<std::optional<IssuedInvoiceResult>> HttpInvoiceRepository::syncInvoiceFiles(QString serialNo)
{
    const QString serial = serialNo.trimmed();
    if (serial.isEmpty())
        co_return std::nullopt;
    const ApiClientPtr client = m_client;
    // The backend fetches the issued invoice's number and files from the tax bureau: it copies what
    // the bureau already holds, so asking twice changes nothing. A read sent as POST, never held.
    co_return resultOfReply(
        co_await backend::postRead(*client, serialPath("/invoice/results/", serial, "/sync-files"), {}, Json::object()));
}

QCoro::Task<MailDelivery> HttpInvoiceRepository::fetchMailDelivery(QString serialNo)
{
    const QString serial = requiredSerial(serialNo);
    const ApiClientPtr client = m_client;
    const Json reply = co_await backend::getJson(*client, serialPath("/invoice/results/", serial, "/mail-delivery"));
    co_return parseMailDelivery(asStringKeyedMap(jsonAt(reply, "data")));
}

QCoro::Task<MailDelivery> HttpInvoiceRepository::sendInvoiceMail(QString serialNo, QString address, const QObject *owner)
{
    const QString serial = requiredSerial(serialNo);
    const ApiClientPtr client = m_client;
    const Json reply = co_await backend::postChange(
        *client, backend::ChangeRequest{{backend::changeKey(u"invoice-mail", serial)}, QStringLiteral("发送发票邮件"), owner},
        serialPath("/invoice/results/", serial, "/mail-delivery"), {}, Json{{"recipientEmail", address.trimmed().toStdString()}});
    co_return parseMailDelivery(asStringKeyedMap(jsonAt(reply, "data")));
}

}  // namespace kestrin::finance
