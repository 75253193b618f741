/*
 * Shows one expense claim from its form state and writes user input back into that state. The
 * constructor builds what lasts: the category picker, the base fields and the attachment card.
 * Each refresh then fills blank line items, rebuilds the offset, business and line sections if
 * their shape has changed, copies the state into the editors and replaces the side cards. Editor
 * handlers go the other way: they write to claim()->fields() and then call edited(). The rebuilt
 * sections register reader functions in shared lists, so the sections must be built before
 * syncEditors() runs.
 */
#include "app/finance/spending/views/reimbursement_form_view.h"

#include "app/finance/spending/spend_form_values.h"
#include "app/finance/spending/views/finance_form_cards.h"
#include "app/finance/spending/views/finance_form_fields.h"
#include "app/finance/spending/views/payment_request_form_view.h"
#include "app/finance/spending/views/reimbursement_form_layout.h"
#include "app/finance/spending/views/spend_attachment_list.h"
#include "app/finance/spending/views/spend_form_text.h"
#include "app/finance/spending/personal_advance_form_state.h"
#include "app/finance/spending/payment_request_form_state.h"
#include "app/ui/controls/file_path_picker.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::finance {

using kestrin::ui::ColumnGrid;

namespace {

// Stacks the items top to bottom in a new widget, which becomes their parent and so deletes them
// with itself. The caller has to place the returned widget in a parent of its own.
QWidget *column(const QList<QWidget *> &items, int spacing)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *item : items)
        layout->addWidget(item);
    return box;
}

// "-" for a sum the exact decimal cannot hold.
QString moneyText(const std::optional<Quantity> &value)
{
    return value ? formatQuantityAmount(*value) : QStringLiteral("-");
}

// What is left to pay after the offset, raised to 0; none when a figure is none or out of range.
std::optional<Quantity> restToPay(const std::optional<Quantity> &total, const std::optional<Quantity> &offset)
{
    if (!total || !offset)
        return std::nullopt;
    try {
        // A total of 500 with an offset of 300 leaves 200. A total of 300 with an offset of 500
        // gives -200, which is not positive, so a default Quantity is returned instead.
        const Quantity rest = *total + -*offset;
        return rest.isPositive() ? rest : Quantity();
    } catch (const kestrin::ui::MoneyOverflow &) {
        // Overflow ends as "none" rather than as an exception, so moneyText() can show "-" and the
        // refresh that asked for the figure carries on.
        return std::nullopt;
    }
}

// The exact total shared by the guests, rounded once, half-up, to cents.
QString perHeadText(const std::optional<Quantity> &total, qint64 guests)
{
    try {
        // The guest count becomes a whole-number Quantity and the result keeps two decimals: 200
        // shared by 3 gives 66.67. The caller must pass more than zero guests; sideCards() checks
        // this first. A missing total falls through to the same "-" as an overflow.
        if (total)
            return formatQuantityAmount(total->dividedBy(Quantity{guests, 0}, 2));
    } catch (const kestrin::ui::MoneyOverflow &) {
    }
    return QStringLiteral("-");
}

}  // namespace

ReimbursementFormView::ReimbursementFormView(SpendFormInputs inputs, SpendFormViewOptions options, QWidget *parent)
    : SpendFormView(new ExpenseReimbursementFormState(std::move(inputs)), QStringLiteral("费用报销"), std::move(options),
                    true, parent)
{
    // The picker is built once and kept as the alternate page. refresh() switches between it and
    // the form, so choosing a category again needs no new widgets.
    setAlternatePage(buildPicker());
    m_invoices = new SpendAttachmentList(QStringLiteral("desktop-reimbursement-invoice-"),
                                         QStringLiteral("暂无已上传附件，请选择与本次报销相关的发票或业务材料。"));
    connect(m_invoices, &SpendAttachmentList::removeRequested, this,
            [this](int index) { claim()->removeInvoiceAttachment(index); });
    QPushButton *pick = newPickAttachmentButton(QStringLiteral("desktop-reimbursement-pick-invoice"));
    // The slot drops the returned task. The coroutine has already started by then and goes on by
    // itself once the paths arrive.
    connect(pick, &QPushButton::clicked, this, [this] { pickInvoices(); });

    auto *body = new QWidget;
    m_sections = new QVBoxLayout(body);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(16);
    // The base section takes position 0 and the attachments position 1. rebuildSectionsIfNeeded()
    // later inserts its three sections at 1, 2 and 3, which pushes the attachments to 4, so
    // anything added above them here shifts those fixed positions.
    m_sections->addWidget(buildBaseSection());
    m_sections->addWidget(new FinanceFormSectionCard(QStringLiteral("附件"), m_invoices, pick));
    m_sections->addStretch(1);  // beside a taller side panel the sections keep their height
    // Comes after the layout, the base fields and the attachment list exist, because refresh() and
    // syncEditors() use them without null checks.
    begin(body);
}

