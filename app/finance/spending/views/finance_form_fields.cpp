/*
 * Provides the labelled inputs of the forms and the grid that arranges them. The fields share one
 * layout, a FinanceFieldLabel above an editor, and one style sheet built by fieldStyle.
 * FinanceTextField chooses its editor at construction and holds it in either m_line or m_box,
 * which its other methods test to find the right one. User input leaves through the signals
 * edited, chosen and picked. The setters of the text and select fields block the editor's signals,
 * so a form can write values without hearing them back as edits.
 */
#include "app/finance/spending/views/finance_form_fields.h"

#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/date_picker_field.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrin::finance {

using namespace kestrin::ui;

namespace {

constexpr int kGridGap = 12;

// An empty result means the kind is edited as text. The switch has no default, so a compiler can
// warn when a new kind is not handled.
std::optional<NumberKind> numberKindOf(FinanceInputKind kind)
{
    switch (kind) {
    case FinanceInputKind::amount:
        return NumberKind::amount;
    case FinanceInputKind::quantity:
        return NumberKind::quantity;
    case FinanceInputKind::unitPrice:
        return NumberKind::unitPrice;
    case FinanceInputKind::count:
        return NumberKind::count;
    case FinanceInputKind::text:
    case FinanceInputKind::multiLine:
        break;
    }
    return std::nullopt;
}

// Installs the column on field with the label in it; the caller adds the editor below.
QVBoxLayout *labelledColumn(QWidget *field, QWidget *label)
{
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(label);
    return column;
}

// The shared input look: white box (grey when read-only), thin border, blue while focused.
QString fieldStyle(const char *type)
{
    const TextFieldSettings &f = appTheme().controls.textField;
    // The type name fills %1 in three selectors, and a type selector also matches subclasses. The
    // readOnly rule compares the property as text, so any widget carrying that property as true
    // turns grey, even a QLabel.
    return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: 6px; padding: 6px 8px; }"
                          "%1:focus { border: 2px solid %4; }"
                          "%1[readOnly=\"true\"] { background: %5; }")
        .arg(QLatin1String(type), f.fill.name(), f.border.color.name(), f.focusedBorder.color.name(),
             appTheme().base.canvas.name());
}

}  // namespace

// With maxColumns 3, a width of 700 gives 3 columns, 649 gives 2 and 429 gives 1. In the widest
// range a maximum below 1 counts as 1, so the result is at least one column.
int financeGridColumns(int width, int maxColumns)
{
    if (width >= 650)
        return qMax(1, maxColumns);
    return width >= 430 ? 2 : 1;
}

ColumnGrid *newFinanceFieldGrid(int maxColumns, QWidget *parent)
{
    // maxColumns is captured by value, because the grid keeps the function after this call has
    // returned.
    return new ColumnGrid([maxColumns](int width) { return financeGridColumns(width, maxColumns); }, kGridGap, kGridGap,
                          parent);
}

void addFinanceGridItem(ColumnGrid *grid, QWidget *item, int span)
{
    grid->addItem(item);
    grid->setItemSpan(item, span);
}

FinanceFieldLabel::FinanceFieldLabel(const QString &text, bool required, QWidget *parent)
    : QLabel(parent), m_text(text)
{
    setTextFormat(Qt::RichText);
    applyTextStyle(this, TextRole::labelLarge);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // Starts from the opposite value so that setRequired does not return early. With required
    // false, m_required is first true, the two differ, and the text is set.
    m_required = !required;
    setRequired(required);
}

void FinanceFieldLabel::setRequired(bool required)
{
    if (required == m_required)
        return;
    m_required = required;
    // Our own label texts only; the mark is the one piece of markup.
    const QString label = m_text.toHtmlEscaped();
    setText(required ? QStringLiteral("<span style=\"color:%1\">* </span>%2").arg(appTheme().scheme.error.name(), label)
                     : label);
}

