/*
 * Builds the form for issuing a red invoice from one table, kFields, which sets the order, texts,
 * editability and target member of each input. The constructor walks the table to create the
 * inputs, and fields walks it again to read them back, so the two agree by position. The sheet
 * neither submits nor closes itself: it emits submitRequested or closeRequested, and its owner
 * reads fields and reports progress through setSubmitting.
 */
#include "app/finance/red_invoice/views/issue_red_invoice_sheet.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/text_length_limit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// One row of the form. The pointer to member lets the same entry both read the starting value and
// store the edited one. Label and hint are decoded as UTF-8, the key as Latin-1, so the key must
// stay plain ASCII or Latin-1.
struct SheetField
{
    const char *label, *hint, *key;
    bool editable;
    QString IssueRedInvoiceFields::*member;
};

// The order here is the order on screen and the index into m_fields. A member of
// IssueRedInvoiceFields without an entry is neither shown nor filled in by fields.
const SheetField kFields[] = {
    {"税号", "自动带出", "taxpayerNum", false, &IssueRedInvoiceFields::taxpayerNum},
    {"红字发票流水号", "自动生成", "invoiceReqSerialNo", false, &IssueRedInvoiceFields::invoiceReqSerialNo},
    {"确认单号", "自动带出", "redBillNo", false, &IssueRedInvoiceFields::redBillNo},
    {"开票账号", "不填则取确认单账号", "account", true, &IssueRedInvoiceFields::account},
    {"蓝票代码", "蓝票代码", "blueInvoiceCode", true, &IssueRedInvoiceFields::blueInvoiceCode},
    {"蓝票号码", "蓝票号码", "blueInvoiceNo", true, &IssueRedInvoiceFields::blueInvoiceNo},
    {"原数电发票号码", "数电发票号码", "blueAllEleInvNo", true, &IssueRedInvoiceFields::blueAllEleInvNo},
    {"收票人名称", "选填", "takerName", true, &IssueRedInvoiceFields::takerName},
    {"收票人手机号", "选填", "takerTel", true, &IssueRedInvoiceFields::takerTel},
    {"收票人邮箱", "选填", "takerEmail", true, &IssueRedInvoiceFields::takerEmail},
    {"自定义数据", "选填，用于回调透传", "definedData", true, &IssueRedInvoiceFields::definedData},
};

}  // namespace

IssueRedInvoiceSheet::IssueRedInvoiceSheet(const RedConfirmationRecord &record, const IssueRedInvoiceFields &fields, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-red-issue-sheet"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    QLabel *title = ui::plainTextLabel(QStringLiteral("开具红字发票"), this);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1F2937;"));
    header->addWidget(title, 1);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("desktop-red-issue-close"));
    m_close->setFlat(true);
    // Only asks to be closed; the owner decides what happens to the sheet.
    connect(m_close, &QPushButton::clicked, this, &IssueRedInvoiceSheet::closeRequested);
    header->addWidget(m_close);
    column->addLayout(header);

    auto *chosen = new QWidget(this);
    chosen->setObjectName(QStringLiteral("desktop-red-issue-chosen"));
    chosen->setAttribute(Qt::WA_StyledBackground);
    chosen->setStyleSheet(QStringLiteral("#desktop-red-issue-chosen{background:#F8FAFC;border-radius:12px;}"));
    auto *chosenColumn = new QVBoxLayout(chosen);
    // The record is read here and not kept, so these lines stay as they were when the sheet was
    // opened.
    for (const QString &line : {QStringLiteral("已选确认单"), QStringLiteral("确认单号：") + confirmationTextOrDash(record.redBillNo),
                                QStringLiteral("蓝票：") + confirmationBlueNumber(record), QStringLiteral("税号：") + confirmationTextOrDash(record.taxpayerNum)})
        chosenColumn->addWidget(ui::plainTextLabel(line, chosen));
    column->addWidget(chosen);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    int row = 0, col = 0;
    for (const SheetField &entry : kFields) {
        auto *box = new QWidget(this);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->addWidget(ui::plainTextLabel(QString::fromUtf8(entry.label), box));
        auto *field = new QLineEdit(fields.*(entry.member), box);
        field->setObjectName(QStringLiteral("desktop-red-issue-field-") + QString::fromLatin1(entry.key));
        field->setReadOnly(!entry.editable);
        outlinedFieldDecoration(field, QString::fromUtf8(entry.hint));
        // Read-only inputs take no typing and need no limit. The email address has a maximum of
        // its own; the other editable fields share the general line limit.
        if (entry.editable)
            ui::limitTextLength(field, entry.member == &IssueRedInvoiceFields::takerEmail ? kEmailAddressTextMax : kFinanceLineTextMax,
                                QString::fromUtf8(entry.label));
        boxColumn->addWidget(field);
        // Appended for every entry, including read-only ones, so that m_fields[i] belongs to
        // kFields[i].
        m_fields.append(field);
        // Blue code and number side by side, and the recipient's name and phone.
        const bool paired = entry.member == &IssueRedInvoiceFields::blueInvoiceCode || entry.member == &IssueRedInvoiceFields::takerName;
        // A paired entry takes the left cell and leaves row unchanged, so the next entry lands
        // beside it and then moves on. The first four entries fill rows 0 to 3, the blue code and
        // number share row 4, the next takes row 5, and name and phone share row 6. An entry that
        // starts a pair must be followed by one that does not, or both would be put in the same
        // cell.
        if (paired) {
            grid->addWidget(box, row, 0);
            col = 1;
        } else if (col == 1) {
            grid->addWidget(box, row++, 1);
            col = 0;
        } else {
            grid->addWidget(box, row++, 0, 1, 2);
        }
    }
    column->addLayout(grid);
    m_submit = new QPushButton(QStringLiteral("提交开具"), this);
    m_submit->setObjectName(QStringLiteral("desktop-red-issue-submit"));
    m_submit->setMinimumHeight(48);
    m_submit->setStyleSheet(QStringLiteral("QPushButton{background:#1565C0;color:white;border-radius:10px;}"
                                           "QPushButton:disabled{background:#98A2B3;}"));
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // A second guard beside the disabled button: no request is emitted while one is under way.
        if (!m_submitting)
            Q_EMIT submitRequested();
    });
    column->addWidget(m_submit);
}

// Starts from a default IssueRedInvoiceFields and overwrites each listed member with the trimmed
// text, so " 123 " becomes "123" and an input holding only spaces becomes empty. Read-only inputs
// are read back the same way.
IssueRedInvoiceFields IssueRedInvoiceSheet::fields() const
{
    IssueRedInvoiceFields values;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        values.*(kFields[i].member) = m_fields[i]->text().trimmed();
    return values;
}

// The owner calls this with true when a submission starts and with false when it ends, as the
// sheet does not set it on its own. The close button is locked as well, so no closeRequested comes
// from it during a submission.
void IssueRedInvoiceSheet::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_submit->setEnabled(!submitting);
    m_submit->setText(submitting ? QStringLiteral("提交中...") : QStringLiteral("提交开具"));
    m_close->setEnabled(!submitting);
}

}  // namespace kestrin::finance
