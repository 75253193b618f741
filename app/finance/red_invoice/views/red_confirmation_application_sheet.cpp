/*
 * Builds the application sheet once and then mirrors the page state into it. Typing goes from a
 * field to the state; the state's two change signals lead back to follow(), which updates fields,
 * cards and buttons and has followLines() match the line editors to the state's line ids. The
 * sheet keeps pointers to its widgets but no copy of the values, so the state stays the one
 * source. The check and submit buttons only emit signals, and their busy look comes back through
 * the state's running operations.
 */
#include "app/finance/red_invoice/views/red_confirmation_application_sheet.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/views/application_item_editor.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/format/amount_format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrin::finance {

namespace {

using Fields = RedInvoicePageState::ApplicationFields;

// One input of the form. The member pointer says which string of the fields it edits, so a single
// loop and a single handler serve the whole table; `key` ends the input's object name.
struct ApplicationFieldEntry
{
    const char *label, *hint, *key;
    QString Fields::*member;
    bool halfWidth;
};

// The order here is the order on screen. Half-width entries have to come in pairs: after a lone
// one the row counter does not move on, and a full-width entry would land on the same grid row.
const ApplicationFieldEntry kApplicationFields[] = {
    {"税号", "请输入税号", "taxpayerNum", &Fields::taxpayerNum, false},
    {"申请流水号", "未填写时自动生成", "redApplySerialNo", &Fields::serialNo, false},
    {"发票代码", "蓝票代码", "invoiceCode", &Fields::invoiceCode, true},
    {"发票号码", "蓝票号码", "invoiceNo", &Fields::invoiceNo, true},
    {"数电发票号码", "数电发票号码", "blueAllEleInvNo", &Fields::allEleInvNo, true},
    {"蓝票日期", "yyyyMMdd", "blueInvoiceDate", &Fields::blueDate, true},
    {"开票账号", "账号可选", "account", &Fields::account, false},
};

// Used only to ask the state what is running; this sheet begins and ends no operation itself.
const QString kLookupKey = QStringLiteral("2.36::lookup");
const QString kApplicationKeyPrefix = QStringLiteral("2.38::");

// The key is both the object name and the #id selector, which ties the style to this one label.
// `css` must end with a semicolon, since the font size is appended directly to it.
QLabel *cardLabel(const QString &key, const QString &css, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(QString(), parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_StyledBackground);
    label->setStyleSheet(QStringLiteral("#%1{%2font-size:12px;color:#344054;padding:12px;}").arg(key, css));
    return label;
}

// Text of spaces alone counts as blank: "  " gives "-", while " A1 " gives "A1".
QString dashWhenBlank(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text.trimmed(); }

// The five values go into one arg() call, which replaces all places in one pass, so a "%1" inside
// a returned name is not taken for a placeholder.
QString lookupText(const BlueInvoiceLookup &lookup)
{
    return QStringLiteral("税局返回：%1 / %2\n购买方：%3 / %4\n蓝票金额：%5")
        .arg(dashWhenBlank(lookup.sellerName), dashWhenBlank(lookup.sellerTaxpayerNum), dashWhenBlank(lookup.buyerName),
             dashWhenBlank(lookup.buyerTaxpayerNum), dashWhenBlank(lookup.blueInvTotalAmount));
}

// Sets the enabled state both ways, so a further reason to disable the button has to be applied
// after this call, as follow() does.
void showBusy(QPushButton *button, bool busy, const QString &label, const QString &busyLabel)
{
    button->setText(busy ? busyLabel : label);
    button->setEnabled(!busy);
}

}  // namespace

