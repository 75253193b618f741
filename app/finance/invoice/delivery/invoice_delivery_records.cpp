/*
 * Turns backend replies about an issued invoice into records and derives from them the addresses,
 * decisions and texts the delivery page needs. The functions share no changing state: each works
 * on its arguments and returns a new value. Raw address text goes through normalizeInvoiceFileUrl,
 * which unwraps Base64 and hands web addresses to rewriteUnroutableHost. Records read by
 * parseInvoiceFile fill the gaps of a result in mergeInvoiceFileUrls, and needsFileSync then
 * judges what is still lacking.
 */
#include "app/finance/invoice/delivery/invoice_delivery_records.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace kestrin::finance {

using backend::jsonAt;
using backend::readJsonBool;
using backend::readJsonInt;
using backend::textOrFallback;

namespace {

bool hasFileUrlPrefix(const QString &text)
{
    // The match is case-sensitive and at the very start, so normalizeInvoiceFileUrl trims its
    // input before asking.
    for (const char *prefix : {"http://", "https://", "data:", "blob:"})
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// An address that carries its file or names one in this program: nothing to rewrite. Such an
// address may hold a whole PDF, so it is never parsed.
bool isInlineFileUrl(const QString &text)
{
    return text.startsWith(QLatin1String("data:")) || text.startsWith(QLatin1String("blob:"));
}

std::optional<QString> decodedBase64Text(const QString &text)
{
    // Aborting on errors is what tells Base64 from other text: a character outside the alphabet
    // gives no result instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return result;
}

}  // namespace

InvoiceFile parseInvoiceFile(const Json &map)
{
    // Upper case matters because mergeInvoiceFileUrls compares the type exactly: " pdf " from the
    // backend still matches "PDF". The address is left untrimmed here and trimmed when it is
    // merged.
    return {textOrFallback(jsonAt(map, "fileType")).trimmed().toUpper(), textOrFallback(jsonAt(map, "fileUrl"))};
}

MailDelivery parseMailDelivery(const Json &map)
{
    MailDelivery delivery;
    delivery.mailEnabled = readJsonBool(jsonAt(map, "mailEnabled"), false);
    delivery.id = readJsonInt(jsonAt(map, "id"), 0);
    delivery.recipientEmail = textOrFallback(jsonAt(map, "recipientEmail"));
    delivery.status = readJsonInt(jsonAt(map, "status"), 0);
    delivery.statusName = textOrFallback(jsonAt(map, "statusName"));
    delivery.attemptCount = readJsonInt(jsonAt(map, "attemptCount"), 0);
    delivery.maxAttempts = readJsonInt(jsonAt(map, "maxAttempts"), 0);
    delivery.sentAt = textOrFallback(jsonAt(map, "sentAt"));
    delivery.lastError = textOrFallback(jsonAt(map, "lastError"));
    return delivery;
}

QString normalizeInvoiceFileUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Must come before hasFileUrlPrefix, which also accepts data: and blob: and would send the
    // whole file on to QUrl parsing.
    if (isInlineFileUrl(trimmed))
        return trimmed;
    if (hasFileUrlPrefix(trimmed))
        return rewriteUnroutableHost(trimmed);
    if (const auto decoded = decodedBase64Text(trimmed); decoded && hasFileUrlPrefix(*decoded))
        return rewriteUnroutableHost(*decoded);
    // Other text comes back trimmed but unchecked, so a non-empty result does not prove a usable
    // address. Callers that show or open it test the scheme themselves.
    return trimmed;
}

QString rewriteUnroutableHost(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QUrl url(trimmed, QUrl::StrictMode);
    // Only the host is compared, so the same digits in a path or query stay. Port, path and query
    // survive the change of host.
    if (!url.isValid() || url.host() != QLatin1String("0.0.0.0"))
        return trimmed;
    url.setHost(QStringLiteral("127.0.0.1"));
    return url.toString();
}

bool isViewableScheme(const QString &scheme)
{
    const QString lower = scheme.trimmed().toLower();
    for (const char *viewable : {"http", "https", "data", "blob", "about"})
        if (lower == QLatin1String(viewable))
            return true;
    return false;
}

IssuedInvoiceResult mergeInvoiceFileUrls(IssuedInvoiceResult result, const QList<InvoiceFile> &files)
{
    // An address already present is kept. A blank one is cleared first, so spaces alone end up as
    // an empty string when no file matches.
    const auto fill = [&files](QString &url, const char *type) {
        if (!url.trimmed().isEmpty())
            return;
        url.clear();
        for (const InvoiceFile &file : files) {
            if (file.fileType == QLatin1String(type) && !file.fileUrl.trimmed().isEmpty()) {
                url = file.fileUrl.trimmed();
                return;
            }
        }
    };
    fill(result.pdfUrl, "PDF");
    fill(result.xmlUrl, "XML");
    fill(result.ofdUrl, "OFD");
    return result;
}

bool needsFileSync(const IssuedInvoiceResult &result)
{
    if (!isResultSuccess(result))
        return false;
    // Either number is enough, but all three addresses are required: a result with one number, a
    // PDF and an XML still needs a sync for its OFD.
    const bool noNumber = result.invoiceNo.trimmed().isEmpty() && result.electronicInvoiceNo.trimmed().isEmpty();
    const bool missingFile = result.pdfUrl.trimmed().isEmpty() || result.ofdUrl.trimmed().isEmpty() || result.xmlUrl.trimmed().isEmpty();
    return noNumber || missingFile;
}

bool isValidMailAddress(const QString &address)
{
    // Spaces are not allowed anywhere, so the caller trims first. A domain without a dot fails.
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(address).hasMatch();
}

QString mailDeliveryStatusText(const MailDelivery &delivery)
{
    const QString name = delivery.statusName.trimmed();
    if (!name.isEmpty())
        return name;
    return delivery.id < 1 ? QStringLiteral("尚未发送") : QStringLiteral("处理中");
}

QColor mailDeliveryStatusColor(qint64 status)
{
    switch (status) {
    case 1:
        return QColor("#F57C00");
    case 2:
        return QColor("#1565C0");
    case 3:
        return QColor("#2E7D32");
    case 4:
        return QColor("#E53935");
    default:
        return QColor("#667085");
    }
}

QString formatDeliveryTime(const QString &text)
{
    QString time = text.trimmed();
    if (time.isEmpty())
        return QStringLiteral("-");
    // Only the first T is replaced. The cut at 19 characters, the length of "2024-03-05 10:20:30",
    // drops fractions and offset without converting the time zone; a bare date is shorter and
    // stays whole.
    if (const qsizetype t = time.indexOf(QLatin1Char('T')); t >= 0)
        time[t] = QLatin1Char(' ');
    return time.size() > 19 ? time.left(19) : time;
}

QString mailAttemptsText(const MailDelivery &delivery)
{
    return QStringLiteral("%1 / %2").arg(delivery.attemptCount).arg(delivery.maxAttempts > 0 ? delivery.maxAttempts : 4);
}

}  // namespace kestrin::finance
