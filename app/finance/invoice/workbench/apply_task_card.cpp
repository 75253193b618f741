/*
 * Builds the card for one collaborative invoice request out of the record it is given, once, in
 * the constructor; nothing here updates a card afterwards, so a changed task needs a new card.
 * Badge text and badge colour come from two separate decisions: the text from the word table
 * below, the colour from normalizeApplyTaskStatus. A new status word therefore has to be
 * considered in both places, or the pill can pair a label with a colour that doesn't belong to it.
 */
#include "app/finance/invoice/workbench/apply_task_card.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/amount_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// The word lists are views on arrays that live as long as the static table holding them. A
// BadgeRow copied out of a shorter-lived one would point at dead words.
struct BadgeRow
{
    std::initializer_list<const char *> equals;
    std::initializer_list<const char *> contains;
    const char *label;
};

std::optional<QString> badgeLabelOf(const QString &text)
{
    // Row order is part of the rule, because the first matching row wins: a text holding both
    // "待开票" and "失败" gets "待开票" from the second row.
    static const BadgeRow rows[] = {
        {{"DRAFT", "CREATED"}, {"待补齐"}, "待开票"},
        {{"INIT", "PENDING", "PROCESSING", "READY", "TODO"}, {"待开票"}, "待开票"},
        {{"REJECTED", "FAILED", "ERROR"}, {"失败", "驳回", "异常"}, "失败"},
        {{"ISSUED", "SUCCESS", "COMPLETED"}, {"成功", "完成", "已开票"}, "成功"},
    };
    for (const BadgeRow &row : rows) {
        // Status codes must match whole and in upper case, as the caller upper-cases the text; the
        // Chinese words may stand anywhere in it.
        for (const char *word : row.equals)
            if (text == QLatin1String(word))
                return QString::fromUtf8(row.label);
        for (const char *word : row.contains)
            if (text.contains(QString::fromUtf8(word)))
                return QString::fromUtf8(row.label);
    }
    return std::nullopt;
}

}  // namespace

QString applyTaskBadgeLabel(const InvoiceApplyTask &task)
{
    // A field with unknown text doesn't end the search. With status "CANCELLED", code "-" and
    // label "已开票", the first matches no row, the second is skipped and the third gives "成功".
    for (const QString &raw : {task.status, task.taskStatusCode, task.taskStatusLabel}) {
        const QString text = raw.trimmed().toUpper();
        if (text.isEmpty() || text == QLatin1String("-"))
            continue;
        if (const auto label = badgeLabelOf(text))
            return *label;
    }
    return QStringLiteral("待开票");
}

QColor applyTaskBadgeColor(const InvoiceApplyTask &task)
{
    const QString status = normalizeApplyTaskStatus(task);
    if (status == QLatin1String("todo"))
        return QColor("#F57C00");
    if (status == QLatin1String("failed"))
        return QColor("#E53935");
    if (status == QLatin1String("success"))
        return QColor("#2E7D32");
    return QColor("#667085");
}

QString applyTaskSubmitter(const InvoiceApplyTask &task)
{
    return backend::firstFilledText({task.currentOwnerName, task.currentHandlerName}, QStringLiteral("-"));
}

ApplyTaskCard::ApplyTaskCard(const InvoiceApplyTask &task, QWidget *parent) : InvoiceTapArea(parent)
{
    setObjectName(QStringLiteral("desktop-invoice-apply-task-") + QString::number(task.id));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->addWidget(invoiceWrappedText(QStringLiteral("来源：") + task.sourceTypeLabel + QLatin1Char(' ') + task.sourceNo,
                            QStringLiteral("font-size:14px;font-weight:700;color:#1F2937;"), this),
                   1);
    top->addWidget(InvoiceStatusPill(applyTaskBadgeLabel(task), applyTaskBadgeColor(task), this), 0, Qt::AlignTop);
    column->addLayout(top);
    column->addSpacing(8);
    // With neither name filled, the line keeps its "抬头：" prefix with nothing after it.
    const QString buyer = backend::firstFilledText({task.buyerName, task.partyName}, QString());
    column->addWidget(invoiceWrappedText(QStringLiteral("抬头：") + buyer + QStringLiteral("     金额：") + ui::formatAmount(task.applyAmount),
                               QStringLiteral("font-size:12px;font-weight:600;color:#475467;"), this));
    column->addSpacing(6);
    const QString taxNo = task.buyerTaxNo.trimmed();
    const QString email = task.email.trimmed();
    // The line is left out when both values are blank; when one is, "-" stands in for it. Its
    // spacing is added inside the branch, so leaving it out doesn't double the gap.
    if (!taxNo.isEmpty() || !email.isEmpty()) {
        QLabel *line = invoiceWrappedText(QStringLiteral("税号：") + (taxNo.isEmpty() ? QStringLiteral("-") : taxNo) + QStringLiteral("    邮箱：")
                                    + (email.isEmpty() ? QStringLiteral("-") : email) + QLatin1Char(' '),
                                QStringLiteral("font-size:12px;color:#667085;"), this);
        line->setObjectName(QStringLiteral("desktop-invoice-apply-task-tax-line"));
        column->addWidget(line);
        column->addSpacing(6);
    }
    column->addWidget(invoiceWrappedText(QStringLiteral("协同提交时间：") + task.applicationTime + QStringLiteral("    提交人：") + applyTaskSubmitter(task),
                               QStringLiteral("font-size:12px;color:#667085;"), this));
}

}  // namespace kestrin::finance
