/*
 * Turns the reply to an invoice-file request into a file on disk. The reply's text is picked out,
 * decoded as strict Base64 and written under a name built from the invoice's number. A caller
 * takes the payload first and checks that it is not empty, then decodes and saves; the last two
 * steps throw StateError with a text meant for the user. Nothing is kept between calls.
 */
#include "app/finance/received_invoice/received_invoice_file.h"

#include "app/backend/app_errors.h"
#include "app/finance/received_invoice/received_invoice_rules.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kestrin::finance {

namespace {

constexpr int kReceivedMaxNamePartLength = 100;

// The cut to the limit comes last, so dropped characters do not count towards it: "A/B", a tab and
// "1" give "A_B1".
QString receivedSafeNamePart(const QString &text)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString part;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            continue;
        part += reserved.contains(c) ? QChar(u'_') : c;
    }
    return part.left(kReceivedMaxNamePartLength);
}

}  // namespace

QString receivedInvoiceFileName(const ReceivedInvoice &invoice, const QString &format)
{
    return QStringLiteral("received-invoice-") + receivedSafeNamePart(receivedInvoiceNumberText(invoice)) + QLatin1Char('.')
        + format.toLower();
}

QString receivedInvoiceFilePayload(const Json &data)
{
    return backend::firstFilledText({backend::textOrFallback(backend::jsonAt(data, "fileBase64")),
                                     backend::textOrFallback(backend::jsonAt(data, "fileContent"))},
                                    QString());
}

QByteArray decodeReceivedInvoiceFile(const QString &payload)
{
    // A comma is no Base64 character, so the cut cannot fall inside the data:
    // "data:application/pdf;base64,JVBE" leaves "JVBE", and text without a comma is decoded whole.
    const qsizetype comma = payload.indexOf(QLatin1Char(','));
    const QString encoded = comma >= 0 ? payload.mid(comma + 1).trimmed() : payload;
    // Without the abort flag Qt skips invalid characters and would return damaged bytes instead of
    // an error.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw backend::StateError(QStringLiteral("发票文件内容无法解析，请稍后重试"));
    return *decoded;
}

QString receivedInvoiceMimeType(const QString &format)
{
    // The comparison is case-sensitive: "pdf" would get the general type at the end.
    if (format == QLatin1String("PDF"))
        return QStringLiteral("application/pdf");
    if (format == QLatin1String("XML"))
        return QStringLiteral("application/xml");
    if (format == QLatin1String("OFD"))
        return QStringLiteral("application/ofd");
    return QStringLiteral("application/octet-stream");
}

QString saveReceivedInvoiceFile(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        throw backend::StateError(QStringLiteral("无法创建下载目录"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = QDir(folder).filePath(fileName);
    QSaveFile file(path);
    // The final path changes only at commit; after a short write the temporary file is discarded
    // when file is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw backend::StateError(QStringLiteral("发票文件保存失败"));
    return path;
}

}  // namespace kestrin::finance