// Creates every widget with empty contents, connects to the state and leaves the first filling to
// follow(), so first display and later updates share one path.
RedConfirmationApplicationSheet::RedConfirmationApplicationSheet(RedInvoicePageState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-red-application-sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel *title = ui::plainTextLabel(QStringLiteral("申请确认单"), this);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:700;color:#1F2937;"));
    titles->addWidget(title);
    titles->addWidget(invoiceWrappedText(QStringLiteral("这里用于填写或继续处理确认单申请。App 端只保留必要字段和红冲明细。"),
                                         QStringLiteral("font-size:12px;color:#667085;"), this));
    header->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("desktop-red-application-close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &RedConfirmationApplicationSheet::closeRequested);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // Both cards get their text and visibility from follow(): each is shown only while the state
    // holds a selected invoice or a lookup record.
    m_currentInvoice = cardLabel(QStringLiteral("desktop-red-application-current-invoice"),
                                 QStringLiteral("background:rgb(255,251,235);border:1px solid rgb(253,230,138);border-radius:14px;"), this);
    column->addWidget(m_currentInvoice);
    m_lookup = cardLabel(QStringLiteral("desktop-red-application-lookup"), QStringLiteral("background:rgb(248,250,252);border-radius:14px;"), this);
    column->addWidget(m_lookup);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    int row = 0, col = 0;
    // With the table above, the two leading full-width fields take rows 0 and 1, the four
    // half-width ones fill rows 2 and 3, and the account takes row 4. `col` flips between 0 and 1,
    // and `row` moves on only when it is back at 0.
    for (const ApplicationFieldEntry &entry : kApplicationFields) {
        auto *box = new QWidget(this);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        QLabel *label = ui::plainTextLabel(QString::fromUtf8(entry.label), box);
        label->setStyleSheet(QStringLiteral("font-size:12px;color:#667085;"));
        boxColumn->addWidget(label);
        auto *field = new QLineEdit(box);
        field->setObjectName(QStringLiteral("desktop-red-application-") + QString::fromLatin1(entry.key));
        field->setAccessibleName(QString::fromUtf8(entry.label));
        outlinedFieldDecoration(field, QString::fromUtf8(entry.hint));
        ui::limitTextLength(field, kFinanceLineTextMax, QString::fromUtf8(entry.label));
        boxColumn->addWidget(field);
        const auto member = entry.member;
        // textEdited fires for the user's typing but not for setText(), so a value written by
        // follow() does not return to the state as an edit.
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString &text) {
            if (m_state)
                m_state->setApplicationField(member, text);
        });
        m_fields.append({field, member});
        if (entry.halfWidth) {
            grid->addWidget(box, row, col);
            col = 1 - col;
            row += col == 0 ? 1 : 0;
        } else {
            grid->addWidget(box, row++, 0, 1, 2);
        }
    }
    column->addLayout(grid);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_lookupButton = new QPushButton(QStringLiteral("税局校验并带入"), this);
    m_lookupButton->setObjectName(QStringLiteral("desktop-red-application-lookup-button"));
    m_lookupButton->setMinimumHeight(44);
    m_lookupButton->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #1565C0;color:#1565C0;border-radius:10px;background:white;}"
                                                 "QPushButton:disabled{border-color:#D0D5DD;color:#98A2B3;}"));
    connect(m_lookupButton, &QPushButton::clicked, this, &RedConfirmationApplicationSheet::lookupRequested);
    actions->addWidget(m_lookupButton, 1);
    m_submitButton = new QPushButton(QStringLiteral("申请确认单"), this);
    m_submitButton->setObjectName(QStringLiteral("desktop-red-application-submit"));
    m_submitButton->setMinimumHeight(44);
    m_submitButton->setStyleSheet(QStringLiteral("QPushButton{background:#1565C0;color:white;border:none;border-radius:10px;}"
                                                 "QPushButton:disabled{background:#98A2B3;}"));
    connect(m_submitButton, &QPushButton::clicked, this, &RedConfirmationApplicationSheet::submitRequested);
    actions->addWidget(m_submitButton, 1);
    column->addLayout(actions);
    column->addSpacing(2);

    auto *linesHeader = new QHBoxLayout;
    QLabel *linesTitle = ui::plainTextLabel(QStringLiteral("红冲明细"), this);
    linesTitle->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:#1F2937;"));
    linesHeader->addWidget(linesTitle, 1);
    auto *add = new QPushButton(QStringLiteral("新增明细"), this);
    add->setObjectName(QStringLiteral("desktop-red-application-add-line"));
    add->setFlat(true);
    // Only the state gains a line; its editor is made by followLines() once the state reports the
    // change.
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->addApplicationItemRow();
    });
    linesHeader->addWidget(add);
    column->addLayout(linesHeader);
    // A layout of its own, holding nothing but editors, so an editor's layout index equals its
    // line index. The stretch goes into the outer column for the same reason.
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(10);
    column->addLayout(m_lines);
    column->addStretch(1);

    // Connected last, when every widget follow() touches exists.
    connect(state, &RedInvoicePageState::changed, this, &RedConfirmationApplicationSheet::follow);
    connect(state, &RedInvoicePageState::applicationChanged, this, &RedConfirmationApplicationSheet::follow);
    follow();
}

