/*
 * Builds the widgets that break one payroll record into gross pay, deductions and payment.
 * payrollAmountSection draws one tinted box from a look, a total and its lines, and both the
 * page's PayrollCompositionSections and the detail dialog are put together from it with the same
 * three looks. The page version prints the totals stored in the record, while the dialog adds up
 * the values handed to it and derives net and bank pay itself. Amounts become label text as the
 * widgets are built, so changed figures need new widgets.
 */
#include "app/finance/payroll/views/payroll_record_views.h"

#include "app/finance/payroll/views/payroll_elements.h"
#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace kestrin::finance {

namespace ps = payroll_style;
using kestrin::ui::formatAmount;

namespace {

// The style rule is bound to the object name because QLabel is itself a QFrame: a bare QFrame rule
// would also paint the background and rounded corners onto every label placed inside the box.
QFrame *tintedBox(const QColor &background, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("payrollTintedBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("QFrame#payrollTintedBox{background:%1;border-radius:8px;}").arg(background.name()));
    return box;
}

// One headline figure of the detail dialog: a small label above a large amount. The caller puts
// three of these in a row with equal stretch, so the tile sets no width of its own.
QWidget *detailTile(const QString &label, Money amount, const QColor &accent, const QColor &background,
                    QWidget *parent)
{
    QFrame *box = tintedBox(background, parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(5);
    column->addWidget(payrollLabel(label, 12, 400, ps::kSecondary, box));
    QLabel *value = payrollLabel(formatAmount(amount), 18, 700, accent, box);
    value->setObjectName(QStringLiteral("payroll-detail-tile-amount"));
    column->addWidget(value);
    return box;
}

}  // namespace

// The three looks are functions shared by the page and the dialog, so a title or colour changed
// here changes in both places.
PayrollAmountSectionLook grossSectionLook()
{
    return {QStringLiteral("应付工资"), ps::kGross, ps::kGrossBackground};
}

PayrollAmountSectionLook deductionSectionLook()
{
    return {QStringLiteral("扣除事项"), ps::kDeduction, ps::kDeductionBackground};
}

PayrollAmountSectionLook paymentSectionLook()
{
    return {QStringLiteral("发放结果"), ps::kNet, ps::kNetBackground};
}

// The total is printed as given and is not checked against the lines. Callers must pass a total
// that belongs to them: the payment section, for instance, passes net pay with cash and bank as
// its two lines.
QWidget *payrollAmountSection(const PayrollAmountSectionLook &look, Money total,
                              const QList<PayrollCompositionLine> &lines, QWidget *parent)
{
    QFrame *box = tintedBox(look.background, parent);
    box->setAccessibleName(look.title);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(7);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(payrollLabel(look.title, 13, 700, ps::kDark, box), 1);
    QLabel *totalLabel = payrollLabel(formatAmount(total), 16, 700, look.accent, box);
    totalLabel->setObjectName(QStringLiteral("payroll-section-total"));
    titleRow->addWidget(totalLabel);
    column->addLayout(titleRow);
    column->addSpacing(3);
    // With no lines the placeholder is the only row, since the loop below then adds nothing.
    if (lines.isEmpty())
        column->addWidget(payrollLabel(QStringLiteral("暂无明细"), 12, 400, ps::kMuted, box));
    for (const PayrollCompositionLine &line : lines) {
        auto *row = new QHBoxLayout;
        QLabel *label = payrollLabel(line.label, 12, 400, ps::kSecondary, box);
        label->setObjectName(QStringLiteral("payroll-line-label"));
        row->addWidget(label, 1);
        QLabel *amount = payrollLabel(formatAmount(line.amount), 12, 600, ps::kDark, box);
        amount->setObjectName(QStringLiteral("payroll-line-amount"));
        row->addWidget(amount);
        column->addLayout(row);
    }
    // Takes up spare height below the last line, so the rows stay together at the top when the box
    // is taller than its content.
    column->addStretch(1);
    return box;
}

// Takes gross, deduction and net totals from the record instead of summing the lines, so the page
// shows the stored figures. The layout starts stacked, and resizeEvent chooses the real direction
// once the widget gets a width.
PayrollCompositionSections::PayrollCompositionSections(const PayrollRecord &record,
                                                       const QList<PayrollCompositionLine> &grossLines,
                                                       const QList<PayrollCompositionLine> &deductionLines,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-payroll-composition-sections"));
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    m_layout->addWidget(payrollAmountSection(grossSectionLook(), record.grossTotal, grossLines, this), 1, Qt::AlignTop);
    m_layout->addWidget(payrollAmountSection(deductionSectionLook(), record.deductionTotal, deductionLines, this), 1,
                        Qt::AlignTop);
    // The payment section has no configurable items; its two lines are the cash and bank amounts
    // stored in the record.
    const QList<PayrollCompositionLine> payment{{QStringLiteral("现金发放"), record.cashPayment},
                                                {QStringLiteral("银行发放"), record.bankPayment}};
    m_layout->addWidget(payrollAmountSection(paymentSectionLook(), record.netSalary, payment, this), 1, Qt::AlignTop);
}

// Reads the direction from the layout itself, so the answer can't drift from what is on screen.
// Before the first resize it is false.
bool PayrollCompositionSections::sideBySide() const
{
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

// Chooses the direction from the widget's own width, not the window's. A width exactly equal to
// the limit already counts as side by side. The direction is set only when it differs, which
// spares a new layout pass on each resize step.
void PayrollCompositionSections::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const auto direction = width() >= ps::kSectionsSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

// Sums the gross and deduction values, derives net and bank pay, then lays out header, tiles,
// sections and remark. With gross 9000, deductions 1200 and cash 500, net is 7800 and bank 7300.
// The record itself supplies only the name, the month and the remark.
void openPayrollDetailDialog(QWidget *parent, const PayrollDetailInputs &inputs)
{
    QWidget *window = parent ? parent->window() : nullptr;
    auto *dialog = new kestrin::ui::BarrierDialog(window, 14, kestrin::ui::appTheme().base.card,
                                                  kestrin::ui::OutsideClick::dismisses);
    dialog->setObjectName(QString::fromLatin1(kPayrollDetailDialogKey));
    // The dialog lives on after this function returns and no pointer to it is kept, so it has to
    // delete itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Leaves 72 pixels of the window free in each direction, up to 780 by 680. A 700 by 600 window
    // gives 628 by 528; without a window the assumed 1280 by 800 gives the full size.
    const QSize area = window ? window->size() : QSize(1280, 800);
    dialog->resize(std::min(area.width() - 72, 780), std::min(area.height() - 72, 680));

    const Money gross = sumAmounts([&] {
                            QList<Money> values;
                            for (const auto &entry : inputs.grossValues.entries())
                                values.append(entry.second);
                            return values;
                        }()).value_or(Money());
    const Money deductions = sumAmounts([&] {
                                 QList<Money> values;
                                 for (const auto &entry : inputs.deductionValues.entries())
                                     values.append(entry.second);
                                 return values;
                             }()).value_or(Money());
    Money net;
    Money bank;
    // Net is assigned before bank is worked out, so net keeps its value when only the second
    // subtraction overflows.
    try {
        net = gross - deductions;
        bank = net - inputs.cash;
    } catch (const kestrin::ui::MoneyOverflow &) {
    }

    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(dialog);
    header->setFixedHeight(56);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 0, 12, 0);
    QLabel *title = payrollLabel(inputs.record.employeeName + QStringLiteral(" · ") + inputs.record.payrollMonth
                                     + QStringLiteral(" 工资明细"),
                                 16, 700, ps::kDark, header);
    title->setObjectName(QStringLiteral("desktop-payroll-detail-title"));
    headerRow->addWidget(title, 1);
    QToolButton *close = payrollIconButton(QStringLiteral("close"), QStringLiteral("关闭"), ps::kSecondary, header);
    close->setObjectName(QStringLiteral("desktop-payroll-detail-close"));
    // Rejecting counts as closing for a QDialog, so this also triggers the deletion set up above.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    headerRow->addWidget(close);
    column->addWidget(header);
    auto *divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#DDE4ED;"));
    column->addWidget(divider);

    auto *scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the body follow the viewport's width, so the tiles share the space and the remark can
    // wrap; only the height then needs scrolling in normal use.
    scroll->setWidgetResizable(true);
    // Created without a parent because setWidget further down hands it to the scroll area, which
    // owns it from then on.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("payrollDetailBody"));
    body->setStyleSheet(QStringLiteral("QWidget#payrollDetailBody{background:#FFFFFF;}"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 20, 20, 20);
    bodyColumn->setSpacing(0);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(detailTile(QStringLiteral("应付工资"), gross, ps::kGross, ps::kGrossBackground, body), 1);
    tiles->addWidget(detailTile(QStringLiteral("扣除合计"), deductions, ps::kDeduction, ps::kDeductionBackground, body), 1);
    tiles->addWidget(detailTile(QStringLiteral("实发工资"), net, ps::kNet, ps::kNetBackground, body), 1);
    bodyColumn->addLayout(tiles);
    bodyColumn->addSpacing(16);
    auto *sections = new QHBoxLayout;
    sections->setSpacing(12);
    sections->addWidget(
        payrollAmountSection(grossSectionLook(), gross, detailLines(inputs.items, inputs.grossValues), body), 1,
        Qt::AlignTop);
    sections->addWidget(payrollAmountSection(deductionSectionLook(), deductions,
                                             detailLines(inputs.items, inputs.deductionValues), body),
                        1, Qt::AlignTop);
    bodyColumn->addLayout(sections);
    bodyColumn->addSpacing(12);
    bodyColumn->addWidget(payrollAmountSection(
        paymentSectionLook(), net, {{QStringLiteral("现金发放"), inputs.cash}, {QStringLiteral("银行发放"), bank}}, body));
    const QString remark = inputs.record.remark.value_or(QString());
    // A remark of spaces only is treated as none. The test uses a trimmed copy, but the label
    // shows the text as it was entered.
    if (!remark.trimmed().isEmpty()) {
        bodyColumn->addSpacing(12);
        QLabel *remarkLabel = payrollLabel(QStringLiteral("备注：") + remark, 12, 400, ps::kSecondary, body);
        remarkLabel->setObjectName(QStringLiteral("desktop-payroll-detail-remark"));
        remarkLabel->setWordWrap(true);
        bodyColumn->addWidget(remarkLabel);
    }
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // open() shows the dialog window-modally and returns at once, so the caller carries on while
    // it is still up. Everything captured above must therefore be a value or a child of the
    // dialog.
    dialog->open();
}

}  // namespace kestrin::finance
