/*
 * Builds two payroll dialogs as coroutines that open, suspend until the dialog ends and then
 * dispose of it. The cumulative values dialog edits one employee at a time: a table of member
 * pointers drives the inputs, the filling and the reading back, so all three share one index.
 * Confirming checks the inputs, stores a changed copy in a shared answer and only then accepts;
 * the resumed coroutine returns that copy, or nothing after a rejection. The rate table dialog
 * only shows rows and returns no value.
 */
#include "app/finance/payroll/views/payroll_tax_dialogs.h"

#include "app/finance/shared/text_limits.h"
#include "app/finance/payroll/payroll_amounts.h"
#include "app/finance/payroll/payroll_tax_rates.h"
#include "app/finance/payroll/views/payroll_elements.h"
#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace ps = payroll_style;
using kestrin::ui::BarrierDialog;

namespace {

// Ties one input to one TaxAdjustment member, so filling and reading loop over the same table
// instead of naming each member twice.
struct CumulativeField
{
    // Ends the input's object name, as in "desktop-payroll-initial-income"; it is read as Latin-1,
    // so keep it ASCII.
    const char *key;
    const char *label;
    Money TaxAdjustment::*field;
};

// The position in this list is also the input's position in the dialog's field list and in its
// grid. Reordering moves inputs on screen but keeps each one tied to its member. The list is built
// on the first call and shared afterwards.
const QList<CumulativeField> &cumulativeFields()
{
    static const QList<CumulativeField> fields{
        {"income", "累计收入", &TaxAdjustment::initialCumulativeIncome},
        {"legal", "累计法定减除", &TaxAdjustment::initialCumulativeLegalDeduction},
        {"special", "累计专项扣除", &TaxAdjustment::initialCumulativeSpecialDeduction},
        {"additional", "累计专项附加扣除", &TaxAdjustment::initialCumulativeAdditionalDeduction},
        {"other", "累计其他扣除", &TaxAdjustment::initialCumulativeOtherDeduction},
        {"paid", "累计已缴税额", &TaxAdjustment::initialCumulativeTaxPaid},
    };
    return fields;
}

}  // namespace

// ---- cumulative values

QString cumulativeValueText(Money amount)
{
    return formatCellAmount(amount);
}

// The sign is tested on the exact quantity, before rounding to cents: -0.001 is refused, although
// rounded first it would pass as 0.
std::optional<Money> readCumulativeValue(const QString &text)
{
    const std::optional<Quantity> typed = parseAmountText(text);
    if (!typed || typed->compareTo(Quantity{}) < 0)
        return std::nullopt;
    return roundAmountToCents(*typed);
}

