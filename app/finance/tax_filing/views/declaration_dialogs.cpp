/*
 * Builds the contents of two read-only dialogs about a filing task and shows them as centered
 * dialogs. Both contents start from dialogLayout, which supplies the header, a scrolling middle
 * and an empty footer; the builders then add cards of label and value rows, a note and the
 * buttons. Whether the task is a financial report decides the wording and whether amounts appear.
 * The builders know nothing of the dialog around them: buttons only run the callbacks they are
 * given, and the show functions tie those to closing the dialog.
 */
#include "app/finance/tax_filing/views/declaration_dialogs.h"

#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/ui/controls/centered_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

namespace {

// Later messages are left out, so of 11 the first 8 appear, in the snapshot's order.
constexpr int kMaxValidationRows = 8;

using Rows = QList<std::pair<QString, QString>>;

QWidget *detailRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("desktop-tax-filing-detail-row"));
    rowWidget->setAccessibleName(label);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 2, 0, 2);
    // The fixed width lines the values up across rows, and the top alignment keeps the label
    // beside the first line of a value that wraps.
    QLabel *name = filingLabel(label, style::kSecondaryText, 13, false, rowWidget);
    name->setFixedWidth(style::kValueLabelWidth);
    row->addWidget(name, 0, Qt::AlignTop);
    QLabel *text = filingLabel(value, style::kDarkText, 13, true, rowWidget);
    text->setObjectName(QStringLiteral("desktop-tax-filing-detail-value"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(text, 1);
    return rowWidget;
}

// Rows appear in list order, and duplicate labels are kept as separate rows.
QWidget *sectionCard(const QString &title, const Rows &rows, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const auto &[label, value] : rows)
        column->addWidget(detailRow(label, value, content));
    return titledFilingCard(title, content, parent);
}

QString yuan(const Quantity &amount)
{
    return formatTaxAmount(amount) + QStringLiteral(" 元");
}

// Header with title and chip, a scrolling middle and a footer.
struct DialogLayout
{
    // The widget to hand back. Both layouts below live inside its widget tree, so they are valid
    // only as long as it is.
    QWidget *content;
    QVBoxLayout *middle;
    QHBoxLayout *footer;
};

// The key names the content widget and is the prefix of the title's and chip's object names;
// callers extend it in the same way for their notes and buttons.
DialogLayout dialogLayout(const QString &key, const QString &title, const QString &chip, QWidget *parent)
{
    auto *content = new QWidget(parent);
    content->setObjectName(key);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    QLabel *titleLabel = filingLabel(title, style::kDarkText, 17, true, content);
    titleLabel->setObjectName(key + QStringLiteral("-title"));
    header->addWidget(titleLabel, 1);
    QLabel *chipLabel = toneChip(chip, content);
    chipLabel->setObjectName(key + QStringLiteral("-chip"));
    header->addWidget(chipLabel);
    column->addLayout(header);
    auto *scroll = new QScrollArea(content);
    // Lets the middle follow the viewport's width, so long values wrap, and grow as callers add
    // cards after this function has returned.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *middleWidget = new QWidget(scroll);
    auto *middle = new QVBoxLayout(middleWidget);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(10);
    // The layout is installed before this call, as QScrollArea requires for the widget to become
    // visible. The scroll area owns the widget from here on.
    scroll->setWidget(middleWidget);
    // The stretch gives spare height to the middle alone, which keeps header and footer in view
    // while the cards scroll.
    column->addWidget(scroll, 1);
    auto *footer = new QHBoxLayout;
    column->addLayout(footer);
    return {content, middle, footer};
}

QLabel *noteLabel(const QString &text, const QString &key, QWidget *parent)
{
    QLabel *note = filingLabel(text, style::kSecondaryText, 12, false, parent);
    note->setObjectName(key);
    note->setWordWrap(true);
    return note;
}

}  // namespace