ExpenseReimbursementFormState *ReimbursementFormView::claim() const
{
    // The cast is unchecked. It holds because the constructor hands the base class an
    // ExpenseReimbursementFormState; any other state type there would make every access through
    // claim() undefined.
    return static_cast<ExpenseReimbursementFormState *>(state());
}

bool ReimbursementFormView::needsCategoryChoice() const
{
    // A stored draft goes straight to the form, and so does a claim that is still loading, which
    // keeps the picker from flashing up before its category is known. A category of blanks only
    // counts as not chosen.
    return !hasDraftId() && !claim()->loading() && claim()->fields().category.value_or(QString()).trimmed().isEmpty();
}

QWidget *ReimbursementFormView::buildPicker()
{
    auto *picker = new FinanceCreatePage(QStringLiteral("费用报销"), FinanceCreateActions{[this] { goBack(); }, {}, {},
                                                                                          backTooltip(), {}});
    picker->setTitle(QStringLiteral("选择报销类型"));
    picker->setSubtitle(QStringLiteral("请选择本次报销所属类型，再进入对应表单填写业务信息、费用明细和附件。"));
    auto *tiles = new ColumnGrid(categoryPickerColumns, 12, 12);
    tiles->setObjectName(QStringLiteral("desktop-reimbursement-category-grid"));
    for (const ReimbursementCategory &category : reimbursementCategories()) {
        // The code selects the tile's look, its guide sentence and its object name, while the
        // click below passes on the category's full name. That name is also what
        // findReimbursementCategory() is given later.
        const CategoryTileLook look = categoryTileLook(category.code);
        auto *tile = new FinanceChoiceCard(FinanceChoice{category.shortName, reimbursementCategoryGuide(category.code),
                                                         look.icon, look.accent, look.background});
        tile->setObjectName(QStringLiteral("desktop-reimbursement-category-") + category.code);
        // Copied so that the click handler owns its text and does not depend on the loop's
        // reference when it runs much later.
        const QString name = category.name;
        connect(tile, &FinanceChoiceCard::tapped, this, [this, name] { claim()->chooseReimbursementCategory(name); });
        tiles->addItem(tile);
    }
    picker->setBody(new FinanceFormSectionCard(QStringLiteral("报销类型"), tiles));
    return picker;
}

