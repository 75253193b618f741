/*
 * Builds the narrow, single-column form for issuing a blue invoice and keeps it in step with a
 * shared form state. User edits go straight to that state; its signals come back to the page,
 * which rewrites the widgets from it, so the widgets hold no data of their own. The large body is
 * built once, the first time the options are there, and is afterwards hidden or shown while
 * loading and error cards take its place. Goods lines are cards matched to rows by position,
 * created and deleted as the row count changes.
 */
#include "app/finance/invoice/views/blue_invoice_compact_page.h"

#include "app/finance/invoice/blue_invoice_text_limits.h"
#include "app/finance/invoice/views/blue_invoice_form_texts.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/invoice_field_binder.h"
#include "app/finance/invoice/views/invoice_item_table_layout.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace kestrin::finance {

namespace {

// The text is shown as plain text and wraps, so a long note grows downwards instead of widening
// the column. Without a parent the label waits for a layout to adopt it, which is how buildContent
// uses it for cards that exist before the page does.
QLabel *compactText(const QString &text, const char *style, QWidget *parent = nullptr)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(QString::fromUtf8(style));
    label->setWordWrap(true);
    return label;
}

// A field with its label floating above it.
QWidget *labelledField(const QString &label, QWidget *control)
{
    auto *field = new QWidget;
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The caption goes in ahead of the control and as a direct child of the field. buildContent
    // relies on this when it fetches the caption of the tax number with findChild<QLabel *>() to
    // rename it later.
    column->addWidget(compactText(label, "font-size:12px;color:#667085;", field));
    // The field owns the control from here on, so hiding or deleting the returned widget takes the
    // caption and the control with it.
    control->setParent(field);
    column->addWidget(control);
    return field;
}

QLineEdit *outlinedField(const QString &hint)
{
    auto *field = new QLineEdit;
    outlinedFieldDecoration(field, hint);
    return field;
}

// Hands back two things: the finished card as the return value, and through the out parameter the
// column inside it, to which the caller adds its fields. The caller's previous column pointer is
// overwritten, but the layout it pointed to stays in its own card.
QWidget *cardOf(QVBoxLayout **column)
{
    auto *content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    return InvoiceSectionCard(content);
}

}  // namespace

// Item card -------------------------------------------------------------------------------------