// Takes the adjustments by value because the coroutine outlives the calling expression; a
// reference could dangle once it suspends. The answer covers only the employee selected at
// confirmation.
QCoro::Task<std::optional<TaxAdjustment>> showCumulativeValuesDialog(QWidget *parent, QList<TaxAdjustment> adjustments)
{
    // The initial selection below takes the first entry, which an empty list does not have.
    if (adjustments.isEmpty())
        co_return std::nullopt;
    // A guarded pointer, since the dialog can be destroyed along with its parent while the
    // coroutine waits; it then reads as null.
    QPointer<BarrierDialog> dialog = payrollDialogShell(parent, "desktop-payroll-initial-tax-dialog", 660, 0);
    // Selection and answer are shared with the handlers, which live as long as the dialog's
    // connections rather than as long as this scope.
    auto selected = std::make_shared<qint64>(adjustments.first().employeeId);
    auto answer = std::make_shared<std::optional<TaxAdjustment>>();
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(payrollDialogHeader(QStringLiteral("初始化累计数"),
                                          QStringLiteral("仅用于录入启用系统前已经存在的本年度累计口径。"),
                                          [dialog] {
                                              if (dialog)
                                                  dialog->reject();
                                          },
                                          dialog));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(12);
    body->addWidget(payrollLabel(QStringLiteral("员工选择"), 12, 400, ps::kSecondary, dialog));
    auto *chooser = new QComboBox(dialog);
    chooser->setObjectName(QStringLiteral("desktop-payroll-tax-employee-select"));
    // The employee id travels as item data, so the handler never has to map a combo position back
    // to the list.
    for (const TaxAdjustment &adjustment : adjustments)
        chooser->addItem(adjustment.employeeName + QStringLiteral(" · ") + adjustment.deptName, adjustment.employeeId);
    body->addWidget(chooser);
    body->addSpacing(4);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    QList<QLineEdit *> fields;
    for (int i = 0; i < cumulativeFields().size(); ++i) {
        const CumulativeField &field = cumulativeFields()[i];
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(payrollLabel(QString::fromUtf8(field.label), 12, 400, ps::kSecondary, dialog));
        auto *edit = new ui::NumberField(ui::NumberKind::amount, dialog);
        edit->setSign(ui::NumberSign::nonNegative);  // the rule of readCumulativeValue
        edit->setLabel(QString::fromUtf8(field.label));
        edit->setMaxLength(kFinanceLineTextMax);
        edit->setObjectName(QStringLiteral("desktop-payroll-initial-") + QString::fromLatin1(field.key));
        edit->setAccessibleName(QString::fromUtf8(field.label));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *suffix = new QHBoxLayout;
        suffix->addWidget(edit, 1);
        suffix->addWidget(payrollLabel(QStringLiteral("元"), 12, 400, ps::kSecondary, dialog));
        box->addLayout(suffix);
        // Two inputs to a row: the fourth, i = 3, lands in row 1, column 1.
        grid->addLayout(box, i / 2, i % 2);
        fields.append(edit);
    }
    body->addLayout(grid);
    QLabel *error = payrollLabel(QString(), 12, 400, ps::kDanger, dialog);
    error->setObjectName(QStringLiteral("desktop-payroll-initial-tax-error"));
    error->hide();
    body->addWidget(error);
    column->addLayout(body);
    // Replaces the text of all inputs with the employee's original figures. Words typed for the
    // employee shown before are not kept when the selection changes.
    const auto fill = [fields, adjustments](qint64 employeeId) {
        for (const TaxAdjustment &adjustment : adjustments)
            if (adjustment.employeeId == employeeId) {
                for (int i = 0; i < fields.size(); ++i)
                    fields[i]->setText(cumulativeValueText(adjustment.*(cumulativeFields()[i].field)));
                return;
            }
    };
    fill(*selected);
    // The activated signal reports a user's choice even when the same entry is picked again, so
    // picking the current employee puts the original figures back.
    QObject::connect(chooser, &QComboBox::activated, dialog, [chooser, selected, error, fill](int index) {
        // An index without an entry yields an invalid variant; the selection then stays as it was.
        const QVariant id = chooser->itemData(index);
        if (!id.isValid())
            return;
        *selected = id.toLongLong();
        error->hide();
        fill(*selected);
    });
    column->addWidget(payrollDialogFooter(
        [dialog] {
            if (dialog)
                dialog->reject();
        },
        [dialog, fields, selected, adjustments, answer, error] {
            // Starts from a full copy of the selected adjustment, so members outside the six
            // inputs come back unchanged.
            TaxAdjustment result;
            for (const TaxAdjustment &adjustment : adjustments)
                if (adjustment.employeeId == *selected) {
                    result = adjustment;
                    break;
                }
            // A field that does not read is named and focused; any other refusal keeps the words.
            if (dialog)
                if (const QString marked = ui::focusFirstMarkedNumberField(dialog); !marked.isEmpty()) {
                    kestrin::ui::setPlainText(error, marked);
                    error->show();
                    return;
                }
            // Values go into the local result first. If the third input fails, the first two are
            // already in it, but the shared answer is still empty and the dialog stays open.
            for (int i = 0; i < fields.size(); ++i) {
                const std::optional<Money> value = readCumulativeValue(fields[i]->text());
                if (!value) {
                    kestrin::ui::setPlainText(error, QString::fromUtf8(kCumulativeValuesError));
                    error->show();
                    return;
                }
                result.*(cumulativeFields()[i].field) = *value;
            }
            *answer = result;
            // Accepting comes after the answer is stored, because it ends the dialog and the
            // waiting coroutine then reads the answer.
            if (dialog)
                dialog->accept();
        },
        QStringLiteral("确认写入"), dialog));
    // Opening returns at once; the coroutine suspends on the next line, and the handlers above run
    // meanwhile.
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog.data());
    // A dialog destroyed during the wait counts as cancelled, and there is nothing left to delete.
    if (!dialog)
        co_return std::nullopt;
    // Deletion waits for the event loop, so the dialog is not destroyed inside a signal of its own
    // that may have resumed this coroutine.
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *answer;
}

