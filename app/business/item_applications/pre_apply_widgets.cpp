/*
 * Builds the widgets that the item application pages are made of: labelled inputs, cards, a type
 * banner, a two-column grid, editable row tables and the form's action bar. The inputs and bars
 * keep no link to the backend item. They report what the user did through signals, and several of
 * them change what they show only when their owner passes the new value or state back in. Problems
 * are shown by a red text under the input and an "invalid" property that the shared editor style
 * sheet selects on. Labels go through one helper that forces plain text.
 */
#include "app/business/item_applications/pre_apply_widgets.h"

#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/controls/time_of_day_picker.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kestrin::business::preapply {

namespace {

// Each input sets this on itself, and the rules reach the editors inside it by class. The date
// button is matched by object name, so renaming "pre-apply-date-box" drops its box look. The
// [invalid="true"] rules depend on the property that validate() and showProblem() set on the
// editor.
const QString kPreApplyEditorStyle = QStringLiteral(
    "QLineEdit,QPlainTextEdit,QComboBox,QPushButton#pre-apply-date-box{background:#FAFBFD;border:1px solid #E1E7F0;"
    "border-radius:8px;padding:10px 12px;font-size:14px;color:#1D2939;text-align:left;}"
    "QLineEdit:focus,QPlainTextEdit:focus,QComboBox:focus{border:1.2px solid #5B8FF9;}"
    "QLineEdit[invalid=\"true\"],QPlainTextEdit[invalid=\"true\"]{border:1px solid #D92D20;}");

// The transparent background and missing border are spelled out so that a style sheet of a
// surrounding widget can't draw its own box around the caption.
QLabel *preApplyCaption(const QString &text, QWidget *parent)
{
    return preApplyLabel(text, QStringLiteral("font-size:13px;color:#667085;background:transparent;border:none;"), parent);
}

}  // namespace

// The bold 11 pixel font is set on the widget itself, because sizeHint() measures with the same
// font that paintEvent() draws with. With the fixed size policy, a layout gives the chip exactly
// that hint.
PreApplyStatusChip::PreApplyStatusChip(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    QFont chipFont = font();
    chipFont.setPixelSize(11);
    chipFont.setBold(true);
    setFont(chipFont);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PreApplyStatusChip::sizeHint() const
{
    // Leaves 8 pixels left and right and 4 above and below the text: a text 40 wide in a font 14
    // high gives 56 by 22.
    return QSize(fontMetrics().horizontalAdvance(m_text) + 16, fontMetrics().height() + 8);
}

void PreApplyStatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.10);
    QColor outline = m_color;
    outline.setAlphaF(0.18);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // A pen of width 1 is centred on the path, so the box moves in by half a pixel to keep the
    // outline inside the widget and on whole pixels. A 56 by 22 chip gets a box 21 high with
    // radius 10.5, which makes the ends full half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

namespace {

// Tells the constructor which kind of number field to build; none means a plain line edit. Without
// a default case, compilers that check enum switches can point out a newly added keyboard value
// that isn't handled.
std::optional<ui::NumberKind> preApplyNumberKind(PreApplyKeyboard keyboard)
{
    switch (keyboard) {
    case PreApplyKeyboard::amount:
        return ui::NumberKind::amount;
    case PreApplyKeyboard::quantity:
        return ui::NumberKind::quantity;
    case PreApplyKeyboard::unitPrice:
        return ui::NumberKind::unitPrice;
    case PreApplyKeyboard::count:
        return ui::NumberKind::count;
    case PreApplyKeyboard::text:
    case PreApplyKeyboard::phone:
        break;
    }
    return std::nullopt;
}

}  // namespace