InvoiceItemCard::InvoiceItemCard(BlueInvoiceFormState *form, int index, QWidget *parent)
    : QWidget(parent), m_form(form), m_index(index), m_title(compactText(QString(), "font-weight:600;color:#1D2939;")),
      m_rate(new QComboBox), m_pick(new QPushButton)
{
    // The index is fixed for the life of the card. That holds because syncItemCards adds and
    // deletes cards at the end of its list, so card 2 stands for row 2 whatever was removed before
    // it.
    setObjectName(QStringLiteral("mobile-invoice-item-%1").arg(index));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 1);
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("mobile-invoice-item-remove"));
    ui::setButtonKind(remove, ui::ButtonKind::text);
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->removeItemRow(m_index);
    });
    titleRow->addWidget(remove);
    column->addLayout(titleRow);

    // Builds one labelled editor tied to a member of the row. The member pointer says which text
    // is read and written, while the edited value does three jobs: it chooses between a number
    // field and a plain line edit, decides whether the editor can carry an error mark, and tells
    // the form which number the user changed.
    auto field = [this](const QString &label, QString InvoiceItemRow::*member, ItemField edited, bool readOnly = false) {
        const auto kind = itemFieldNumberKind(edited);
        QLineEdit *editor = nullptr;
        if (kind) {
            auto *number = new ui::NumberField(*kind);
            number->setLabel(label);
            editor = number;
        } else {
            editor = new QLineEdit;
        }
        outlinedFieldDecoration(editor, QString());
        // The length limit is put on just those members listed in kInvoiceItemTexts; an editor
        // whose member is not in that table is left without one here.
        for (const InvoiceItemText &text : kInvoiceItemTexts)
            if (text.member == member)
                ui::limitTextLength(editor, kFinanceLineTextMax, label);
        editor->setReadOnly(readOnly);
        m_editors.append({editor, member});
        // Editors passed with ItemField::none, such as the name, the unit or the tax amount, stay
        // out of this list, so neither the error marking nor the focus search below considers
        // them.
        if (edited != ItemField::none)
            m_numberEditors.append({editor, edited});
        // textEdited is emitted for typing and not for setText, so filling the editors from the
        // form does not write back into it. A read-only editor gets no connection at all and just
        // shows what the row holds.
        if (!readOnly)
            connect(editor, &QLineEdit::textEdited, this, [this, member, edited](const QString &text) {
                // The card may outlive its row for a moment, or the form may be gone, so both are
                // checked before the row is read by index.
                if (!m_form || m_index >= m_form->itemRows().size())
                    return;
                // A copy of the current row is changed in one member and handed back whole, which
                // keeps the other texts as the form has them at this moment rather than as they
                // were when the card was built.
                InvoiceItemRow row = m_form->itemRows()[m_index];
                row.*member = text;
                m_form->updateItemRow(m_index, row, edited);
            });
        return labelledField(label, editor);
    };
    // Lays the parts side by side with their stretch factors. The parts have no parent yet; adding
    // the row to the card's column is what makes the card their owner.
    auto line = [column](std::initializer_list<std::pair<QWidget *, int>> parts) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        for (const auto &[part, stretch] : parts)
            row->addWidget(part, stretch);
        column->addLayout(row);
    };
    line({{field(QStringLiteral("项目名称"), &InvoiceItemRow::goodsName, ItemField::none), 1},
          {field(QStringLiteral("规格型号"), &InvoiceItemRow::variant, ItemField::none), 1}});
    QWidget *code = field(QStringLiteral("税收编码"), &InvoiceItemRow::taxClassificationCode, ItemField::none);
    m_pick->setObjectName(QStringLiteral("mobile-invoice-item-pick-code"));
    m_pick->setToolTip(QStringLiteral("选择税编"));
    m_pick->setIcon(ui::materialIcon(QStringLiteral("manage_search"), ui::IconStyle::outlined, QColor("#1565C0"), 20));
    ui::setButtonKind(m_pick, ui::ButtonKind::icon);
    connect(m_pick, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->pickTaxCodeForRow(m_index);
    });
    // The code editor takes the spare width and the icon button, with stretch 0, keeps its own
    // size.
    line({{code, 1}, {m_pick, 0}});
    // Unit, quantity and price share the width 2:2:3, as far as their size hints allow: of 700
    // pixels without gaps they get about 200, 200 and 300.
    line({{field(QStringLiteral("单位"), &InvoiceItemRow::unit, ItemField::none), 2},
          {field(QStringLiteral("数量"), &InvoiceItemRow::quantity, ItemField::quantity), 2},
          {field(QStringLiteral("单价"), &InvoiceItemRow::unitPrice, ItemField::unitPrice), 3}});
    m_rate->setPlaceholderText(QStringLiteral("请选择"));
    // activated comes from a choice by the user, not from setCurrentIndex, so the rebuild of the
    // list in syncItemCardEditors cannot change the row.
    connect(m_rate, &QComboBox::activated, this, [this](int i) {
        if (!m_form || m_index >= m_form->itemRows().size())
            return;
        InvoiceItemRow row = m_form->itemRows()[m_index];
        const QString value = m_rate->itemData(i).toString();
        // An option without a value is stored as "0.06", so a choice made here does not leave the
        // row with an empty rate.
        row.taxRateValue = value.isEmpty() ? QStringLiteral("0.06") : value;
        m_form->updateItemRow(m_index, row, ItemField::none);
    });
    // The rate has no entry in m_numberEditors, which is why focusMarkedField names it separately.
    // The tax amount is read-only and takes its text from the row.
    line({{labelledField(QStringLiteral("税率"), m_rate), 2},
          {field(QStringLiteral("金额"), &InvoiceItemRow::invoiceAmount, ItemField::invoiceAmount), 3},
          {field(QStringLiteral("税额"), &InvoiceItemRow::taxAmount, ItemField::none, true), 2}});
    // Fills the editors at once, so a new card is complete even before the page runs its own pass
    // over the cards.
    syncItemCardEditors();
}