// Brings the whole sheet in line with the state. It can run after any change, since it alters
// existing widgets and creates only missing line editors.
void RedConfirmationApplicationSheet::follow()
{
    if (!m_state)
        return;
    const Fields &fields = m_state->applicationFields();
    // setText() moves the cursor to the end, so a field that already matches is left alone;
    // otherwise typing in the middle of a text would lose its place.
    for (const auto &[field, member] : std::as_const(m_fields))
        if (field->text() != fields.*member)
            field->setText(fields.*member);

    const auto &selected = m_state->selectedBlueInvoice();
    m_currentInvoice->setVisible(selected.has_value());
    if (selected)
        m_currentInvoice->setText(QStringLiteral("当前蓝票 %1\n%2 · %3")
                                      .arg(selected->invoiceReqSerialNo, selected->buyerName, ui::formatAmount(selected->totalAmount)));
    const auto &lookup = m_state->confirmationLookup();
    m_lookup->setVisible(lookup.has_value());
    if (lookup)
        m_lookup->setText(lookupText(*lookup));

    const bool applying = m_state->operationRunningWithPrefix(kApplicationKeyPrefix);
    const bool checking = m_state->operationRunning(kLookupKey);
    // showBusy() comes first because it also enables; the conditions after it can then only switch
    // off. While a check runs, its button reads "校验中..." and the submit button keeps its usual
    // label but is disabled.
    showBusy(m_lookupButton, checking, QStringLiteral("税局校验并带入"), QStringLiteral("校验中..."));
    if (applying)
        m_lookupButton->setEnabled(false);  // the running application keeps the lines it sent
    showBusy(m_submitButton, applying, QStringLiteral("申请确认单"), QStringLiteral("提交中..."));
    // A running check would replace the lines being sent; a serial already sent goes once.
    if (checking || m_state->applicationSent())
        m_submitButton->setEnabled(false);
    followLines();
}

void RedConfirmationApplicationSheet::followLines()
{
    const QList<quint64> &ids = m_state->confirmationItemRowIds();
    const InvoiceItemRows &rows = m_state->confirmationItemRows();
    // erase() returns the next entry, so the iterator is advanced by hand only when an editor is
    // kept.
    for (auto it = m_editors.begin(); it != m_editors.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        // The editor may be the one whose "删除" is being handled: it goes once that is done.
        m_lines->removeWidget(it.value());
        // Leaving the layout does not hide a widget, so it is hidden here; clearing the name keeps
        // a search by object name from finding an editor that only waits for deletion.
        it.value()->setObjectName(QString());
        it.value()->hide();
        it.value()->deleteLater();
        it = m_editors.erase(it);
    }
    // Ids and rows are parallel lists; the double bound stops at the shorter one.
    for (int i = 0; i < ids.size() && i < rows.size(); ++i) {
        const quint64 id = ids[i];
        ApplicationItemEditor *editor = m_editors.value(id);
        if (!editor) {
            editor = new ApplicationItemEditor(i, rows[i], this);
            m_editors.insert(id, editor);
            // A line's index shifts when lines before it go, so the handlers keep the id and look
            // the index up when the signal arrives. An id no longer in the list gives -1.
            const auto indexOfLine = [this, id] { return m_state ? m_state->confirmationItemRowIds().indexOf(id) : -1; };
            connect(editor, &ApplicationItemEditor::changed, this, [this, indexOfLine](const InvoiceItemRow &row) {
                if (m_state)
                    m_state->updateApplicationItemRow(indexOfLine(), row);
            });
            connect(editor, &ApplicationItemEditor::deleteRequested, this, [this, indexOfLine] {
                if (m_state)
                    m_state->removeApplicationItemRow(indexOfLine());
            });
        }
        // A new editor is not in the layout yet and has index -1, so it is inserted by the same
        // step that moves an existing one.
        if (m_lines->indexOf(editor) != i) {
            m_lines->removeWidget(editor);
            m_lines->insertWidget(i, editor);
        }
        // Done for kept editors as well: a removal changes their number, and the tax bureau's
        // check can replace their values.
        editor->setIndex(i);
        editor->setRow(rows[i]);
    }
}

}  // namespace kestrin::finance
