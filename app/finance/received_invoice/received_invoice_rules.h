// The small rules every received-invoice screen applies to a record or a subject: taxpayer types,
// selectability and effective tax, the number and kind texts, the status vocabularies with their
// colours, and the kind and category tables of the filters.
#pragma once

#include "app/finance/invoice/invoice_records.h"
#include "app/finance/received_invoice/received_invoice_records.h"

#include <QColor>
#include <QStringList>

namespace kestrin::finance {

// The status colours of the received-invoice screens.
namespace received_colors {
inline const QColor amber{0xD4, 0x7A, 0x10};
inline const QColor green{0x16, 0x84, 0x5B};
inline const QColor blue{0x2D, 0x6F, 0xC2};
inline const QColor red{0xC8, 0x3B, 0x36};
inline const QColor grey{0x8B, 0x98, 0xA9};
}  // namespace received_colors

bool isGeneralTaxpayer(const TaxpayerSubject &subject);
bool isSmallScaleTaxpayer(const TaxpayerSubject &subject);
bool isSelectableForDeduction(const ReceivedInvoice &invoice);
Quantity effectiveTaxAmount(const ReceivedInvoice &invoice);
QString receivedInvoiceNumberText(const ReceivedInvoice &invoice);
QString receivedInvoiceKindLabel(const ReceivedInvoice &invoice);

struct ReceivedStatusLook
{
    QString label;
    QColor color;
};

ReceivedStatusLook deductionStatusLook(const QString &status);
ReceivedStatusLook redStatusLook(const QString &redFlag);
ReceivedStatusLook voidStatusLook(const QString &invalidFlag);
ReceivedStatusLook syncLogStatusLook(const QString &status);
QString syncModeLabel(const QString &syncMode);

inline QString deductionStatusLabel(const QString &status) { return deductionStatusLook(status).label; }
inline QColor deductionStatusColor(const QString &status) { return deductionStatusLook(status).color; }
inline QString redStatusLabel(const QString &redFlag) { return redStatusLook(redFlag).label; }
inline QColor redStatusColor(const QString &redFlag) { return redStatusLook(redFlag).color; }
inline QString voidStatusLabel(const QString &invalidFlag) { return voidStatusLook(invalidFlag).label; }
inline QColor voidStatusColor(const QString &invalidFlag) { return voidStatusLook(invalidFlag).color; }

struct ReceivedFilterOption
{
    QString value;  // empty for "all"
    QString label;
};

// 全部类别 then SPECIAL, ORDINARY and OTHER.
const QList<ReceivedFilterOption> &invoiceCategoryOptions();
// The kinds of the category, in table order (every kind for the empty category); each label is
// the code, a blank and the name.
QList<ReceivedFilterOption> invoiceKindOptions(const QString &category);
// 全部抵扣状态 then the seven statuses.
const QList<ReceivedFilterOption> &deductionStatusOptions();

}  // namespace kestrin::finance