QWidget *ReimbursementFormView::buildBaseSection()
{
    // Must stay a reference: boundText() is given the addresses of members of f, and with a copy
    // those would point into a local that ends with this method.
    ExpenseReimbursementFields &f = claim()->fields();
    auto *grid = newFinanceFieldGrid(4);
    m_categoryName = new FinanceReadOnlyField(QStringLiteral("报销类型"), QString(), true);
    m_applicant = boundText(QStringLiteral("报销人"), QStringLiteral("请输入报销人"), true, &f.applicant);
    m_department = boundText(QStringLiteral("所属部门"), QStringLiteral("请输入所属部门"), true, &f.department);
    m_date = new FinanceDateField(QStringLiteral("报销日期"), f.reimbursementDate.date(), true);
    connect(m_date, &FinanceDateField::picked, this, [this](QDate day) {
        // Only the day matters, so the time is set to midnight, and syncEditors() reads back just
        // the date part. The state is written before edited() so that whatever edited() sets off
        // sees the new day.
        claim()->fields().reimbursementDate = QDateTime(day, QTime(0, 0));
        claim()->edited();
    });
    m_method = new FinanceSelectField(QStringLiteral("收款方式"), spendPayeeMethods(), true);
    connect(m_method, &FinanceSelectField::chosen, this, [this](const QString &method) {
        claim()->fields().payeeMethod = method;
        claim()->edited();
    });
    // The options are the stored urgency values and urgencyLabel only turns them into display
    // text. The handler therefore stores the raw value, which sideCards() passes through
    // urgencyLabel again for its summary row.
    m_urgency = new FinanceSelectField(QStringLiteral("紧急程度"), spendUrgencies(), true, urgencyLabel);
    connect(m_urgency, &FinanceSelectField::chosen, this, [this](const QString &urgency) {
        claim()->fields().urgency = urgency;
        claim()->edited();
    });
    m_bank = boundText(QStringLiteral("开户行"), QStringLiteral("请输入开户行"), true, &f.bankName);
    m_account = boundText(QStringLiteral("账号"), QStringLiteral("请输入账号"), true, &f.accountNo);
    m_project = boundText(QStringLiteral("关联订单/项目"), QStringLiteral("需输入关联订单或项目的编号"), false,
                          &f.relatedProject);
    for (QWidget *field : QList<QWidget *>{m_categoryName, m_applicant, m_department, m_date, m_method, m_urgency, m_bank,
                                           m_account, m_project})
        addFinanceGridItem(grid, field);
    QWidget *trailing = nullptr;
    // needsCategoryChoice() never offers the picker to a claim with a draft id, so the button for
    // choosing the type again is made only for a claim without one.
    if (!hasDraftId()) {
        auto *reset = new QPushButton(QStringLiteral("重新选类型"));
        reset->setObjectName(QStringLiteral("desktop-reimbursement-reset-category"));
        kestrin::ui::setButtonKind(reset, kestrin::ui::ButtonKind::text);
        connect(reset, &QPushButton::clicked, this, [this] { claim()->resetReimbursementCategory(); });
        trailing = reset;
    }
    return new FinanceFormSectionCard(QStringLiteral("基本信息"), grid, trailing);
}