// Copies the row into the card, in one direction. It may run after each change of the rows, so
// nothing in it may write to the form; when the row no longer exists it leaves the card as it is.
void InvoiceItemCard::syncItemCardEditors()
{
    if (!m_form || m_index >= m_form->itemRows().size())
        return;
    const InvoiceItemRow &row = m_form->itemRows()[m_index];
    // Just the exact text "0" means that amounts exclude tax. Any other value, an empty one
    // included, is titled as including tax.
    const bool exclusive = row.includeTaxFlag == QLatin1String("0");
    // Rows count from zero and titles from one, so the card with index 0 is headed 1.
    m_title->setText(QStringLiteral("%1  商品明细 %2").arg(m_index + 1).arg(exclusive ? QStringLiteral("不含税") : QStringLiteral("含税")));
    for (const auto &[editor, member] : m_editors)
        syncEditorText(editor, row.*member);
    const auto &marked = m_form->markedItemField();
    const bool markedHere = marked && marked->row == m_index;
    // Each number editor is told yes or no, not just the marked one. If the mark moves from the
    // quantity to the unit price, this pass passes false for the first and true for the second.
    for (const auto &[editor, field] : m_numberEditors)
        markFieldError(editor, markedHere && marked->field == field);
    // Emptying and refilling the box changes its current index several times; the blocker keeps
    // those in-between states from being signalled.
    const QSignalBlocker block(m_rate);
    m_rate->clear();
    // The options depend on the rate the row holds now, so they are asked for again on each pass
    // instead of once in the constructor.
    for (const TaxRateOption &option : taxRateOptionsFor(row.taxRateValue))
        m_rate->addItem(option.label, option.value);
    // The stored rate is trimmed before the search, so "0.06 " still finds an option whose value
    // is "0.06". A rate that matches nothing gives -1, and the box shows its placeholder.
    m_rate->setCurrentIndex(m_rate->findData(row.taxRateValue.trimmed()));
    m_pick->setEnabled(!m_form->catalogLoading());
}

// The page calls this on all its cards; those whose index differs from the marked row return
// early, so at most one card takes the focus.
void InvoiceItemCard::focusMarkedField()
{
    if (!m_form)
        return;
    const auto &marked = m_form->markedItemField();
    if (!marked || marked->row != m_index)
        return;
    // The rate box is the fallback: when the marked field has no number editor on this card, the
    // focus lands there.
    QWidget *target = m_rate;
    for (const auto &[editor, field] : m_numberEditors)
        if (field == marked->field)
            target = editor;
    target->setFocus();
}

// Page ------------------------------------------------------------------------------------------

BlueInvoiceCompactPage::BlueInvoiceCompactPage(BlueInvoiceFormState *form, QWidget *parent)
    : QWidget(parent), m_form(form), m_binder(new InvoiceFieldBinder(form, this))
{
    // The form must exist at this point, as its title and signals are used directly. Later it is
    // reached through a QPointer, because it may be destroyed before the page, and the handlers
    // then do nothing.
    setObjectName(QStringLiteral("mobile-invoice-issue-page"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so. The id selector in the sheet keeps the grey from spreading to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#mobile-invoice-issue-page{background:#F1F4F8;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background:white;"));
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("mobile-invoice-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 20));
    ui::setButtonKind(back, ui::ButtonKind::icon);
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->close();
    });
    barRow->addWidget(back);
    m_barTitle = compactText(QString(), "font-size:17px;font-weight:700;color:#1D2939;", bar);
    barRow->addWidget(m_barTitle, 1);
    outer->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    // The holder follows the width of the viewport, which lets wrapping labels and stretched
    // fields adapt instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    m_list = new QVBoxLayout(holder);
    m_list->setContentsMargins(14, 14, 14, 20);
    m_list->setSpacing(12);
    auto *titleBlock = InvoicePageTitle(form->title(), holder);
    // The label is looked up inside the finished title block so that refresh can change its text.
    // The search may yield null, and refresh checks for that.
    m_pageTitle = titleBlock->findChild<QLabel *>();
    m_list->addWidget(titleBlock);
    // The order of the list matters: title at position 0, loading card at 1, and refresh inserts
    // the error card or the content at 2, ahead of the stretch.
    m_loading = InvoiceLoadingCard(QStringLiteral("正在加载开票配置..."), holder);
    m_list->addWidget(m_loading);
    m_list->addStretch(1);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);

    // A general change runs the full refresh; a change of the rows alone touches just the item
    // cards and the totals, which saves rewriting the whole page for an edit in a line.
    connect(form, &BlueInvoiceFormState::changed, this, &BlueInvoiceCompactPage::refresh);
    connect(form, &BlueInvoiceFormState::itemRowsChanged, this, &BlueInvoiceCompactPage::syncItemCards);
    connect(form, &BlueInvoiceFormState::itemFieldMarked, this, [this] {
        for (InvoiceItemCard *card : std::as_const(m_itemCards))
            card->focusMarkedField();
    });
    refresh();
}

// The control on the right may be null for sections without a button; otherwise it becomes a child
// of the title row.
QWidget *BlueInvoiceCompactPage::sectionTitle(const QString &title, QWidget *control)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 4, 2, 0);
    layout->addWidget(compactText(title, "font-size:13px;font-weight:600;color:#243042;", row), 1);
    if (control) {
        control->setParent(row);
        layout->addWidget(control);
    }
    return row;
}

