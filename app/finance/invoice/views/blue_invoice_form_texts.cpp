/*
 * Builds the short context sentences shown when the form is opened from another business record,
 * and puts a field's text into an editor. Blank or unusable parts are dropped before joining, so
 * no separator is left dangling, and a fixed sentence stands in when nothing remains. The desktop
 * text joins everything it has, while the compact text offers its candidates in order of
 * preference.
 */
#include "app/finance/invoice/views/blue_invoice_form_texts.h"

#include "app/ui/format/amount_format.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace kestrin::finance {

namespace {

QString applicationPart(const InvoiceIssuePrefill &prefill, const std::optional<InvoiceApplicationDetail> &detail)
{
    // The number comes from the loaded detail, so a positive id alone gives no text until that
    // detail is there.
    if (prefill.invoiceApplyId.value_or(0) >= 1 && detail)
        return QStringLiteral("申请单 ") + detail->applicationNo;
    return QString();
}

}  // namespace

QString businessContextParts(const InvoiceIssuePrefill &prefill)
{
    QStringList parts;
    if (const QString no = prefill.sourceNo.value_or(QString()).trimmed(); !no.isEmpty())
        parts.append(QStringLiteral("来源单据 ") + no);
    if (const QString party = prefill.partyName.value_or(QString()).trimmed(); !party.isEmpty())
        parts.append(QStringLiteral("客户 ") + party);
    // A zero or negative amount is treated like a missing one.
    if (prefill.applyAmount && prefill.applyAmount->isPositive())
        parts.append(QStringLiteral("建议金额 ") + ui::formatAmount(*prefill.applyAmount));
    return parts.join(QStringLiteral("  ·  "));
}

QString desktopBusinessContextText(const InvoiceIssuePrefill &prefill, const std::optional<InvoiceApplicationDetail> &detail)
{
    QStringList parts;
    if (const QString known = businessContextParts(prefill); !known.isEmpty())
        parts.append(known);
    if (const QString application = applicationPart(prefill, detail); !application.isEmpty())
        parts.append(application);
    return parts.isEmpty() ? QStringLiteral("已带入业务协同信息，提交后会自动关联当前业务单据。") : parts.join(QStringLiteral("  ·  "));
}

QString compactBusinessContextNote(const InvoiceIssuePrefill &prefill)
{
    return prefill.invoiceApplyId.value_or(0) >= 1 ? QStringLiteral("当前入口来自业务协同，已尝试带入已有申请单和业务信息。")
                                                   : QStringLiteral("当前入口来自业务协同，提交后会自动关联当前业务单据。");
}

QString compactBusinessContextText(const InvoiceIssuePrefill &prefill, const std::optional<InvoiceApplicationDetail> &detail)
{
    return backend::firstFilledText({businessContextParts(prefill), applicationPart(prefill, detail)},
                                    QStringLiteral("已带入业务上下文。"));
}

void syncEditorText(QLineEdit *editor, const QString &text)
{
    // The binder may sync the very editor being typed in. Without the comparison, a letter typed
    // mid-text would throw the caret to the end.
    if (editor && editor->text() != text)
        editor->setText(text);  // the caret goes to the end
}

void syncEditorText(QPlainTextEdit *editor, const QString &text)
{
    // setPlainText emits textChanged, which the binder writes back to the form; stopping on equal
    // text ends that round trip.
    if (!editor || editor->toPlainText() == text)
        return;
    editor->setPlainText(text);
    editor->moveCursor(QTextCursor::End);
}

}  // namespace kestrin::finance