QWidget *ReimbursementFormView::buildOffsetSection()
{
    const ExpenseReimbursementFields &f = claim()->fields();
    // Each rebuild makes a new switch and repoints this member to it. Both return paths below must
    // place it in their card, or it would be left without a parent.
    m_offsetSwitch = new QCheckBox;
    m_offsetSwitch->setObjectName(QStringLiteral("desktop-reimbursement-offset-switch"));
    m_offsetSwitch->setAccessibleName(QStringLiteral("借支冲销"));
    // Set before toggled is connected, so showing the stored value does not write it back and
    // report an edit.
    m_offsetSwitch->setChecked(f.advanceOffsetEnabled);
    connect(m_offsetSwitch, &QCheckBox::toggled, this, [this](bool on) {
        claim()->fields().advanceOffsetEnabled = on;
        claim()->edited();
    });
    // With the offset off the card holds just a notice, and no readers are registered for
    // syncEditors(). Turning the switch on changes the shape string, so the next refresh builds
    // the full section.
    if (!f.advanceOffsetEnabled)
        return new FinanceFormSectionCard(
            QStringLiteral("借支冲销"),
            newFinanceNoticeBox(QStringLiteral("如需用本次报销冲销个人借支，可打开右上角开关后补充冲销信息。")),
            m_offsetSwitch);
    QList<QWidget *> parts;
    if (claim()->optionsLoading()) {
        auto *bar = new QProgressBar;
        // A range of 0 to 0 puts the bar into its busy state, as the length of the read is not
        // known.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(2);
        parts.append(bar);
    }
    // An earlier failure stays hidden while a new read is running, so the progress bar and the
    // error row never appear together. The loading flag and the error text are both part of the
    // shape string, which is what brings this section up to date.
    if (const std::optional<QString> &failed = claim()->advancesReadError(); failed && !claim()->optionsLoading()) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *text = new QLabel;
        // The failure text comes from outside this class. It goes in as plain text because a
        // QLabel left to itself would render text that looks like HTML.
        kestrin::ui::setPlainText(text, QStringLiteral("可冲销借支读取失败：") + *failed + QStringLiteral("。已填写的内容会保留。"));
        text->setObjectName(QStringLiteral("desktop-reimbursement-offset-read-failure"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color:#C83B36;"));
        line->addWidget(text, 1);
        auto *retry = new QPushButton(QStringLiteral("重新读取"));
        retry->setObjectName(QStringLiteral("desktop-reimbursement-offset-retry"));
        kestrin::ui::setButtonKind(retry, kestrin::ui::ButtonKind::text);
        connect(retry, &QPushButton::clicked, this, [this] { claim()->retryOffsettableAdvances(); });
        line->addWidget(retry);
        parts.append(row);
    }
    QStringList numbers;
    QHash<QString, QString> labels;
    // An advance number appears once in the choice, in the order of its first entry and with that
    // entry's label. If A1 comes twice with different labels, the second label is ignored.
    for (const OffsettableAdvance &advance : f.offsettableAdvances)
        if (!numbers.contains(advance.advanceNo)) {
            numbers.append(advance.advanceNo);
            labels.insert(advance.advanceNo, advance.label);
        }
    auto *grid = newFinanceFieldGrid(4);
    // The label function holds its own copy of the hash, since the local one is gone when the
    // field asks for a label later. A number that is not in the hash gives an empty label.
    auto *advance = new FinanceSelectField(QStringLiteral("关联借支单"), numbers, true,
                                           [labels](const QString &number) { return labels.value(number); });
    connect(advance, &FinanceSelectField::chosen, this, [this](const QString &number) {
        claim()->fields().advanceRecordNo = number;
        claim()->edited();
    });
    // The field gets its current value from this reader in syncEditors(), not here. No chosen
    // advance reads as an empty string.
    m_choiceEditors.append({advance, [this] { return claim()->fields().advanceRecordNo.value_or(QString()); }});
    addFinanceGridItem(grid, advance);
    // Adds a read-only figure that keeps itself current: text() gives the first value, and the
    // function is then moved into m_valueFields for later syncs. The call has to come before the
    // move, because the moved-from function can no longer be relied on.
    const auto value = [&](const QString &label, bool required, std::function<QString()> text) {
        auto *field = new FinanceReadOnlyField(label, text(), required);
        m_valueFields.append({field, std::move(text)});
        addFinanceGridItem(grid, field);
    };
    value(QStringLiteral("借支可冲销余额"), false, [this] {
        // With no advance selected the balance is shown as a default Money, so this field has a
        // figure even before a choice is made.
        const auto selected = claim()->selectedOffsettableAdvance();
        return kestrin::ui::formatAmount(selected ? selected->availableAmount : kestrin::ui::Money());
    });
    value(QStringLiteral("本次冲销金额"), true, [this] { return moneyText(claim()->advanceOffsetAmount()); });
    value(QStringLiteral("实际付款金额"), false,
          [this] { return moneyText(restToPay(claim()->reimbursementTotal(), claim()->advanceOffsetAmount())); });
    parts.append(grid);
    parts.append(newFinanceNoticeBox(
        QStringLiteral("系统会自动按借支可冲销余额和本次报销合计两者较小值计算冲销金额，审批通过后优先核销个人借支。")));
    return new FinanceFormSectionCard(QStringLiteral("借支冲销"), column(parts, 12), m_offsetSwitch);
}

QWidget *ReimbursementFormView::buildBusinessSection(const QString &code)
{
    auto *grid = newFinanceFieldGrid(4);
    for (const BusinessFieldLayout &layout : businessFieldLayout(code)) {
        const QString key = layout.key;
        // The key "summary" stands for a member of its own in the fields, and other keys are
        // entries of the business map. The reader and the edit handler below must make the same
        // distinction, or the text typed would not be the text shown.
        const bool summary = key == QStringLiteral("summary");
        auto *field = new FinanceTextField(layout.label, layout.hint, layout.required, 1, layout.number);
        const auto read = [this, key, summary] {
            return summary ? claim()->fields().summary : claim()->businessField(key);
        };
        // Filled before edited is connected, so the stored text does not come back as a user edit.
        field->setText(read());
        connect(field, &FinanceTextField::edited, this, [this, key, summary](const QString &text) {
            if (summary)
                claim()->fields().summary = text;
            else
                claim()->fields().business.insert(key, text);
            claim()->edited();
        });
        m_textEditors.append({field, read});
        addFinanceGridItem(grid, field, layout.span);
    }
    return new FinanceFormSectionCard(businessSectionTitle(code), grid);
}

// Builds the card for one line. Handlers and readers capture the index, not a reference to the
// line, because adding or removing lines can move the list's storage. Removing the middle one of
// three lines changes the count, so the next refresh builds new cards in which the former third
// line has index 1.
QWidget *ReimbursementFormView::buildLineCard(const QString &code, int index)
{
    auto *grid = newFinanceFieldGrid(4);
    using Member = QString ExpenseLineDraft::*;
    // Makes a reader for one text member of this line. It can run after the line has gone, so an
    // index past the end reads as empty text instead of reaching outside the list.
    const auto lineText = [this, index](Member member) {
        return [this, index, member] {
            const auto &lines = claim()->fields().lines;
            return index < lines.size() ? lines[index].*member : QString();
        };
    };
    // Ties a text field to one member of the line in both directions: edits write the member, and
    // the registered reader feeds syncEditors().
    const auto bind = [&](FinanceTextField *field, Member member, bool recompute) {
        field->setText(lineText(member)());
        connect(field, &FinanceTextField::edited, this, [this, index, member, recompute](const QString &text) {
            auto &lines = claim()->fields().lines;
            // A card that has been replaced lives on until its deferred deletion, so a late signal
            // may name a line that no longer exists. It is dropped without reporting an edit.
            if (index >= lines.size())
                return;
            // The new text is stored first, since recomputePurchaseAmount() is given just the
            // index and has to find it in the state. edited() comes last, so the typed value and
            // the recomputed amount are reported as one change.
            lines[index].*member = text;
            if (recompute)
                claim()->recomputePurchaseAmount(index);
            claim()->edited();
        });
        m_textEditors.append({field, lineText(member)});
        addFinanceGridItem(grid, field);
    };
    for (const LineColumnLayout &c : expenseLineColumns(code)) {
        switch (c.column) {
        case LineColumn::date: {
            // The index needs no check while building, because buildLinesSection() loops below the
            // current line count. The handler that runs later does check it.
            auto *date = new FinanceDateField(c.label, claim()->fields().lines[index].occurrenceDate.date(), c.required);
            connect(date, &FinanceDateField::picked, this, [this, index](QDate day) {
                if (index < claim()->fields().lines.size())
                    claim()->fields().lines[index].occurrenceDate = QDateTime(day, QTime(0, 0));
                claim()->edited();
            });
            addFinanceGridItem(grid, date);
            break;
        }
        case LineColumn::itemChoice:
        case LineColumn::transportMode: {
            // Both choice columns store their option as text, so one branch serves them and only
            // the target member differs.
            const Member member = c.column == LineColumn::itemChoice ? &ExpenseLineDraft::item : &ExpenseLineDraft::transportMode;
            auto *choice = new FinanceSelectField(c.label, c.options, c.required);
            connect(choice, &FinanceSelectField::chosen, this, [this, index, member](const QString &option) {
                if (index < claim()->fields().lines.size())
                    claim()->fields().lines[index].*member = option;
                claim()->edited();
            });
            const auto read = lineText(member);
            // Outer blanks are cut so that a stored value with stray spaces can still match an
            // option. The state itself is left as it is.
            m_choiceEditors.append({choice, [read] { return read().trimmed(); }});
            addFinanceGridItem(grid, choice);
            break;
        }
        // Shows the line's amount but has no edit handler. The quantity and unit price handlers
        // ask for a recomputation, and the reader registered here shows the result at the next
        // sync.
        case LineColumn::computedAmount: {
            auto *amount = new FinanceTextField(c.label, c.hint, c.required);
            amount->setReadOnly(true);
            amount->setText(lineText(&ExpenseLineDraft::amount)());
            m_textEditors.append({amount, lineText(&ExpenseLineDraft::amount)});
            addFinanceGridItem(grid, amount);
            break;
        }
        default: {
            // Covers every column without a case of its own. A new LineColumn needs either a case
            // or an entry here: a missing key yields a null member pointer, and using that is
            // undefined behaviour. The default branch also keeps the compiler from warning about
            // the omission.
            static const QHash<LineColumn, Member> members = {
                {LineColumn::itemText, &ExpenseLineDraft::item},   {LineColumn::route, &ExpenseLineDraft::route},
                {LineColumn::nights, &ExpenseLineDraft::nights},   {LineColumn::amount, &ExpenseLineDraft::amount},
                {LineColumn::remark, &ExpenseLineDraft::remark},   {LineColumn::quantity, &ExpenseLineDraft::quantity},
                {LineColumn::unitPrice, &ExpenseLineDraft::unitPrice},
            };
            static const QHash<LineColumn, FinanceInputKind> figures = {
                {LineColumn::nights, FinanceInputKind::count},
                {LineColumn::amount, FinanceInputKind::amount},
                {LineColumn::quantity, FinanceInputKind::quantity},
                {LineColumn::unitPrice, FinanceInputKind::unitPrice},
            };
            // Item text, route and remark are not in the map, so they get no number kind and stay
            // ordinary text fields.
            const auto figure = figures.contains(c.column) ? std::optional(figures.value(c.column)) : std::nullopt;
            auto *field = new FinanceTextField(c.label, c.hint, c.required, 1, figure);
            // A refused press names the line as well as the field.
            if (auto *number = qobject_cast<kestrin::ui::NumberField *>(field->editor()))
                number->setLabel(QStringLiteral("第 %1 条费用明细").arg(index + 1) + c.label);
            // Just quantity and unit price ask for a recomputation. An amount typed directly is
            // stored as entered.
            bind(field, members.value(c.column), c.column == LineColumn::quantity || c.column == LineColumn::unitPrice);
        }
        }
    }
    QWidget *trailing = nullptr;
    // A single remaining line gets no delete button, so the page cannot remove the last one. Going
    // from one line to two changes the shape string, and the rebuild then gives the first card its
    // button as well.
    if (claim()->fields().lines.size() >= 2) {
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("desktop-reimbursement-line-delete-") + QString::number(index));
        remove->setIcon(kestrin::ui::materialIcon(QStringLiteral("delete_outline"), kestrin::ui::IconStyle::outlined,
                                                  kestrin::ui::appTheme().scheme.error, 18));
        remove->setToolTip(QStringLiteral("删除明细"));
        remove->setAccessibleName(QStringLiteral("删除明细"));
        connect(remove, &QToolButton::clicked, this, [this, index] { claim()->removeExpenseLine(index); });
        trailing = remove;
    }
    // The heading counts from 1 while the object names and the delete handler count from 0: index
    // 0 is headed "明细 1".
    auto *card = new FinanceFormSectionCard(QStringLiteral("明细 ") + QString::number(index + 1), grid, trailing);
    card->setObjectName(QStringLiteral("desktop-reimbursement-line-") + QString::number(index));
    return card;
}