// The button starts without a text. It is remembered with its section, and refresh writes the
// expand or collapse wording from the form, so the button keeps no state of its own.
QPushButton *BlueInvoiceCompactPage::toggleButton(InvoiceFormSection section)
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("mobile-invoice-more-%1").arg(int(section)));
    ui::setButtonKind(button, ui::ButtonKind::text);
    connect(button, &QPushButton::clicked, this, [this, section] {
        if (m_form)
            m_form->toggleSection(section);  // each section on its own here
    });
    m_toggles.append({button, section});
    return button;
}

// Runs once, called by refresh when the options have loaded. It creates the widgets with little or
// no data in them; the caller has to fill the bound editors through the binder and the rest
// through refresh afterwards. Widgets that refresh changes later are kept in members, the others
// belong to their cards and need no further care.
QWidget *BlueInvoiceCompactPage::buildContent()
{
    BlueInvoiceFormState &form = *m_form;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("mobile-invoice-content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Each cardOf call points this at a new column, so a field lands in the card opened last.
    // Moving a line past a cardOf call moves its field to another card.
    QVBoxLayout *card = nullptr;

    m_contextCard = cardOf(&card);
    m_contextNote = compactText(QString(), "font-size:12px;color:#667085;");
    m_contextText = compactText(QString(), "font-size:12px;font-weight:600;color:#1D2939;");
    m_contextText->setObjectName(QStringLiteral("mobile-invoice-business-context-text"));
    card->addWidget(m_contextNote);
    card->addWidget(m_contextText);
    column->addWidget(m_contextCard);

    column->addWidget(sectionTitle(QStringLiteral("购买方信息"), toggleButton(InvoiceFormSection::buyer)));
    column->addWidget(cardOf(&card));
    m_natural = new QCheckBox(QStringLiteral("是否开票给自然人"));
    m_natural->setObjectName(QStringLiteral("mobile-invoice-natural-person"));
    // toggled also fires when code sets the box, so the state is compared first; a tick that just
    // mirrors the form is not sent back to it.
    connect(m_natural, &QCheckBox::toggled, this, [this](bool on) {
        if (m_form && m_form->isNaturalPerson() != on)
            m_form->setNaturalPerson(on);
    });
    card->addWidget(m_natural);
    // Creates an editor, binds it to one text of the form and adds it to the given column. When a
    // list is passed, the whole field joins it, and refresh then hides or shows it with the
    // section.
    auto bound = [this](QVBoxLayout *into, const QString &label, InvoiceFormText text, const QString &hint, QList<QWidget *> *more) {
        QLineEdit *editor = outlinedField(hint);
        // The name comes from the form text, so two editors bound to the same text share it. That
        // is the case for certificate type, number and country, which occur for the natural person
        // and again for the handler; the buyer's tax number has one editor, so refresh can find it
        // by name.
        editor->setObjectName(QStringLiteral("mobile-invoice-field-%1").arg(int(text)));
        m_binder->bind(editor, text);
        QWidget *field = labelledField(label, editor);
        into->addWidget(field);
        if (more)
            more->append(field);
        return field;
    };
    bound(card, QStringLiteral("购买方名称"), InvoiceFormText::buyerName, QStringLiteral("请输入购买方名称"), nullptr);
    // The caption is kept because its wording depends on whether the buyer is a natural person.
    m_taxNoLabel = bound(card, QStringLiteral("购方税号"), InvoiceFormText::buyerTaxpayerNum, QString(), nullptr)->findChild<QLabel *>();
    bound(card, QStringLiteral("收票邮箱"), InvoiceFormText::takerEmail, QStringLiteral("请输入邮箱"), nullptr);
    bound(card, QStringLiteral("购买方地址"), InvoiceFormText::buyerAddress, QStringLiteral("请输入购买方地址"), &m_buyerMore);
    bound(card, QStringLiteral("购买方电话"), InvoiceFormText::buyerPhone, QStringLiteral("请输入联系电话"), &m_buyerMore);
    bound(card, QStringLiteral("购方开户银行"), InvoiceFormText::buyerBankName, QStringLiteral("请输入开户银行"), &m_buyerMore);
    bound(card, QStringLiteral("购方银行账号"), InvoiceFormText::buyerBankAccount, QStringLiteral("请输入银行账号"), &m_buyerMore);

    // Title and card sit in one widget, so a single setVisible in refresh removes both without
    // leaving a heading behind.
    m_naturalSection = new QWidget;
    auto *naturalColumn = new QVBoxLayout(m_naturalSection);
    naturalColumn->setContentsMargins(0, 0, 0, 0);
    naturalColumn->addWidget(sectionTitle(QStringLiteral("自然人购买方补充信息"), nullptr));
    naturalColumn->addWidget(cardOf(&card));
    bound(card, QStringLiteral("证件类型"), InvoiceFormText::certType, QStringLiteral("如：居民身份证"), nullptr);
    bound(card, QStringLiteral("证件号码"), InvoiceFormText::certNo, QStringLiteral("请输入证件号码"), nullptr);
    bound(card, QStringLiteral("国籍（地区）"), InvoiceFormText::handlerCountry, QStringLiteral("请输入国籍或地区"), nullptr);
    column->addWidget(m_naturalSection);

    column->addWidget(sectionTitle(QStringLiteral("销售方信息"), toggleButton(InvoiceFormSection::seller)));
    column->addWidget(cardOf(&card));
    m_subjectName = compactText(QString(), "background:#F8FAFC;border:1px solid #E8EDF4;border-radius:10px;padding:12px;");
    m_subjectName->setWordWrap(false);
    card->addWidget(labelledField(QStringLiteral("开票主体"), m_subjectName));
    m_taxpayerNum = compactText(QString(), "background:#F8FAFC;border:1px solid #E8EDF4;border-radius:10px;padding:12px;");
    card->addWidget(labelledField(QStringLiteral("统一社会信用代码/纳税人识别号"), m_taxpayerNum));
    m_shops = new QComboBox;
    m_shops->setPlaceholderText(QStringLiteral("可选，选择门店"));
    connect(m_shops, &QComboBox::activated, this, [this](int i) {
        if (m_form)
            m_form->chooseShop(m_shops->itemData(i).toString());
    });
    QWidget *shopField = labelledField(QStringLiteral("门店编码"), m_shops);
    card->addWidget(shopField);
    m_sellerMore.append(shopField);
    // Pairs each caption with a getter of the form, so the loop below can build four equal rows
    // and store how to read them.
    const std::pair<const char *, QString (BlueInvoiceFormState::*)() const> sellerValues[] = {
        {"销售方地址", &BlueInvoiceFormState::sellerAddress}, {"电话", &BlueInvoiceFormState::sellerPhone},
        {"销方开户银行", &BlueInvoiceFormState::sellerBankName}, {"银行账号", &BlueInvoiceFormState::sellerBankAccount}};
    for (const auto &[label, getter] : sellerValues) {
        QLabel *value = compactText(QString(), "background:#F8FAFC;border:1px solid #E8EDF4;border-radius:10px;padding:12px;");
        QWidget *field = labelledField(QString::fromUtf8(label), value);
        card->addWidget(field);
        m_sellerMore.append(field);
        // Stores a function rather than a text, so each refresh reads the current seller. The
        // getter is copied into the closure, since the array it comes from is gone once this
        // method returns. A "-" from the form is shown as an empty box.
        m_sellerValues.append({value, [this, getter = getter] {
                                   const QString text = m_form ? ((*m_form).*getter)() : QString();
                                   return text == QLatin1String("-") ? QString() : text;
                               }});
    }

    column->addWidget(sectionTitle(QStringLiteral("开票信息"), nullptr));
    column->addWidget(cardOf(&card));
    auto *badges = new QHBoxLayout;
    badges->addWidget(InvoiceStatusPill(QStringLiteral("电子发票"), QColor("#16845B")));
    m_kindBadge = InvoiceStatusPill(QString(), QColor("#D47A10"));
    badges->addWidget(m_kindBadge);
    badges->addStretch(1);
    card->addLayout(badges);
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("mobile-invoice-kind"));
    m_kind->setPlaceholderText(QStringLiteral("选择票种"));
    // The code itself is the item data: chooseKind receives it, and refresh finds the entry to
    // select by it.
    for (const int code : {81, 82})
        m_kind->addItem(invoiceKindLabel(code), code);
    connect(m_kind, &QComboBox::activated, this, [this](int i) {
        if (m_form)
            m_form->chooseKind(m_kind->itemData(i).toInt());
    });
    card->addWidget(labelledField(QStringLiteral("票种"), m_kind));

    auto *itemButtons = new QWidget;
    auto *itemRow = new QHBoxLayout(itemButtons);
    itemRow->setContentsMargins(0, 0, 0, 0);
    m_basis = new QPushButton;
    m_basis->setObjectName(QStringLiteral("mobile-invoice-include-tax"));
    // The button has no checked state; a click asks the form for the current basis and sets the
    // opposite one. Its text and icon follow in refresh.
    connect(m_basis, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->setItemsIncludeTax(!m_form->itemsIncludeTax());
    });
    auto *templates = new QPushButton(QStringLiteral("套用模板"));
    templates->setObjectName(QStringLiteral("mobile-invoice-templates"));
    connect(templates, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->openGoodsTemplatePicker();
    });
    auto *add = new QPushButton(QStringLiteral("增行"));
    add->setObjectName(QStringLiteral("mobile-invoice-add-item"));
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->addItemRow();
    });
    for (QPushButton *button : {m_basis, templates, add}) {
        ui::setButtonKind(button, ui::ButtonKind::text);
        itemRow->addWidget(button);
    }
    column->addWidget(sectionTitle(QStringLiteral("商品明细"), itemButtons));
    column->addWidget(cardOf(&card));
    // The item cards get a holder of their own inside the section card, so syncItemCards can
    // append to m_cards without disturbing the totals underneath.
    auto *cardsHolder = new QWidget;
    m_cards = new QVBoxLayout(cardsHolder);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(24);
    card->addWidget(cardsHolder);
    auto *totals = new QWidget;
    totals->setAttribute(Qt::WA_StyledBackground);
    totals->setStyleSheet(QStringLiteral("background:#F8FAFC;border-radius:10px;"));
    auto *totalsColumn = new QVBoxLayout(totals);
    auto *tiles = new QHBoxLayout;
    // The order of these captions must match the order of the member pointers in syncItemCards,
    // because both are paired by index alone.
    const char *captions[] = {"不含税金额", "税额合计", "价税合计"};
    for (int i = 0; i < 3; ++i) {
        auto *tile = new QVBoxLayout;
        tile->addWidget(compactText(QString::fromUtf8(captions[i]), "font-size:11px;color:#667085;"));
        m_totals[i] = compactText(QString(), "font-size:18px;font-weight:700;color:#1D2939;");
        m_totals[i]->setObjectName(QStringLiteral("mobile-invoice-total-%1").arg(i));
        tile->addWidget(m_totals[i]);
        tiles->addLayout(tile, 1);
    }
    totalsColumn->addLayout(tiles);
    m_capitals = compactText(QString(), "font-size:12px;color:#344054;");
    m_capitals->setObjectName(QStringLiteral("mobile-invoice-total-capitals"));
    totalsColumn->addWidget(m_capitals);
    card->addWidget(totals);

    column->addWidget(sectionTitle(QStringLiteral("备注信息"), toggleButton(InvoiceFormSection::remark)));
    column->addWidget(cardOf(&card));
    auto *remark = new QPlainTextEdit;
    remark->setPlaceholderText(QStringLiteral("补充说明"));
    // Room for three lines of the current font plus 24 pixels for frame and padding: with a line
    // spacing of 16 that is 72.
    remark->setFixedHeight(remark->fontMetrics().lineSpacing() * 3 + 24);
    m_binder->bind(remark, InvoiceFormText::remark);
    card->addWidget(labelledField(QStringLiteral("备注"), remark));
    m_remarkMore = new QWidget;
    auto *remarkMore = new QHBoxLayout(m_remarkMore);
    remarkMore->setContentsMargins(0, 0, 0, 0);
    auto *payeeColumn = new QVBoxLayout;
    auto *reviewerColumn = new QVBoxLayout;
    bound(payeeColumn, QStringLiteral("收款人"), InvoiceFormText::payee, QStringLiteral("请输入收款人"), nullptr);
    bound(reviewerColumn, QStringLiteral("复核人"), InvoiceFormText::reviewer, QStringLiteral("请输入复核人"), nullptr);
    remarkMore->addLayout(payeeColumn, 1);
    remarkMore->addLayout(reviewerColumn, 1);
    card->addWidget(m_remarkMore);

    // The title with its toggle is added to the main column, not to the card. Collapsing hides the
    // card alone, so the button that opens it again stays in reach; the handler section works the
    // same way.
    column->addWidget(sectionTitle(QStringLiteral("支付信息"), toggleButton(InvoiceFormSection::payment)));
    m_paymentCard = cardOf(&card);
    m_payChannel = new QComboBox;
    m_payChannel->setPlaceholderText(QStringLiteral("选择支付渠道"));
    // The second text is the value stored in the form. It has to equal what payChannel() returns,
    // or refresh finds no entry to select.
    for (const auto &[label, value] : {std::pair{"银行卡", "bank"}, std::pair{"微信支付", "wechat"}, std::pair{"支付宝", "alipay"}})
        m_payChannel->addItem(QString::fromUtf8(label), QString::fromLatin1(value));
    connect(m_payChannel, &QComboBox::activated, this, [this](int i) {
        if (m_form)
            m_form->choosePayChannel(m_payChannel->itemData(i).toString());
    });
    card->addWidget(labelledField(QStringLiteral("支付渠道"), m_payChannel));
    bound(card, QStringLiteral("交易单号"), InvoiceFormText::transactionNo, QStringLiteral("请输入交易单号"), nullptr);
    column->addWidget(m_paymentCard);

    column->addWidget(sectionTitle(QStringLiteral("经办人信息"), toggleButton(InvoiceFormSection::handler)));
    m_handlerCard = cardOf(&card);
    bound(card, QStringLiteral("姓名"), InvoiceFormText::handlerName, QStringLiteral("请输入姓名"), nullptr);
    bound(card, QStringLiteral("国籍（地区）"), InvoiceFormText::handlerCountry, QStringLiteral("请输入国籍（地区）"), nullptr);
    bound(card, QStringLiteral("证件类型"), InvoiceFormText::certType, QStringLiteral("请输入证件类型"), nullptr);
    bound(card, QStringLiteral("证件号码"), InvoiceFormText::certNo, QStringLiteral("请输入证件号码"), nullptr);
    bound(card, QStringLiteral("自然人纳税人识别号"), InvoiceFormText::naturalTaxNo, QStringLiteral("请输入自然人纳税人识别号"), nullptr);
    column->addWidget(m_handlerCard);

    m_submit = new QPushButton;
    m_submit->setObjectName(QStringLiteral("mobile-invoice-submit"));
    m_submit->setFixedHeight(48);
    ui::setButtonKind(m_submit, ui::ButtonKind::filled);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->submit();
    });
    column->addWidget(m_submit);
    (void)form;
    return content;
}

