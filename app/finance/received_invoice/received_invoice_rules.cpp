/*
 * Answers the questions the received-invoice screens ask of a record or a subject, and holds the
 * code tables behind those answers. Labels, colours and filter options come from the same constant
 * tables, so a status reads alike in a row and in the filter. Lookups compare codes exactly; each
 * entry point trims, pads or upper-cases only what the parser has left as received. An unknown
 * code gives a neutral text instead of an error. The tables do not change after they are built.
 */
#include "app/finance/received_invoice/received_invoice_rules.h"

#include <QHash>

namespace kestrin::finance {

namespace {

using namespace received_colors;

// Both pointers refer to string literals. The code is plain ASCII, while the name is UTF-8 and has
// to be read with fromUtf8.
struct receivedKindEntry
{
    const char *code;
    const char *name;
};

// The kind filter's table, in the order the filter lists it.
const receivedKindEntry kReceivedKindTable[] = {
    {"81", "电子发票（增值税专用发票）"}, {"82", "电子发票（普通发票）"}, {"83", "数电机动车销售统一发票"},
    {"84", "数电纸质增值税专用发票"}, {"85", "数电纸质普通发票"}, {"87", "数电纸质机动车销售统一发票"},
    {"70", "数电二手车销售统一发票"}, {"88", "数电纸质二手车销售统一发票"}, {"51", "铁路电子客票"},
    {"61", "航空运输电子客票行程单"}, {"8208", "数电通行费发票"}, {"14", "通行费发票"},
    {"15", "二手车销售统一发票"}, {"17", "海关进口增值税专用缴款书"}, {"11", "增值税普通发票（卷票）"},
    {"03", "机动车销售统一发票"}, {"10", "增值税电子普通发票"}, {"08", "增值税电子专用发票"},
    {"04", "增值税普通发票"}, {"01", "增值税专用发票"},
};

// Each code of the kind table belongs to exactly one category here: 4 to SPECIAL, 5 to ORDINARY
// and 11 to OTHER. The extra codes "032", "32", "030" and "30" are not in that table, so the
// filter does not list them. A new kind needs an entry in both places, or it shows only under the
// empty category.
const QHash<QString, QStringList> &receivedCategoryKinds()
{
    static const QHash<QString, QStringList> kinds{
        {QStringLiteral("SPECIAL"), {"81", "84", "08", "01", "032", "32"}},
        {QStringLiteral("ORDINARY"), {"82", "85", "11", "10", "04", "030", "30"}},
        {QStringLiteral("OTHER"), {"83", "87", "70", "88", "51", "61", "8208", "14", "15", "17", "03"}},
    };
    return kinds;
}

// Short names for a row, apart from the long ones of the filter. Several codes may share a name:
// "81", "032" and "08" all read 电子专票.
const QHash<QString, QString> &receivedShortKindLabels()
{
    static const QHash<QString, QString> labels{
        {"032", "电子专票"}, {"030", "数电普票"}, {"81", "电子专票"}, {"82", "数电普票"},
        {"83", "数电机动车票"}, {"84", "数电纸质专票"}, {"85", "数电纸质普票"}, {"87", "数电纸质机动车票"},
        {"70", "数电二手车票"}, {"88", "数电纸质二手车票"}, {"51", "铁路电子客票"}, {"61", "航空电子行程单"},
        {"8208", "数电通行费票"}, {"14", "通行费发票"}, {"15", "二手车销售发票"}, {"17", "海关缴款书"},
        {"11", "增值税卷票"}, {"03", "机动车销售发票"}, {"10", "电子普票"}, {"08", "电子专票"},
        {"04", "纸质普票"}, {"01", "纸质专票"},
    };
    return labels;
}

// The colour is held by address and read at lookup, so a table does not copy a QColor while static
// objects are being set up.
struct receivedVocabularyEntry
{
    const char *code;
    const char *label;
    const QColor *color;
};

// The array length is deduced from the table, so adding a row needs no other change. The first
// match wins, and a code without a row gets otherLabel in grey.
template <size_t N>
ReceivedStatusLook receivedLookUp(const receivedVocabularyEntry (&table)[N], const QString &code, const QString &otherLabel)
{
    for (const receivedVocabularyEntry &entry : table)
        if (code == QLatin1String(entry.code))
            return ReceivedStatusLook{QString::fromUtf8(entry.label), *entry.color};
    return ReceivedStatusLook{otherLabel, grey};
}

// The order of the rows is also the order of the deduction filter. UNKNOWN has no row:
// deductionStatusLook reaches its text through the fallback.
const receivedVocabularyEntry kReceivedDeductionStatuses[] = {
    {"AVAILABLE", "待勾选抵扣", &amber},
    {"SELECTED", "已勾选抵扣", &green},
    {"NON_DEDUCTIBLE_SELECTED", "已选择不抵扣", &blue},
    {"NOT_YET_SELECTABLE", "未到勾选日期", &blue},
    {"NON_DEDUCTIBLE_PENDING", "不抵扣未勾选", &amber},
    {"NOT_DEDUCTIBLE", "税局判定不得抵扣", &grey},
};

const receivedVocabularyEntry kReceivedRedStatuses[] = {
    {"NOT_RED", "未红冲", &green}, {"ALREADY_RED", "已红冲", &amber}, {"REDING", "红冲中", &blue},
    {"RED_FAIL", "红冲失败", &red}, {"PART_RED", "部分红冲", &amber},
};

const receivedVocabularyEntry kReceivedVoidStatuses[] = {
    {"NOT_DESTROY", "未作废", &green}, {"ALREADY_DESTROY", "已作废", &red},
    {"DESTROYING", "作废中", &amber}, {"DESTROY_FAIL", "作废失败", &red},
};

const receivedVocabularyEntry kReceivedSyncLogStatuses[] = {
    {"SUCCESS", "成功", &green}, {"PROCESSING", "归集中", &blue}, {"PARTIAL", "部分成功", &amber},
    {"FAILED", "失败", &red}, {"EXPIRED", "已超时", &red},
};

}  // namespace

// The type may be a code or Chinese text: " general " matches after trimming and upper-casing,
// 一般纳税人 through the part 一般.
bool isGeneralTaxpayer(const TaxpayerSubject &subject)
{
    const QString type = subject.taxpayerType.trimmed().toUpper();
    return type == QLatin1String("GENERAL") || type == QLatin1String("GENERAL_TAXPAYER")
        || subject.taxpayerType.contains(QStringLiteral("一般"));
}

// Not the opposite of isGeneralTaxpayer: an empty or unfamiliar type is neither, so test for the
// one that is meant.
bool isSmallScaleTaxpayer(const TaxpayerSubject &subject)
{
    const QString type = subject.taxpayerType.trimmed().toUpper();
    return type == QLatin1String("SMALL_SCALE") || type == QLatin1String("SMALL")
        || subject.taxpayerType.contains(QStringLiteral("小规模"));
}

// Both conditions are needed: an AVAILABLE invoice that is not deductible is not offered, nor is a
// deductible one already SELECTED.
bool isSelectableForDeduction(const ReceivedInvoice &invoice)
{
    return invoice.deductible && invoice.deductionStatus == QLatin1String("AVAILABLE");
}

// A valid amount of zero or less counts as not given. With tax 13.00, a valid amount of 0 gives
// 13.00 and one of 6.50 gives 6.50.
Quantity effectiveTaxAmount(const ReceivedInvoice &invoice)
{
    return invoice.validTaxAmount.isPositive() ? invoice.validTaxAmount : invoice.taxAmount;
}

QString receivedInvoiceNumberText(const ReceivedInvoice &invoice)
{
    return backend::firstFilledText({invoice.electronicInvoiceNo, invoice.invoiceNo, invoice.invoiceCode}, QStringLiteral("-"));
}

QString receivedInvoiceKindLabel(const ReceivedInvoice &invoice)
{
    QString code = invoice.providerInvoiceTypeCode.trimmed();
    if (code.isEmpty())
        code = invoice.invoiceKind.trimmed();
    // Restores a lost leading zero: "4" becomes "04" and is found as 纸质普票. Longer codes are left
    // alone.
    if (code.size() == 1)
        code.prepend(QLatin1Char('0'));
    if (const auto found = receivedShortKindLabels().constFind(code); found != receivedShortKindLabels().constEnd())
        return *found;
    // An unlisted code stays visible to the user: "99" gives "票种 99".
    return code.isEmpty() ? QStringLiteral("-") : QStringLiteral("票种 ") + code;
}

ReceivedStatusLook deductionStatusLook(const QString &status)
{
    // The status is not normalised here, since parseReceivedInvoice has upper-cased it already;
    // other callers must pass it in upper case.
    return receivedLookUp(kReceivedDeductionStatuses, status, QStringLiteral("未获取状态"));
}

ReceivedStatusLook redStatusLook(const QString &redFlag) { return receivedLookUp(kReceivedRedStatuses, redFlag.trimmed().toUpper(), QStringLiteral("-")); }

ReceivedStatusLook voidStatusLook(const QString &invalidFlag)
{
    return receivedLookUp(kReceivedVoidStatuses, invalidFlag.trimmed().toUpper(), QStringLiteral("-"));
}

ReceivedStatusLook syncLogStatusLook(const QString &status) { return receivedLookUp(kReceivedSyncLogStatuses, status, QStringLiteral("-")); }

QString syncModeLabel(const QString &syncMode)
{
    // Every mode other than the exact "MONTH" reads as a daily one.
    return syncMode == QLatin1String("MONTH") ? QStringLiteral("按月同步") : QStringLiteral("按日同步");
}

const QList<ReceivedFilterOption> &invoiceCategoryOptions()
{
    static const QList<ReceivedFilterOption> options{
        {QString(), QStringLiteral("全部类别")},
        {QStringLiteral("SPECIAL"), QStringLiteral("专用发票")},
        {QStringLiteral("ORDINARY"), QStringLiteral("普通发票")},
        {QStringLiteral("OTHER"), QStringLiteral("其他票据")},
    };
    return options;
}

QList<ReceivedFilterOption> invoiceKindOptions(const QString &category)
{
    // An unknown category gives an empty code list and so no options, unlike the empty category,
    // which skips the test. The result has no entry for "all".
    const QStringList codes = receivedCategoryKinds().value(category);
    QList<ReceivedFilterOption> options;
    for (const receivedKindEntry &entry : kReceivedKindTable) {
        const QString code = QString::fromLatin1(entry.code);
        if (category.isEmpty() || codes.contains(code))
            options.append({code, code + QLatin1Char(' ') + QString::fromUtf8(entry.name)});
    }
    return options;
}

const QList<ReceivedFilterOption> &deductionStatusOptions()
{
    static const QList<ReceivedFilterOption> options = [] {
        QList<ReceivedFilterOption> list{{QString(), QStringLiteral("全部抵扣状态")}};
        // Built from the status table, so a new status appears in the filter by itself. UNKNOWN is
        // added by hand because the table lacks it: 1 + 6 + 1 entries.
        for (const receivedVocabularyEntry &entry : kReceivedDeductionStatuses)
            list.append({QString::fromLatin1(entry.code), QString::fromUtf8(entry.label)});
        list.append({QStringLiteral("UNKNOWN"), QStringLiteral("未获取状态")});
        return list;
    }();
    return options;
}

}  // namespace kestrin::finance