// An explicit kind wins over maxLines; without one, maxLines 1 gives a single line and 4 gives a
// multi-line box. In the multi-line case maxLines also sets the height.
FinanceTextField::FinanceTextField(const QString &label, const QString &hint, bool required, int maxLines,
                                   std::optional<FinanceInputKind> kind, QWidget *parent)
    : QWidget(parent), m_label(new FinanceFieldLabel(label, required, this)),
      m_kind(kind.value_or(maxLines > 1 ? FinanceInputKind::multiLine : FinanceInputKind::text))
{
    QVBoxLayout *column = labelledColumn(this, m_label);
    if (m_kind == FinanceInputKind::multiLine) {
        m_box = new QPlainTextEdit(this);
        m_box->setStyleSheet(fieldStyle("QPlainTextEdit"));
        // Tab moves on to the next field instead of inserting a tab character.
        m_box->setTabChangesFocus(true);
        const int lineHeight = m_box->fontMetrics().lineSpacing();
        // The height is fixed, so longer text scrolls inside the box. With a line spacing of 16
        // and 3 lines it is 16 * 3 + 20 = 68.
        m_box->setFixedHeight(lineHeight * qMax(1, maxLines) + 20);
        kestrin::ui::limitTextLength(m_box, kFinanceNoteTextMax, label);
        // textChanged also fires when the program sets the text, which is why setText blocks
        // signals.
        connect(m_box, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT edited(m_box->toPlainText()); });
        column->addWidget(m_box);
    } else {
        if (const auto number = numberKindOf(m_kind)) {
            auto *field = new NumberField(*number, this);
            field->setSign(NumberSign::nonNegative);
            field->setLabel(label);
            m_line = field;
        } else {
            m_line = new QLineEdit(this);
        }
        m_line->setStyleSheet(fieldStyle("QLineEdit"));
        if (qobject_cast<NumberField *>(m_line))
            m_line->setMaxLength(kFinanceLineTextMax);  // a figure: the number field marks what does not read
        else
            kestrin::ui::limitTextLength(m_line, kFinanceLineTextMax, label);
        // textEdited fires for user input but not for setText on the line edit.
        connect(m_line, &QLineEdit::textEdited, this, &FinanceTextField::edited);
        column->addWidget(m_line);
        if (auto *field = qobject_cast<NumberField *>(m_line)) {
            m_mark = new QLabel(this);
            m_mark->setObjectName(QStringLiteral("finance-field-number-mark"));
            m_mark->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(appTheme().scheme.error.name()));
            m_mark->hide();
            column->addWidget(m_mark);
            // The mark follows the number field's own verdict: a non-empty problem shows the line,
            // an empty one hides it. m_mark exists for number kinds alone.
            connect(field, &NumberField::markChanged, this, [this](const QString &problem) {
                m_mark->setText(problem);
                m_mark->setVisible(!problem.isEmpty());
            });
        }
    }
    setHint(hint);
}

QWidget *FinanceTextField::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : m_box;
}

QString FinanceTextField::text() const
{
    return m_line ? m_line->text() : m_box->toPlainText();
}

void FinanceTextField::setText(const QString &text)
{
    // Writing back the same text would move the cursor to the end and clear the undo history, so
    // equal text is left alone.
    if (text == this->text())
        return;
    {
        const QSignalBlocker blocker(editor());
        if (m_line)
            m_line->setText(text);
        else
            m_box->setPlainText(text);
    }
    // The blocker also held back markChanged, so the mark is brought up to date by hand. The cast
    // gives null for a plain line and for a multi-line box, where m_line is null.
    if (auto *field = qobject_cast<NumberField *>(m_line)) {
        m_mark->setText(field->problemText());
        m_mark->setVisible(field->isMarked());
    }
}

void FinanceTextField::setHint(const QString &hint)
{
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_box->setPlaceholderText(hint);
}