// Creates one editor: m_line for a single line, m_block for more. text(), setText() and editor()
// pick by testing m_line, so one of the two has to exist. A maxLines of zero or less counts as 1,
// and the keyboard matters only for a single line.
PreApplyTextInput::PreApplyTextInput(const QString &label, bool required, int maxLines, PreApplyKeyboard keyboard,
                                     QWidget *parent)
    : QWidget(parent), m_label(label), m_required(required), m_maxLines(qMax(1, maxLines))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    m_caption = preApplyCaption(shownLabel(), this);
    column->addWidget(m_caption);
    setStyleSheet(kPreApplyEditorStyle);
    if (m_maxLines == 1) {
        if (const auto kind = preApplyNumberKind(keyboard)) {
            auto *number = new ui::NumberField(*kind, this);
            number->setSign(ui::NumberSign::nonNegative);
            number->setLabel(label);
            m_line = number;
        } else {
            m_line = new QLineEdit(this);
            // The hint only guides on-screen input methods; it doesn't filter what is typed on a
            // hardware keyboard.
            if (keyboard == PreApplyKeyboard::phone)
                m_line->setInputMethodHints(Qt::ImhDialableCharactersOnly);
            ui::limitTextLength(m_line, ui::kLineTextMax, label);
        }
        m_line->setObjectName(QStringLiteral("pre-apply-input-editor"));
        connect(m_line, &QLineEdit::textChanged, this, &PreApplyTextInput::textChanged);
        column->addWidget(m_line);
    } else {
        m_block = new QPlainTextEdit(this);
        m_block->setObjectName(QStringLiteral("pre-apply-input-editor"));
        // Without this, Tab would insert a tab character and keyboard users couldn't leave the
        // field with it.
        m_block->setTabChangesFocus(true);
        ui::limitTextLength(m_block, ui::kNoteTextMax, label);
        // Room for m_maxLines lines plus a fixed 26, which has to cover the style sheet's 20 of
        // vertical padding and 2 of border. With a line spacing of 20 and three lines the editor
        // is 86 high.
        m_block->setFixedHeight(m_block->fontMetrics().lineSpacing() * m_maxLines + 26);
        // QPlainTextEdit's signal carries no text, unlike QLineEdit's, so the current text is read
        // here to give both editors the same outgoing signal.
        connect(m_block, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textChanged(text()); });
        column->addWidget(m_block);
    }
    m_error = preApplyLabel(QString(), QStringLiteral("font-size:12px;color:#D92D20;"), this);
    m_error->setObjectName(QStringLiteral("pre-apply-input-error"));
    m_error->hide();
    column->addWidget(m_error);
}

QString PreApplyTextInput::shownLabel() const { return m_required ? m_label + QStringLiteral(" *") : m_label; }
QString PreApplyTextInput::text() const { return m_line ? m_line->text() : m_block->toPlainText(); }
QWidget *PreApplyTextInput::editor() const { return m_line ? static_cast<QWidget *>(m_line) : m_block; }
// isHidden() looks at the label's own flag, while isVisible() would also be false whenever a
// parent isn't shown. The message can therefore be read before the form appears on screen.
QString PreApplyTextInput::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// Setting an equal text is skipped because it would still move the cursor, and in the block editor
// reset the undo history. An owner can thus write the text it just received from textChanged back
// without disturbing the typing.
void PreApplyTextInput::setText(const QString &text)
{
    if (this->text() == text)
        return;
    if (m_line)
        m_line->setText(text);
    else
        m_block->setPlainText(text);
}

// Returns the message to show, or none when the input passes, and updates the mark either way, so
// a pass also clears what showProblem() left. The required check comes first and treats spaces as
// blank: a required "金额" holding "  " gives "请填写金额", built from the label without its " *". The
// number check is skipped for other editors, since the cast yields null for them and for a null
// m_line.
std::optional<QString> PreApplyTextInput::validate()
{
    std::optional<QString> message;
    if (m_required && text().trimmed().isEmpty())
        message = QStringLiteral("请填写") + m_label;
    else if (auto *number = qobject_cast<ui::NumberField *>(m_line); number && number->isMarked())
        message = number->problemText();
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    ui::setStyleFlag(editor(), "invalid", message.has_value());
    return message;
}

// Shows a problem found outside validate(). Typing doesn't clear it here; it stays until the next
// validate() or showProblem() replaces it.
void PreApplyTextInput::showProblem(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(true);
    ui::setStyleFlag(editor(), "invalid", true);
}

