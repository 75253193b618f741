// Pure helpers of the form's two layouts: the business-context texts, the drop-down choices of
// subjects and shops, and the one rule by which an editor follows its field.
#pragma once

#include "app/finance/invoice/invoice_issue_records.h"

#include <QSet>

class QLineEdit;
class QPlainTextEdit;

namespace kestrin::finance {

// Items whose trimmed key is non-empty, not "-" and not taken yet, in list order.
template <typename Item, typename Key>
QList<Item> distinctByKey(const QList<Item> &items, Key key)
{
    QList<Item> kept;
    QSet<QString> seen;
    for (const Item &item : items) {
        const QString k = key(item).trimmed();
        if (k.isEmpty() || k == QLatin1String("-") || seen.contains(k))
            continue;
        seen.insert(k);
        kept.append(item);
    }
    return kept;
}

// The parts "来源单据 …", "客户 …", "建议金额 …" that apply, joined by "  ·  ".
QString businessContextParts(const InvoiceIssuePrefill &prefill);
// The desktop banner: the parts and "申请单 …" when the application is loaded, or the fallback text.
QString desktopBusinessContextText(const InvoiceIssuePrefill &prefill, const std::optional<InvoiceApplicationDetail> &detail);
// The compact card's two lines.
QString compactBusinessContextNote(const InvoiceIssuePrefill &prefill);
QString compactBusinessContextText(const InvoiceIssuePrefill &prefill, const std::optional<InvoiceApplicationDetail> &detail);

// A field that already shows the text keeps its caret and selection; another gets the text with the
// caret at its end.
void syncEditorText(QLineEdit *editor, const QString &text);
void syncEditorText(QPlainTextEdit *editor, const QString &text);

}  // namespace kestrin::finance