// Makes the number of cards equal to the number of rows, then refills them all. It can be called
// before the content exists, when there is no layout to put cards in, and then returns.
void BlueInvoiceCompactPage::syncItemCards()
{
    if (!m_form || !m_cards)
        return;
    const int rows = int(m_form->itemRows().size());
    // Surplus cards go from the end, whichever row was removed. With three rows and the first one
    // taken out, the third card is deleted and the other two are refilled with the rows that moved
    // up.
    while (m_itemCards.size() > rows)
        delete m_itemCards.takeLast();
    // The count of cards before the append is the index of the new one, so indexes run from 0
    // without gaps.
    while (m_itemCards.size() < rows) {
        auto *card = new InvoiceItemCard(m_form, int(m_itemCards.size()));
        m_cards->addWidget(card);
        m_itemCards.append(card);
    }
    for (InvoiceItemCard *card : m_itemCards)
        card->syncItemCardEditors();
    const auto totals = m_form->totals();
    const Quantity ItemTotals::*parts[] = {&ItemTotals::amountExcludingTax, &ItemTotals::taxAmount, &ItemTotals::amountWithTax};
    // Without totals the three tiles show "-" together; there is no case in which some have a
    // number and others do not.
    for (int i = 0; i < 3; ++i)
        m_totals[i]->setText(totals ? formatTwoDecimals((*totals).*parts[i]) : QStringLiteral("-"));
    m_capitals->setText(QStringLiteral("价税合计（大写）：") + m_form->totalInCapitals());
}