QWidget *ReimbursementFormView::buildLinesSection(const QString &code)
{
    QList<QWidget *> parts;
    for (int i = 0; i < claim()->fields().lines.size(); ++i)
        parts.append(buildLineCard(code, i));
    // Left empty here; syncEditors() writes the sum. The member is repointed at every rebuild,
    // because the previous label goes away with its section.
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("desktop-reimbursement-total"));
    m_total->setAlignment(Qt::AlignRight);
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    parts.append(m_total);
    auto *add = new QPushButton(QStringLiteral("新增明细"));
    add->setObjectName(QStringLiteral("desktop-reimbursement-add-line"));
    add->setIcon(kestrin::ui::materialIcon(QStringLiteral("add"), kestrin::ui::IconStyle::outlined,
                                           kestrin::ui::appTheme().scheme.primary, 18));
    kestrin::ui::setButtonKind(add, kestrin::ui::ButtonKind::text);
    connect(add, &QPushButton::clicked, this, [this] { claim()->addExpenseLine(); });
    return new FinanceFormSectionCard(QStringLiteral("费用明细"), column(parts, 12), add);
}

void ReimbursementFormView::rebuildSectionsIfNeeded()
{
    const ExpenseReimbursementFields &f = claim()->fields();
    const QString code = claim()->categoryCode();
    // Lists what decides which widgets exist. With EXP03, two lines, the offset on, no read
    // running, no error and four advances it is "EXP03|2|1|0||4". Typed values are left out on
    // purpose: including them would replace the editor under the user's cursor at each keystroke.
    // Anything new that adds or removes widgets must be added here.
    const QString shape = QStringList{code, QString::number(f.lines.size()), QString::number(f.advanceOffsetEnabled),
                                      QString::number(claim()->optionsLoading()),
                                      claim()->advancesReadError().value_or(QString()),
                                      QString::number(f.offsettableAdvances.size())}
                              .join(QLatin1Char('|'));
    // The first call always builds, because the stored shape starts empty and a joined one
    // contains separators.
    if (shape == m_builtShape)
        return;
    m_builtShape = shape;
    for (QWidget *old : {m_offsetSection, m_businessSection, m_linesSection})
        if (old) {
            // Later: the section may hold the button whose click led here.
            old->hide();
            // Leaving the parent also takes the section out of the layout, so positions 1 to 3 are
            // free for the new sections.
            old->setParent(nullptr);  // out of the page's tree at once
            old->deleteLater();
        }
    // The lists hold pointers into the sections just dropped. They are emptied before the builders
    // run, as the builders append to them, and keeping old entries would make syncEditors() touch
    // deleted widgets.
    m_textEditors.clear();
    m_choiceEditors.clear();
    m_valueFields.clear();
    m_offsetSection = buildOffsetSection();
    m_businessSection = buildBusinessSection(code);
    m_linesSection = buildLinesSection(code);
    // Inserted in ascending order, directly after the base section at 0; each insertion moves the
    // attachments and the stretch one further down.
    m_sections->insertWidget(1, m_offsetSection);
    m_sections->insertWidget(2, m_businessSection);
    m_sections->insertWidget(3, m_linesSection);
}