// Two independent flags steer the text: report picks the reporting or the tax filing wording, and
// declared picks the result or the check before submission. A new caption usually needs a value
// for each combination.
QWidget *declarationSnapshotContent(const FilingTask &task, const DeclarationSnapshot &snapshot, std::function<void()> onClose, QWidget *parent)
{
    const bool declared = isDeclaredOrProcessing(task);
    const bool report = isFinancialReportTask(task);
    const QString title = report ? (declared ? QStringLiteral("报送结果详情") : QStringLiteral("报送数据核对"))
                                 : (declared ? QStringLiteral("申报结果详情") : QStringLiteral("申报数据核对"));
    // A declared task shows its own status, whatever submissionReady says; the snapshot's flag
    // counts only before that.
    const QString chip = declared ? filingStatusLabel(task) : snapshot.submissionReady ? QStringLiteral("可提交") : QStringLiteral("待处理");
    const QString key = QStringLiteral("desktop-tax-filing-snapshot-dialog");
    const DialogLayout layout = dialogLayout(key, title, chip, parent);

    Rows first{{report ? QStringLiteral("报送事项") : QStringLiteral("申报事项"), task.taxType}, {QStringLiteral("所属期"), task.period}};
    if (!report) {
        // The same payableAmount is captioned as an estimate ("预计") until the task is declared.
        // Financial reports skip the amounts altogether.
        first.append({declared ? payableAmountLabel(task) + QStringLiteral("金额") : QStringLiteral("预计") + payableAmountLabel(task),
                      yuan(task.payableAmount)});
        // A paid amount of zero gets no row, and neither does one on an undeclared task.
        if (declared && paidAmountOf(task).isPositive())
            first.append({paidAmountLabel(task) + QStringLiteral("金额"), yuan(paidAmountOf(task))});
    }
    // Before declaration the row shows the snapshot's status as it stands, not a label made from
    // the task.
    first.append({report ? QStringLiteral("报送状态") : declared ? QStringLiteral("业务状态") : QStringLiteral("数据状态"),
                  declared ? filingStatusLabel(task) : snapshot.status});
    layout.middle->addWidget(sectionCard(QString(), first, layout.content));

    const QList<KeyFigure> figures = extractKeyFigures(snapshot.payload);
    // Without figures the whole card is left out, while the validation card below is always there.
    if (!figures.isEmpty()) {
        Rows rows;
        for (const KeyFigure &figure : figures)
            rows.append({figure.label, figure.value});
        layout.middle->addWidget(sectionCard(QStringLiteral("关键数据"), rows, layout.content));
    }
    Rows checks;
    for (const DeclarationValidationMessage &message : snapshot.validationMessages.mid(0, kMaxValidationRows))
        checks.append({validationLevelLabel(message.level), message.message});
    // Keeps the card from being empty: no messages at all becomes one row saying that nothing
    // unusual was found.
    if (checks.isEmpty())
        checks.append({QStringLiteral("系统校验"), QStringLiteral("暂无异常提示")});
    layout.middle->addWidget(sectionCard(QStringLiteral("校验结果"), checks, layout.content));
    // The first that applies wins: the declared task's result text, then the snapshot's submission
    // message, then the general hint.
    const QString note = declared ? declarationResultText(task)
                         : snapshot.submissionMessage.isEmpty() ? QStringLiteral("移动端展示核对摘要；复杂表单请在电脑端复核。")
                                                                : snapshot.submissionMessage;
    layout.middle->addWidget(noteLabel(note, key + QStringLiteral("-note"), layout.content));
    // Takes up leftover height, so that a few cards stay at the top instead of spreading out.
    layout.middle->addStretch(1);

    auto *close = new QPushButton(declared ? QStringLiteral("关闭") : QStringLiteral("完成核对"), layout.content);
    close->setObjectName(key + QStringLiteral("-close"));
    close->setProperty("kind", QStringLiteral("filled"));
    // The connection keeps the callback and releases it with the button. The click calls it
    // unchecked, so onClose must not be empty.
    QObject::connect(close, &QPushButton::clicked, close, std::move(onClose));
    layout.footer->addWidget(close, 1);
    return layout.content;
}