// Brings the page to the state of the form: first which of loading card, error card or content is
// visible, then, once the content exists, the widgets in it. It runs on each change, so it must
// not trigger edits of the form, which the signal blockers below ensure for the checkbox and the
// boxes.
void BlueInvoiceCompactPage::refresh()
{
    if (!m_form)
        return;
    BlueInvoiceFormState &form = *m_form;
    m_barTitle->setText(form.title());
    if (m_pageTitle)
        m_pageTitle->setText(form.title());
    const bool loading = form.loadingOptions();
    // Loading wins over an error, so during a retry an error still held by the form is not shown
    // next to the loading card.
    const bool failed = !loading && form.optionsError().has_value();
    m_loading->setVisible(loading);
    // The error card is built anew on each pass instead of updated, so its message is the current
    // one and it is gone as soon as there is no failure.
    if (m_error) {
        m_list->removeWidget(m_error);
        delete m_error;
        m_error = nullptr;
    }
    if (failed) {
        m_error = InvoiceErrorCard(*form.optionsError(), [this] {
            if (m_form)
                m_form->retryIssueFormOptions();
        });
        m_list->insertWidget(2, m_error);
    }
    // The content is built on the first pass without loading or failure. After that the same
    // widgets are hidden during a reload rather than deleted.
    if (!loading && !failed && !m_content) {
        m_content = buildContent();
        m_list->insertWidget(2, m_content);
        // The new editors are still empty, so the binder has to fill them once right after they
        // were created.
        m_binder->syncAll();
    }
    // Everything below uses widgets made by buildContent, whose members are null until then.
    if (!m_content)
        return;
    m_content->setVisible(!loading && !failed);
    const auto prefill = form.issueFormPrefill();
    m_contextCard->setVisible(prefill.has_value());
    if (prefill) {
        m_contextNote->setText(compactBusinessContextNote(*prefill));
        m_contextText->setText(compactBusinessContextText(*prefill, form.applicationDetail()));
    }
    for (const auto &[button, section] : m_toggles)
        button->setText(form.expanded(section) ? QStringLiteral("收起更多") : QStringLiteral("查看更多"));
    {
        const QSignalBlocker block(m_natural);
        m_natural->setChecked(form.isNaturalPerson());
    }
    if (m_taxNoLabel)
        m_taxNoLabel->setText(form.isNaturalPerson() ? QStringLiteral("自然人纳税人识别号") : QStringLiteral("购方税号"));
    // Code 81 makes the hint say that the tax number is required; with any other code it is
    // described as optional.
    if (auto *taxNo = m_content->findChild<QLineEdit *>(QStringLiteral("mobile-invoice-field-%1").arg(int(InvoiceFormText::buyerTaxpayerNum))))
        taxNo->setPlaceholderText(form.invoiceIssueKindCode() == 81 ? QStringLiteral("专票必填") : QStringLiteral("普票可按需填写"));
    for (QWidget *field : m_buyerMore)
        field->setVisible(form.expanded(InvoiceFormSection::buyer));
    for (QWidget *field : m_sellerMore)
        field->setVisible(form.expanded(InvoiceFormSection::seller));
    m_naturalSection->setVisible(form.isNaturalPerson());
    const auto subject = form.selectedSubject();
    m_subjectName->setText(subject ? subject->subjectName : QStringLiteral("-"));
    m_taxpayerNum->setText(form.taxpayerNum());
    {
        const QSignalBlocker block(m_shops);
        // Shops with the same number appear once. An entry reads like "S1 / Main" and carries "S1"
        // as its data; when the form's shop is not in the list, findData gives -1 and the
        // placeholder is shown.
        m_shops->clear();
        for (const SellerShop &shop : distinctByKey(form.shops(), [](const SellerShop &s) { return s.shopNum; }))
            m_shops->addItem(shop.shopNum + QStringLiteral(" / ") + shop.shopName, shop.shopNum);
        m_shops->setCurrentIndex(m_shops->findData(form.shopNum()));
    }
    for (const auto &[label, value] : m_sellerValues)
        label->setText(value());
    m_kindBadge->setText(invoiceKindLabel(form.invoiceIssueKindCode()));
    {
        const QSignalBlocker block(m_kind);
        m_kind->setCurrentIndex(m_kind->findData(form.invoiceIssueKindCode()));
    }
    // The kind and the shop are locked while a submission runs, so neither can be changed here
    // under a request already on its way.
    m_kind->setEnabled(!form.submissionRunning());
    m_shops->setEnabled(!form.submissionRunning());
    const bool includeTax = form.itemsIncludeTax();
    m_basis->setText(includeTax ? QStringLiteral("含税") : QStringLiteral("不含税"));
    m_basis->setIcon(ui::materialIcon(includeTax ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                      ui::IconStyle::outlined, QColor("#1565C0"), 16));
    m_remarkMore->setVisible(form.expanded(InvoiceFormSection::remark));
    m_paymentCard->setVisible(form.expanded(InvoiceFormSection::payment));
    {
        const QSignalBlocker block(m_payChannel);
        m_payChannel->setCurrentIndex(m_payChannel->findData(form.payChannel()));
    }
    m_handlerCard->setVisible(form.expanded(InvoiceFormSection::handler));
    // The button is blocked just while submitting. Whether the form is ready does not enter here,
    // so a press on an incomplete form still reaches submit().
    m_submit->setEnabled(!form.submitting());
    m_submit->setText(form.submitLabel());
    // Comes last and covers the rows too, so a general change needs no separate row signal to
    // update the cards and totals.
    syncItemCards();
}

}  // namespace kestrin::finance