// The order of steps matters: default items go into the state first, then the sections are rebuilt
// from it, then the editors are synced, and the side cards are computed last from the finished
// state.
void ReimbursementFormView::refresh()
{
    showAlternatePage(needsCategoryChoice());
    ExpenseReimbursementFields &f = claim()->fields();
    // Null when the category is blank or unknown, so each use below checks it. The loop that
    // follows writes straight to the state without calling edited(), which keeps a refresh from
    // reporting an edit of its own.
    const ReimbursementCategory *record = findReimbursementCategory(f.category.value_or(QString()));
    // A blank item takes the category's default back at once.
    if (record && !record->defaultLineItem.isEmpty())
        for (ExpenseLineDraft &line : f.lines)
            if (line.item.trimmed().isEmpty())
                line.item = record->defaultLineItem;
    const QString code = claim()->categoryCode();
    if (hasDraftId()) {
        page()->setTitle(QStringLiteral("重提报销单"));
        page()->setSubtitle(QStringLiteral("当前已载入原报销单内容，请核对基础信息、费用明细和附件后重新提交。"));
    } else {
        page()->setTitle(QStringLiteral("新建") + (record ? record->name : QStringLiteral("费用报销")));
        page()->setSubtitle(reimbursementCategoryGuide(code) + QStringLiteral(" 请填写基础信息、费用明细和附件后提交审批。"));
    }
    // Must precede the sync, which goes through the reader lists and writes to the total label
    // that the rebuild creates.
    rebuildSectionsIfNeeded();
    syncEditors();
    page()->setSideCards(sideCards());
}