// ---- rate table

QCoro::Task<> showPayrollTaxRateDialog(QWidget *parent)
{
    QPointer<BarrierDialog> dialog = new BarrierDialog(parent ? parent->window() : nullptr, 14,
                                                       kestrin::ui::appTheme().base.card, kestrin::ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-payroll-tax-rate-dialog"));
    dialog->setFixedWidth(620);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(payrollDialogHeader(QStringLiteral("个人所得税税率表"), QStringLiteral("综合所得年度累计预扣税率"),
                                          [dialog] {
                                              if (dialog)
                                                  dialog->reject();
                                          },
                                          dialog));
    auto *table = new QFrame(dialog);
    table->setObjectName(QStringLiteral("desktop-payroll-tax-rate-table"));
    // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would draw
    // the border and radius around the labels inside as well.
    table->setStyleSheet(QStringLiteral("QFrame#desktop-payroll-tax-rate-table{border:1px solid #DDE4ED;border-radius:8px;}"));
    auto *rows = new QVBoxLayout(table);
    // One pixel on each side keeps the rows' backgrounds from painting over the table's border.
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    // Captures by reference, which holds because it is called only before the coroutine suspends.
    // Each call must pass four texts, one per column.
    const auto addRow = [&](const QStringList &texts, bool header) {
        auto *row = new QFrame(table);
        row->setObjectName(QStringLiteral("payrollRateRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("QFrame#payrollRateRow{background:%1;border-bottom:1px solid #DDE4ED;}")
                               .arg(header ? QStringLiteral("#F4F7FB") : QStringLiteral("#FFFFFF")));
        row->setFixedHeight(40);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 0, 12, 0);
        // Width 0 marks the stretching column. Of the 620 pixel dialog, insets, border and row
        // margins leave 554; the fixed columns take 216, so the income range gets 338 less the
        // layout's spacing.
        const QList<std::pair<int, Qt::Alignment>> shape{
            {62, Qt::AlignLeft}, {0, Qt::AlignLeft}, {62, Qt::AlignRight}, {92, Qt::AlignRight}};
        for (int i = 0; i < 4; ++i) {
            QLabel *label = payrollLabel(texts[i], 12, header ? 700 : 400, header ? ps::kDark : ps::kSecondary, row);
            label->setAlignment(shape[i].second | Qt::AlignVCenter);
            if (shape[i].first > 0)
                label->setFixedWidth(shape[i].first);
            layout->addWidget(label, shape[i].first > 0 ? 0 : 1);
        }
        rows->addWidget(row);
    };
    addRow({QStringLiteral("级数"), QStringLiteral("全年应纳税所得额"), QStringLiteral("税率"), QStringLiteral("速算扣除数")},
           true);
    for (const PayrollTaxRateRowText &text : payrollTaxRateRowTexts())
        addRow({QStringLiteral("第 ") + text.level + QStringLiteral(" 级"), text.incomeRange, text.rate, text.quickDeduction},
               false);
    auto *inset = new QVBoxLayout;
    inset->setContentsMargins(20, 20, 20, 20);
    inset->addWidget(table);
    column->addLayout(inset);
    dialog->open();
    co_await kestrin::ui::dialogEnd(dialog.data());
    if (dialog)
        dialog->deleteLater();
}

}  // namespace kestrin::finance