// Does not test whether the task is declared; the result wording is used for whatever task comes
// in, so the caller must choose the right one.
QWidget *declarationOutcomeContent(const FilingTask &task, std::function<void()> onOpenRecords, std::function<void()> onClose, QWidget *parent)
{
    const bool report = isFinancialReportTask(task);
    const QString key = QStringLiteral("desktop-tax-filing-outcome-dialog");
    const DialogLayout layout = dialogLayout(key, report ? QStringLiteral("报送结果摘要") : QStringLiteral("申报结果摘要"), filingStatusLabel(task), parent);
    Rows first{{report ? QStringLiteral("报送事项") : QStringLiteral("申报事项"), task.taxType},
               {QStringLiteral("所属期"), task.period},
               {report ? QStringLiteral("报送状态") : QStringLiteral("业务状态"), filingStatusLabel(task)}};
    if (!report) {
        first.append({payableAmountLabel(task) + QStringLiteral("金额"), yuan(task.payableAmount)});
        // This test and the next are independent, so a task can show a paid row, a due row, both
        // or neither.
        if (paidAmountOf(task).isPositive())
            first.append({paidAmountLabel(task) + QStringLiteral("金额"), yuan(paidAmountOf(task))});
        if (amountDue(task).isPositive())
            first.append({QStringLiteral("待缴金额"), yuan(amountDue(task))});
    } else {
        // Reports get a fixed row saying no payment is involved, where a tax filing lists its
        // amounts.
        first.append({QStringLiteral("缴款事项"), QStringLiteral("不涉及缴款")});
    }
    first.append({QStringLiteral("数据来源"), amountSourceLabel(task)});
    first.append({report ? QStringLiteral("完整报表") : QStringLiteral("完整申报表"), QStringLiteral("本系统未留存")});
    layout.middle->addWidget(sectionCard(QString(), first, layout.content));
    QLabel *result = filingLabel(declarationResultText(task), style::kDarkText, 13, false, layout.content);
    result->setObjectName(key + QStringLiteral("-result"));
    result->setWordWrap(true);
    layout.middle->addWidget(titledFilingCard(QStringLiteral("结果说明"), result, layout.content));
    layout.middle->addWidget(noteLabel(report ? QStringLiteral("税局报送结果已同步，但本系统未留存本次完整报表。可在申报记录中查看批次和处理结果。")
                                              : QStringLiteral("税局处理结果已同步，但本系统未留存本次完整申报表。可在申报记录中查看批次和处理结果。"),
                                       key + QStringLiteral("-note"), layout.content));
    layout.middle->addStretch(1);
    auto *records = new QPushButton(QStringLiteral("查看申报记录"), layout.content);
    records->setObjectName(key + QStringLiteral("-records"));
    records->setProperty("kind", QStringLiteral("outlined"));
    // Only runs the callback; closing the dialog is up to whoever supplied it.
    QObject::connect(records, &QPushButton::clicked, records, std::move(onOpenRecords));
    auto *close = new QPushButton(QStringLiteral("关闭"), layout.content);
    close->setObjectName(key + QStringLiteral("-close"));
    close->setProperty("kind", QStringLiteral("filled"));
    QObject::connect(close, &QPushButton::clicked, close, std::move(onClose));
    // Equal stretch factors share the footer's width between the two buttons.
    layout.footer->addWidget(records, 1);
    layout.footer->addWidget(close, 1);
    return layout.content;
}

// The task and snapshot are taken by value so that they live in the coroutine frame; the builder
// lambda captures them by reference, and a caller's originals may be gone while the dialog is
// open.
QCoro::Task<> showDeclarationSnapshotDialog(QWidget *context, FilingTask task, DeclarationSnapshot snapshot)
{
    co_await ui::showCenteredDialog(
        context, [&](ui::CenteredDialog *dialog) { return declarationSnapshotContent(task, snapshot, [dialog] { dialog->reject(); }, dialog); },
        style::kDialogWidth, 0.86);
}

QCoro::Task<bool> showDeclarationOutcomeDialog(QWidget *context, FilingTask task)
{
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(
        context,
        [&](ui::CenteredDialog *dialog) {
            // The button callbacks capture the dialog pointer by value because they run long after
            // this lambda has returned. Only the records button closes with a value.
            return declarationOutcomeContent(task, [dialog] { dialog->closeWith(true); }, [dialog] { dialog->reject(); }, dialog);
        },
        style::kDialogWidth, 0.86);
    // An empty optional gives false, so only the records button's true leads to the filing
    // records.
    co_return value && value->toBool();
}

}  // namespace kestrin::finance::tax_filing