void ReimbursementFormView::syncEditors()
{
    const ExpenseReimbursementFields &f = claim()->fields();
    const ReimbursementCategory *record = findReimbursementCategory(f.category.value_or(QString()));
    // A category without a record still shows its stored text, or a dash if there is none.
    m_categoryName->setValue(record ? record->name : textOrDash(f.category.value_or(QString())));
    sync(m_applicant, f.applicant);
    sync(m_department, f.department);
    sync(m_bank, f.bankName);
    sync(m_account, f.accountNo);
    sync(m_project, f.relatedProject);
    m_date->setValue(f.reimbursementDate.date());
    m_method->setValue(f.payeeMethod);
    m_urgency->setValue(f.urgency);
    // Each reader fetches its value from the state at this moment, so a change made elsewhere,
    // such as a recomputed amount, reaches its field without a rebuild.
    for (const auto &[field, read] : m_textEditors)
        sync(field, read());
    for (const auto &[field, read] : m_choiceEditors)
        field->setValue(read());
    for (const auto &[field, read] : m_valueFields)
        field->setValue(read());
    if (m_offsetSwitch) {
        // Without the blocker, a changed check state would fire toggled, and its handler would
        // write to the state and call edited() from within a refresh.
        const QSignalBlocker blocker(m_offsetSwitch);
        m_offsetSwitch->setChecked(f.advanceOffsetEnabled);
    }
    kestrin::ui::setPlainText(m_total, QStringLiteral("费用合计  ") + moneyText(claim()->reimbursementTotal()));
    QStringList names;
    for (const InvoiceAttachmentItem &invoice : f.invoices)
        names.append(invoice.name);
    m_invoices->setNames(names);
}