void FinanceTextField::setReadOnly(bool readOnly)
{
    if (m_line)
        m_line->setReadOnly(readOnly);
    else
        m_box->setReadOnly(readOnly);
    editor()->setProperty("readOnly", readOnly);
    // Style sheet property selectors are not evaluated again when a property changes; polishing
    // applies or removes the grey background.
    editor()->style()->polish(editor());
}

FinanceReadOnlyField::FinanceReadOnlyField(const QString &label, const QString &value, bool required, QWidget *parent)
    : QWidget(parent), m_value(new QLabel(this))
{
    QVBoxLayout *column = labelledColumn(this, new FinanceFieldLabel(label, required, this));
    m_value->setObjectName(QStringLiteral("finance-read-only-value"));
    // A QLabel has no readOnly property of its own. This dynamic one makes the read-only rule of
    // fieldStyle match, and it is set before the style sheet is applied.
    m_value->setProperty("readOnly", true);
    m_value->setStyleSheet(fieldStyle("QLabel"));
    // A long value is cut off instead of widening the column; the tooltip set in setValue carries
    // the whole text.
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette palette = m_value->palette();
    palette.setColor(QPalette::WindowText, appTheme().controls.textField.hintColor);
    m_value->setPalette(palette);
    column->addWidget(m_value);
    setValue(value);
}

void FinanceReadOnlyField::setValue(const QString &value)
{
    setPlainText(m_value, value);
    m_value->setToolTip(plainToolTip(value));
}

QString FinanceReadOnlyField::value() const
{
    return m_value->text();
}

// Each item shows its label but carries the raw option as data, and chosen sends that data. An
// empty label, or no optionLabel function, falls back to the option itself.
FinanceSelectField::FinanceSelectField(const QString &label, const QStringList &options, bool required,
                                       OptionLabel optionLabel, QWidget *parent)
    : QWidget(parent), m_options(options), m_box(new QComboBox(this))
{
    QVBoxLayout *column = labelledColumn(this, new FinanceFieldLabel(label, required, this));
    m_box->setPlaceholderText(QStringLiteral("请选择") + label);
    // The width hint comes from the minimum of 4 characters, so one long option does not stretch
    // the grid column.
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_box->setMinimumContentsLength(4);
    for (const QString &option : options) {
        const QString shown = optionLabel ? optionLabel(option) : QString();
        m_box->addItem(shown.isEmpty() ? option : shown, option);
    }
    // Index -1 means nothing is chosen, so the placeholder shows.
    m_box->setCurrentIndex(-1);
    // activated reports a choice made by the user, even of the item already selected, and not a
    // change made by setCurrentIndex.
    connect(m_box, &QComboBox::activated, this,
            [this](int index) { Q_EMIT chosen(m_box->itemData(index).toString()); });
    column->addWidget(m_box);
}

void FinanceSelectField::setValue(const QString &value)
{
    const QSignalBlocker blocker(m_box);
    // The items were added in the order of m_options, so the indexes match. A value not in the
    // list gives -1 and brings the placeholder back.
    m_box->setCurrentIndex(int(m_options.indexOf(value)));
}

FinanceDateField::FinanceDateField(const QString &label, QDate value, bool required, QWidget *parent)
    : QWidget(parent), m_box(new DatePickerField(label, value, this))
{
    QVBoxLayout *column = labelledColumn(this, new FinanceFieldLabel(label, required, this));
    // The label stands above the box, as on the other fields.
    if (QWidget *inner = m_box->findChild<QWidget *>(QStringLiteral("date-picker-field-label")))
        inner->hide();
    column->addWidget(m_box);
    connect(m_box, &DatePickerField::dateChanged, this, &FinanceDateField::picked);
}

void FinanceDateField::setValue(QDate value)
{
    // An unchanged date is not passed on to the box.
    if (value != m_box->date())
        m_box->setDate(value);
}

}  // namespace kestrin::finance