// A QWidget subclass paints a style sheet background only with WA_StyledBackground set. The sheet
// selects on the preApplySurface property, so the owner may give the section another object name
// without losing the look, and the border isn't repeated on child widgets. The body must not be
// null; the section becomes its parent and deletes it with itself.
PreApplyCompactSection::PreApplyCompactSection(const QString &title, const QString &subtitle, QWidget *body, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("pre-apply-compact-section"));
    setProperty("preApplySurface", QStringLiteral("pre-apply-compact-section"));
    setStyleSheet(QStringLiteral("QWidget[preApplySurface=\"pre-apply-compact-section\"]{background:white;border:1px solid #E6EAF2;border-radius:14px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    column->addWidget(preApplyLabel(title, QStringLiteral("font-size:15px;font-weight:800;color:#1D2939;"), this));
    if (!subtitle.trimmed().isEmpty()) {
        column->addSpacing(4);
        auto *sub = preApplyLabel(subtitle, QStringLiteral("font-size:12px;color:#8B98A9;"), this);
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    column->addSpacing(12);
    body->setParent(this);
    column->addWidget(body);
}

// Like the compact section, but with a coloured bar beside the title and a divider across the full
// width. That is why the outer column has no margins and the head and the body box each bring
// their own.
PreApplySectionCard::PreApplySectionCard(const QString &title, const QString &subtitle, const QColor &accent, QWidget *body,
                                         QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("pre-apply-section-card"));
    setProperty("preApplySurface", QStringLiteral("pre-apply-section-card"));
    setStyleSheet(QStringLiteral("QWidget[preApplySurface=\"pre-apply-section-card\"]{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(20, 14, 20, 12);
    head->setSpacing(10);
    auto *bar = new QWidget(this);
    bar->setFixedSize(4, 30);
    // name() writes only red, green and blue, so the bar is opaque even if the accent has an alpha
    // value.
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(accent.name()));
    head->addWidget(bar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(preApplyLabel(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;"), this));
    if (!subtitle.trimmed().isEmpty())
        texts->addWidget(preApplyLabel(subtitle, QStringLiteral("font-size:11px;color:#8B98A9;"), this));
    head->addLayout(texts, 1);
    column->addLayout(head);
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
    column->addWidget(divider);
    auto *bodyBox = new QVBoxLayout;
    bodyBox->setContentsMargins(20, 16, 20, 12);
    body->setParent(this);
    bodyBox->addWidget(body);
    column->addLayout(bodyBox);
}

// The parent owns the returned banner. An option without a value, such as the "all" entry, gets
// the description of LEAVE but keeps its own label, colour and icon.
QWidget *preApplyTypeBanner(const PreApplyOption &type, QWidget *parent)
{
    auto *banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("pre-apply-type-banner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#pre-apply-type-banner{background:white;border:1px solid #E6EAF2;border-radius:14px;}"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *tile = new QLabel(banner);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    QColor fill = type.color;
    fill.setAlphaF(0.10);
    // HexArgb keeps the 10 percent alpha in the text; the plain name() would drop it and fill the
    // tile with the full colour, hiding the icon drawn in that same colour.
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;").arg(fill.name(QColor::HexArgb)));
    tile->setPixmap(ui::materialPixmap(type.icon, ui::IconStyle::outlined, type.color, 24));
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(preApplyLabel(type.label + QStringLiteral("申请"), QStringLiteral("font-size:18px;font-weight:800;color:#1D2939;"), banner));
    auto *description = preApplyLabel(preApplyTypeDescription(type.value.value_or(QStringLiteral("LEAVE"))),
                                           QStringLiteral("font-size:12px;color:#8B98A9;"), banner);
    description->setWordWrap(true);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    return banner;
}

// The number of cells is fixed here by the pairs given. The labels start empty and setPairs()
// fills them, so the first fill and later updates take the same path.
PreApplyInfoRow::PreApplyInfoRow(const QList<PreApplyInfoPair> &pairs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pre-apply-info-row"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("preApplySurface", QStringLiteral("pre-apply-info-row"));
    setStyleSheet(QStringLiteral("QWidget[preApplySurface=\"pre-apply-info-row\"]{background:#F6F8FB;border-radius:10px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    for (int i = 0; i < pairs.size(); ++i) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto *label = preApplyLabel(QString(), QStringLiteral("font-size:12px;color:#8B98A9;"), this);
        auto *value = preApplyLabel(QString(), QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), this);
        // The index in the name lets a single value be found from outside, for example
        // "pre-apply-info-value-0" for the first.
        value->setObjectName(QStringLiteral("pre-apply-info-value-%1").arg(i));
        cell->addWidget(label);
        cell->addWidget(value);
        row->addLayout(cell, 1);
        m_labels.append(label);
        m_values.append(value);
    }
    setPairs(pairs);
}

// Replaces texts only and never adds or removes cells. With three cells, a fourth pair is ignored,
// and a list of two leaves the third cell as it was.
void PreApplyInfoRow::setPairs(const QList<PreApplyInfoPair> &pairs)
{
    for (int i = 0; i < pairs.size() && i < m_values.size(); ++i) {
        m_labels[i]->setText(pairs[i].label);
        m_values[i]->setText(pairs[i].value);
    }
}

// An index past the last cell gives an empty text; a negative index is not checked and must not be
// passed.
QString PreApplyInfoRow::valueText(int index) const { return index < m_values.size() ? m_values[index]->text() : QString(); }

// The grid places its items itself instead of using a QLayout. The height-for-width policy makes a
// surrounding layout ask heightForWidth(), which is needed because the height changes when two
// columns become one.
PreApplyFieldGrid::PreApplyFieldGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A text input is decided by its line count alone, and the preApplyFullWidth property isn't looked
// at for it. Other widgets take the whole row by type, by the attachment field's object name or by
// that property. addItem() asks once, so these must be set before the item is added.
bool PreApplyFieldGrid::isFullWidthItem(QWidget *item)
{
    if (auto *input = qobject_cast<PreApplyTextInput *>(item))
        return input->maxLines() > 1;
    return qobject_cast<PreApplyRowTable *>(item) || qobject_cast<PreApplyRangeField *>(item) ||
           qobject_cast<PreApplyInfoRow *>(item) || item->objectName() == QLatin1String("pre-apply-attachment-field") ||
           item->property("preApplyFullWidth").toBool();
}

// Takes over the item as a child. fullWidth can only widen: false still leaves the choice to
// isFullWidthItem().
void PreApplyFieldGrid::addItem(QWidget *item, bool fullWidth)
{
    item->setParent(this);
    // setParent() hides a widget, and no layout is there to show it again. An item that should
    // start hidden must be hidden after it is added.
    item->show();
    m_items.append({item, fullWidth || isFullWidthItem(item)});
    updateGeometry();
}

// Below kTwoColumnWidth every item fills the width. Otherwise the integer division rounds down, so
// two halves and the gap never exceed the grid: if the gap were 12, a width of 701 would give 344
// each, 700 in all.
int PreApplyFieldGrid::itemWidth(int gridWidth, bool fullWidth)
{
    if (gridWidth < kTwoColumnWidth || fullWidth)
        return gridWidth;
    return (gridWidth - kGap) / 2;
}

// Flows the items from left to right and returns the total height, moving widgets only when apply
// is true, so the size queries can share it. Two half items fill a line and a third wraps; a full
// item after a lone half leaves the space beside it empty. No vertical gap is added between lines,
// so spacing there must come from the items' own margins. An empty grid gives 0.
int PreApplyFieldGrid::arrange(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (const auto &[item, full] : m_items) {
        // Hidden items take no space, so the following ones move up. isHidden() is used because
        // isVisible() would be false for all items while the grid itself isn't shown yet.
        if (item->isHidden())
            continue;
        const int w = itemWidth(width, full);
        // The x > 0 test keeps an item wider than the grid from wrapping away from an empty line.
        if (x > 0 && x + w > width) {
            y += lineHeight;
            x = 0;
            lineHeight = 0;
        }
        // Items whose height depends on their width, such as wrapped text, are asked for the width
        // they will really get; a plain size hint could cut them off.
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        if (apply)
            item->setGeometry(x, y, w, h);
        lineHeight = qMax(lineHeight, h);
        x += w + kGap;
    }
    return y + lineHeight;
}

int PreApplyFieldGrid::heightForWidth(int width) const { return arrange(width, false); }
// The lower bound of 300 keeps the height from being computed for a nearly zero width, which would
// stretch wrapping items.
QSize PreApplyFieldGrid::sizeHint() const { return QSize(700, arrange(qMax(width(), 300), false)); }
QSize PreApplyFieldGrid::minimumSizeHint() const { return QSize(240, arrange(qMax(width(), 240), false)); }

void PreApplyFieldGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
    // The new width may need another height, so the surrounding layout is told to ask again.
    updateGeometry();
}

// Without a QLayout, Qt posts LayoutRequest to the grid itself when a child is shown, hidden or
// changes its size hint. Placing the items again here closes or opens the gaps; without it they
// would stay put until the next resize.
bool PreApplyFieldGrid::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

PreApplyOptionField::PreApplyOptionField(const QString &label, const QString &current, const QStringList &choices,
                                         QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    column->addWidget(preApplyCaption(label, this));
    setStyleSheet(kPreApplyEditorStyle);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("pre-apply-option-box"));
    m_combo->addItems(choices);
    // indexOf() gives -1 for an unknown text, which qMax turns into the first choice: "C" among
    // "A" and "B" shows "A". chosen isn't emitted for this fallback.
    m_combo->setCurrentIndex(qMax(0, int(choices.indexOf(current))));
    // activated fires only for a choice made by the user, even of the entry already shown, so
    // filling the box in code doesn't emit chosen.
    connect(m_combo, &QComboBox::activated, this, [this](int index) { Q_EMIT chosen(m_combo->itemText(index)); });
    column->addWidget(m_combo);
}

QString PreApplyOptionField::currentText() const { return m_combo->currentText(); }

// January 1 exists in every year, while the same day five years away may not, as with February 29.
// On 2024-07-15 the range runs from 2019-01-01 to 2029-01-01.
QDate PreApplyDateField::firstPickableDate(QDate today) { return QDate(today.year() - 5, 1, 1); }
QDate PreApplyDateField::lastPickableDate(QDate today) { return QDate(today.year() + 5, 1, 1); }

PreApplyDateField::PreApplyDateField(const QString &label, const std::optional<QString> &value, bool withTime, QWidget *parent)
    : QWidget(parent), m_withTime(withTime)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    column->addWidget(preApplyCaption(label, this));
    setStyleSheet(kPreApplyEditorStyle);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("pre-apply-date-box"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setIcon(ui::materialIcon(QStringLiteral("calendar_today"), ui::IconStyle::outlined, QColor("#8B98A9"), 16));
    // The returned task is dropped on purpose of the lambda's void result; a QCoro task starts at
    // once and runs on without its handle.
    connect(m_button, &QPushButton::clicked, this, [this] { pick(); });
    column->addWidget(m_button);
    setValue(value);
}

// A blank text counts as no value and shows the grey placeholder; other texts are kept and shown
// untrimmed. picked isn't emitted, so an owner can call this from its picked handler without a
// loop.
void PreApplyDateField::setValue(const std::optional<QString> &value)
{
    m_value = value && !value->trimmed().isEmpty() ? value : std::nullopt;
    m_button->setText(m_value.value_or(QStringLiteral("请选择")));
    m_button->setStyleSheet(m_value ? QString() : QStringLiteral("color:#98A2B3;"));
}

// Asks for a day and, with m_withTime, then for a time, starting from the current value or from
// now when that is missing or can't be parsed. The result only goes out through picked; m_value
// stays as it is until the owner calls setValue(). Cancelling either step emits nothing, so a day
// without its time is lost.
QCoro::Task<> PreApplyDateField::pick()
{
    const QDateTime now = ui::currentDateTime();
    const std::optional<QDateTime> current =
        m_withTime ? parseServerDateTime(m_value.value_or(QString())) : parseServerDate(m_value.value_or(QString()));
    const QDateTime initial = current.value_or(now);
    QPointer<PreApplyDateField> guard = this;
    const std::optional<QDate> day =
        co_await ui::pickDate(this, firstPickableDate(now.date()), initial.date(), lastPickableDate(now.date()));
    // The field can be destroyed while a picker is open. The guard must be tested after each
    // co_await and before any member is touched.
    if (!guard || !day)
        co_return;
    if (!m_withTime) {
        Q_EMIT picked(ui::formatDateYmd(*day));
        co_return;
    }
    // Seconds are dropped because the result is formatted to minutes: 09:37:25 opens the picker at
    // 09:37.
    const std::optional<QTime> time = co_await ui::showTimeOfDayPicker(this, QTime(initial.time().hour(), initial.time().minute()));
    if (!guard || !time)
        co_return;
    Q_EMIT picked(ui::formatDateTimeMinutes(QDateTime(*day, *time)));
}

PreApplyRangeField::PreApplyRangeField(bool withTime, const std::optional<QString> &start, const std::optional<QString> &end,
                                       QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_start = new PreApplyDateField(withTime ? QStringLiteral("开始时间") : QStringLiteral("开始日期"), start, withTime, this);
    m_start->setObjectName(QStringLiteral("pre-apply-range-start"));
    m_end = new PreApplyDateField(withTime ? QStringLiteral("结束时间") : QStringLiteral("结束日期"), end, withTime, this);
    m_end->setObjectName(QStringLiteral("pre-apply-range-end"));
    row->addWidget(m_start, 1);
    row->addWidget(m_end, 1);
    // The picked text is passed on directly because the field's own value() is still the old one
    // at this moment; the other end comes from its stored value. Picking 2024-05-03 as the end of
    // a range starting on 2024-05-01 emits both. The order of the two ends isn't checked here.
    connect(m_start, &PreApplyDateField::picked, this, [this](const QString &text) { Q_EMIT rangeChanged(text, m_end->value()); });
    connect(m_end, &PreApplyDateField::picked, this, [this](const QString &text) { Q_EMIT rangeChanged(m_start->value(), text); });
}

PreApplyRowTable::PreApplyRowTable(const QString &title, const QString &addLabel, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("pre-apply-row-table"));
    setProperty("preApplySurface", QStringLiteral("pre-apply-row-table"));
    setStyleSheet(QStringLiteral("QWidget[preApplySurface=\"pre-apply-row-table\"]{background:#F8FAFC;border:1px solid #E6EAF2;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(preApplyLabel(title, QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), this), 1);
    m_add = new QPushButton(addLabel, this);
    m_add->setObjectName(QStringLiteral("pre-apply-row-add"));
    m_add->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, QColor("#245493"), 16));
    ui::setButtonKind(m_add, ui::ButtonKind::text);
    // The button only asks for a row; the owner has to create the card and put it into the table.
    connect(m_add, &QPushButton::clicked, this, &PreApplyRowTable::addRequested);
    head->addWidget(m_add);
    column->addLayout(head);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(10);
    column->addLayout(m_cards);
}

// With deletable false no delete button is built at all. Clicking it only emits deleteRequested;
// the card doesn't remove itself, so the owner must drop the card together with the data behind
// it.
PreApplyRowCard::PreApplyRowCard(const QString &title, bool deletable, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("pre-apply-row-card"));
    setProperty("preApplySurface", QStringLiteral("pre-apply-row-card"));
    setStyleSheet(QStringLiteral("QWidget[preApplySurface=\"pre-apply-row-card\"]{background:white;border:1px solid #E6EAF2;border-radius:10px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 4);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    auto *titleLabel = preApplyLabel(title, QStringLiteral("font-size:13px;font-weight:700;color:#344054;"), this);
    titleLabel->setObjectName(QStringLiteral("pre-apply-row-card-title"));
    head->addWidget(titleLabel, 1);
    if (deletable) {
        auto *remove = new QPushButton(this);
        remove->setObjectName(QStringLiteral("pre-apply-row-delete"));
        remove->setToolTip(QStringLiteral("删除"));
        remove->setIcon(ui::materialIcon(QStringLiteral("delete"), ui::IconStyle::outlined, QColor("#B42318"), 18));
        ui::setButtonKind(remove, ui::ButtonKind::icon);
        connect(remove, &QPushButton::clicked, this, &PreApplyRowCard::deleteRequested);
        head->addWidget(remove);
    }
    column->addLayout(head);
    m_body = new QVBoxLayout;
    m_body->setSpacing(0);
    column->addLayout(m_body);
}

PreApplyFormActionBar::PreApplyFormActionBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-pre-apply-action-bar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-pre-apply-action-bar{background:white;border-top:1px solid #DDE4ED;}"));
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(10);
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("desktop-pre-apply-cancel"));
    ui::setButtonKind(m_cancel, ui::ButtonKind::outlined);
    m_draft = new QPushButton(QStringLiteral("保存草稿"), this);
    m_draft->setObjectName(QStringLiteral("desktop-pre-apply-save-draft"));
    ui::setButtonKind(m_draft, ui::ButtonKind::outlined);
    m_submit = new QPushButton(QStringLiteral("提交审批"), this);
    m_submit->setObjectName(QStringLiteral("desktop-pre-apply-submit"));
    ui::setButtonKind(m_submit, ui::ButtonKind::filled);
    // The order of this list is the order on screen, and the stretch added before it pushes the
    // three buttons to the right.
    for (QPushButton *button : {m_cancel, m_draft, m_submit}) {
        button->setMinimumWidth(96);
        row->addWidget(button);
    }
    connect(m_cancel, &QPushButton::clicked, this, &PreApplyFormActionBar::cancelRequested);
    connect(m_draft, &QPushButton::clicked, this, &PreApplyFormActionBar::saveDraftRequested);
    connect(m_submit, &QPushButton::clicked, this, &PreApplyFormActionBar::submitRequested);
}

// While saving, all three buttons are off, which prevents a second save or a cancel halfway. The
// submit text follows saving alone, and passing false restores it.
void PreApplyFormActionBar::setState(bool saving, bool canCancel, bool canSave)
{
    m_cancel->setEnabled(!saving && canCancel);
    m_draft->setEnabled(!saving && canSave);
    m_submit->setEnabled(!saving && canSave);
    m_submit->setText(saving ? QStringLiteral("提交中...") : QStringLiteral("提交审批"));
}

// QLabel guesses the format by default, so a value such as "<b>x</b>" would be rendered as markup;
// PlainText shows it letter by letter.
QLabel *preApplyLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

PreApplyBackBar::PreApplyBackBar(const QString &backKey, const QString &title, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    // These rules have no selector, so they also apply to child widgets. That is why the title's
    // own style sets border:none; a label added here without it would get a line below it.
    setStyleSheet(QStringLiteral("background:white;border-bottom:1px solid #E6EAF2;"));
    setMinimumHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 12, 6);
    auto *back = new QPushButton(this);
    back->setObjectName(backKey);
    back->setToolTip(QStringLiteral("返回"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 20));
    ui::setButtonKind(back, ui::ButtonKind::icon);
    connect(back, &QPushButton::clicked, this, &PreApplyBackBar::backRequested);
    row->addWidget(back);
    m_title = preApplyLabel(title, QStringLiteral("font-size:17px;font-weight:800;color:#1D2939;border:none;"), this);
    row->addWidget(m_title, 1);
}

// Takes over the widget and appends it to the row made in the constructor. The title has the
// stretch, so actions line up at the right edge in the order they were added.
void PreApplyBackBar::addAction(QWidget *action)
{
    action->setParent(this);
    layout()->addWidget(action);
}

}  // namespace kestrin::business::preapply