QList<QWidget *> ReimbursementFormView::sideCards() const
{
    const ExpenseReimbursementFields &f = claim()->fields();
    const QString code = claim()->categoryCode();
    const ReimbursementCategory *record = findReimbursementCategory(f.category.value_or(QString()));
    const std::optional<Quantity> total = claim()->reimbursementTotal();
    const std::optional<Quantity> offset = claim()->advanceOffsetAmount();
    // A line counts as valid only if its amount is above zero: amounts of 120, 0 and -5 give one
    // valid line.
    const qsizetype validLines = std::count_if(f.lines.begin(), f.lines.end(), [](const ExpenseLineDraft &line) {
        return parseSpendAmount(line.amount).isPositive();
    });
    QList<QPair<QString, QString>> rows = {
        {QStringLiteral("合计金额"), moneyText(total)},
        {QStringLiteral("冲销借支"), moneyText(offset)},
        {QStringLiteral("实际付款"), moneyText(restToPay(total, offset))},
        {QStringLiteral("有效明细"), QString::number(validLines) + QStringLiteral(" 条")},
        {QStringLiteral("已补附件"), QString::number(f.invoices.size()) + QStringLiteral(" 项")},
        {QStringLiteral("紧急程度"), urgencyLabel(f.urgency)},
    };
    const qint64 guests = parseCountInput(claim()->businessField(QStringLiteral("hospitalityCount")));
    // The share per guest appears for EXP03 alone. The test for a positive count also keeps a zero
    // divisor away from perHeadText().
    if (code == QStringLiteral("EXP03") && guests > 0)
        rows.append({QStringLiteral("招待人均"), perHeadText(total, guests)});
    // These are display rows worked out from the current state. Text made of blanks counts as
    // missing, and the expense check needs both a valid line and a total that exists and is
    // positive, so a sum out of range leaves it open.
    QList<SubmissionCheck> checks = {
        {QStringLiteral("已选择报销类型"), !f.category.value_or(QString()).trimmed().isEmpty()},
        {QStringLiteral("已填写报销人和所属部门"), !f.applicant.trimmed().isEmpty() && !f.department.trimmed().isEmpty()},
        {QStringLiteral("已填写报销日期"), true},
        {QStringLiteral("已填写收款账户"), !f.bankName.trimmed().isEmpty() && !f.accountNo.trimmed().isEmpty()},
        {QStringLiteral("已补充业务说明"), !claim()->reimbursementSummaryText().isEmpty()},
        {QStringLiteral("已填写有效费用明细"), validLines > 0 && total && total->isPositive()},
        {QStringLiteral("已补充附件"), !f.invoices.isEmpty()},
    };
    // The advance is asked for only while the offset is on; otherwise the list has no such row.
    if (f.advanceOffsetEnabled)
        checks.append({QStringLiteral("已选择需要冲销的借支单"), !f.advanceRecordNo.value_or(QString()).trimmed().isEmpty()});
    return {newFinanceTypeCard(record ? record->name : QStringLiteral("-"), reimbursementCategoryGuide(code),
                               reimbursementCategoryRules(code)),
            newFinanceOverviewCard(QStringLiteral("报销汇总"), rows), newSubmissionCheckCard(checks)};
}

QCoro::Task<> ReimbursementFormView::pickInvoices()
{
    // The page may be destroyed while the file dialog is open. This guard lives in the coroutine's
    // own frame and turns null in that case, so it must be tested after the wait and before any
    // member is used.
    QPointer<ReimbursementFormView> self(this);
    const QStringList paths = co_await kestrin::ui::pickFilePaths(this);
    if (!self)
        co_return;
    // Files are added one by one in the order returned, and an empty list changes nothing.
    for (const QString &path : paths)
        claim()->addPickedInvoice(path);
}

}  // namespace kestrin::finance
