/*
 * Turns a form field definition into the input widget for its kind and ties that widget to the
 * form state. newStartFieldView picks the builder, and each builder prefills its control from the
 * state before connecting the signal that writes edits back. Text and number inputs keep their raw
 * text in form.texts, while choices and toggles store JSON in form.values, both under the field's
 * key. The date button writes nothing itself: it asks the state to pick a date and redraws when
 * the state changes. The state is captured by reference, so it must outlive the views.
 */
#include "app/approval/views/start/start_field_views.h"

#include "app/approval/start/start_approval_form_state.h"
#include "app/approval/views/start/upload_field_view.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/button_text.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/start/start_state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

namespace ui = kestrin::ui;
namespace colors = kestrin::ui::colors;

// An absent key, a value without a text form and blank text all come out as an empty string, which
// the date field takes to mean that nothing is chosen.
QString storedText(const StartApprovalFormState &state, const QString &key)
{
    return kestrin::backend::jsonTextForm(state.form.values.value(key)).value_or(QString()).trimmed();
}

// Puts the label above a single input. The field's description is not shown in this form, unlike
// in startFieldFrame.
QWidget *labelled(const WorkflowFormField &field, QWidget *input)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(approvalLabel(startFieldLabel(field), 13, 600, colors::kTextPrimary));
    column->addWidget(input);
    return box;
}

// A bordered light panel: label, the description when there is one, then the content.
QWidget *startFieldFrame(const WorkflowFormField &field, QWidget *content)
{
    auto *frame = new QFrame;
    frame->setProperty("startPanel", QStringLiteral("startFieldFrame"));
    // The selector matches the property and not QFrame alone, because QLabel is a QFrame too and
    // the labels inside would otherwise get the same border and background. The property is set
    // before the style sheet so that it matches straight away.
    frame->setStyleSheet(QStringLiteral("QFrame[startPanel=\"startFieldFrame\"]{background:#F8FAFC;border:1px solid #DDE4ED;border-radius:10px;}"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(0);
    column->addWidget(approvalLabel(startFieldLabel(field), 14, 700, colors::kTextPrimary));
    const QString description = field.description.value_or(QString()).trimmed();
    if (!description.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(wrappingLabel(approvalLabel(description, 12, 400, colors::kTextTertiary)));
    }
    column->addSpacing(8);
    column->addWidget(content);
    return frame;
}

QWidget *textFieldView(StartApprovalFormState &state, const WorkflowFormField &field)
{
    const QString key = field.key;
    // A placeholder that is present wins even when it is empty; the fallback applies only when
    // there is none.
    const QString hint = field.placeholder.value_or(
        field.kind == ApprovalStartFieldKind::number ? QStringLiteral("请输入数字") : QString());
    if (field.kind == ApprovalStartFieldKind::textarea) {
        auto *edit = new QPlainTextEdit(state.form.texts.value(key));
        edit->setPlaceholderText(hint);
        const int line = edit->fontMetrics().lineSpacing();
        // The box grows from three to five text lines, plus 16 pixels for its edges. With a line
        // spacing of 20 that is 76 to 116 pixels; longer text scrolls.
        edit->setMinimumHeight(line * 3 + 16);
        edit->setMaximumHeight(line * 5 + 16);
        ui::limitTextLength(edit, ui::kNoteTextMax, field.label);
        // QPlainTextEdit has no signal for user edits alone, and textChanged carries no text, so
        // the whole content is read again on each change, including changes made from code.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                         [&state, key, edit] { state.form.texts[key] = edit->toPlainText(); });
        return labelled(field, edit);
    }
    QLineEdit *edit = nullptr;
    if (field.kind == ApprovalStartFieldKind::number) {
        // Held as a NumberField until its sign and label are set; after that the shared QLineEdit
        // code below treats both inputs alike.
        auto *number = new ui::NumberField(startNumberKindOf(field), state.form.texts.value(key));
        number->setSign(ui::NumberSign::nonNegative);
        number->setLabel(field.label);
        edit = number;
    } else {
        edit = new QLineEdit(state.form.texts.value(key));
        ui::limitTextLength(edit, ui::kLineTextMax, field.label);
    }
    edit->setPlaceholderText(hint);
    // textEdited fires for the user's edits but not for setText. Code that sets the text later
    // must therefore update form.texts as well.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&state, key](const QString &text) { state.form.texts[key] = text; });
    return labelled(field, edit);
}

QWidget *selectFieldView(StartApprovalFormState &state, const WorkflowFormField &field)
{
    auto *combo = new QComboBox;
    combo->setPlaceholderText(field.placeholder.value_or(QStringLiteral("请选择")));
    const Json stored = state.form.values.value(field.key);
    for (const WorkflowFormOption &option : field.options) {
        combo->addItem(option.label);
        // Options are matched by their JSON value, not their label. The null test keeps an option
        // whose own value is null from looking chosen when nothing is stored. If several options
        // share the stored value, the last one is shown.
        if (!stored.is_null() && option.value == stored)
            combo->setCurrentIndex(combo->count() - 1);
    }
    // With nothing stored, no item may appear chosen. A combo can settle on its first item as
    // items are added, which would show a choice that the form does not hold.
    if (stored.is_null())
        combo->setCurrentIndex(-1);
    // activated fires only when the user picks an item, so the prefilling above writes nothing.
    // Items were added in the order of field.options, so the combo's index is also the option's
    // index; the lambda keeps its own copy of the field.
    QObject::connect(combo, &QComboBox::activated, combo, [&state, field](int index) {
        if (index >= 0 && index < field.options.size())
            state.form.values[field.key] = field.options[index].value;
    });
    return labelled(field, combo);
}

QWidget *radioFieldView(StartApprovalFormState &state, const WorkflowFormField &field)
{
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Makes the buttons exclusive and belongs to rows, so it goes together with them.
    auto *group = new QButtonGroup(rows);
    const Json stored = state.form.values.value(field.key);
    for (const WorkflowFormOption &option : field.options) {
        auto *radio = new QRadioButton(ui::plainButtonText(option.label));
        // Set before the signal is connected, so showing the stored choice does not count as an
        // edit.
        radio->setChecked(!stored.is_null() && option.value == stored);
        group->addButton(radio);
        // Choosing another option toggles two buttons, one on and one off. Only the one going on
        // may write, or the old option could overwrite the new value.
        QObject::connect(radio, &QRadioButton::toggled, radio, [&state, key = field.key, value = option.value](bool on) {
            if (on)
                state.form.values[key] = value;
        });
        column->addWidget(radio);
    }
    return startFieldFrame(field, rows);
}

QWidget *checkboxFieldView(StartApprovalFormState &state, const WorkflowFormField &field)
{
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const Json stored = state.form.values.value(field.key);
    for (const WorkflowFormOption &option : field.options) {
        auto *check = new QCheckBox(ui::plainButtonText(option.label));
        // Several options can be ticked, so the stored value is expected to be an array. Null or a
        // single value leaves every box clear.
        check->setChecked(stored.is_array() && std::find(stored.begin(), stored.end(), option.value) != stored.end());
        // Passes on just this option and its new state, so one box need not know what the others
        // hold.
        QObject::connect(check, &QCheckBox::toggled, check, [&state, key = field.key, value = option.value](bool on) {
            setCheckboxOption(state.form, key, value, on);
        });
        column->addWidget(check);
    }
    return startFieldFrame(field, rows);
}

QWidget *dateFieldView(StartApprovalFormState &state, const WorkflowFormField &field)
{
    auto *box = new QPushButton;
    box->setObjectName(QStringLiteral("desktop-approval-start-date-") + field.key);
    box->setProperty("kind", QStringLiteral("field"));
    box->setIcon(ui::materialIcon(QStringLiteral("calendar_today"), ui::IconStyle::outlined, QColor(colors::kTextTertiary), 18));
    box->setMinimumHeight(40);
    const QString hint = field.placeholder.value_or(QStringLiteral("请选择日期"));
    // Serves both the first display and each later change. Text and colour are set together, so
    // the hint's grey does not stay on once a date is chosen, and the hint returns when the value
    // is cleared.
    const auto show = [&state, box, key = field.key, hint] {
        const QString text = storedText(state, key);
        box->setText(text.isEmpty() ? hint : text);
        box->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:0 12px;border:1px solid #C9D3E0;"
                                          "border-radius:8px;background:white;color:%1;}")
                               .arg(text.isEmpty() ? QStringLiteral("#98A2B3") : QStringLiteral("#1D2939")));
    };
    show();
    // The box is the context object, so the connection ends with it even if the state lives on.
    QObject::connect(&state, &StartApprovalFormState::changed, box, show);
    // The picker's result is not read here: it reaches the button through the state's changed
    // signal and show.
    QObject::connect(box, &QPushButton::clicked, box, [&state, field] { state.pickFieldDate(field); });
    return labelled(field, box);
}

QWidget *toggleFieldView(StartApprovalFormState &state, const WorkflowFormField &field)
{
    auto *frame = new QFrame;
    frame->setProperty("startPanel", QStringLiteral("startToggleFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame[startPanel=\"startToggleFrame\"]{border:1px solid #DDE4ED;border-radius:10px;background:white;}"));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 10, 14, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(approvalLabel(startFieldLabel(field), 14, 600, colors::kTextPrimary));
    if (field.description && !field.description->trimmed().isEmpty())
        texts->addWidget(wrappingLabel(approvalLabel(field.description->trimmed(), 12, 400, colors::kTextTertiary)));
    row->addLayout(texts, 1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("desktop-approval-start-toggle-") + field.key);
    // Only a JSON true ticks the box; an absent key, null, false or the text "true" leaves it
    // clear.
    toggle->setChecked(state.form.values.value(field.key) == Json(true));
    // Writes only when toggled, so a switch the user never touches leaves its key as it was,
    // absent or not.
    QObject::connect(toggle, &QCheckBox::toggled, toggle,
                     [&state, key = field.key](bool on) { state.form.values[key] = on; });
    row->addWidget(toggle);
    return frame;
}

// Takes no form state, so a field shown this way can neither read nor change a stored value.
QWidget *unsupportedFieldNotice(const WorkflowFormField &field)
{
    auto *frame = new QFrame;
    frame->setProperty("startPanel", QStringLiteral("startUnsupportedNotice"));
    frame->setStyleSheet(QStringLiteral("QFrame[startPanel=\"startUnsupportedNotice\"]{background:#FFFBEB;border:1px solid #F4D58D;border-radius:10px;}"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    column->addWidget(approvalLabel(startFieldLabel(field), 14, 700, 0xFF8A6D3B));
    column->addWidget(wrappingLabel(approvalLabel(QStringLiteral("当前字段类型暂未适配移动端，提交前请确认该字段是否必填。"), 12, 400, 0xFF8A6D3B)));
    return frame;
}

}  // namespace

QString startFieldLabel(const WorkflowFormField &field)
{
    // A required field "Reason" is shown as "Reason *". The star is for display only: the length
    // limits and NumberField are given the plain label.
    return field.required ? field.label + QStringLiteral(" *") : field.label;
}

QWidget *newStartFieldView(StartApprovalFormState &state, const WorkflowFormField &field, QWidget *parent)
{
    QWidget *view = nullptr;
    // There is no default case, so a compiler can warn when a new kind is added without a builder.
    // Each case must set view, as it is dereferenced right after the switch.
    switch (field.kind) {
    case ApprovalStartFieldKind::input:
    case ApprovalStartFieldKind::textarea:
    case ApprovalStartFieldKind::number:
        view = textFieldView(state, field);
        break;
    case ApprovalStartFieldKind::select:
        view = selectFieldView(state, field);
        break;
    case ApprovalStartFieldKind::radio:
        view = radioFieldView(state, field);
        break;
    case ApprovalStartFieldKind::checkbox:
        view = checkboxFieldView(state, field);
        break;
    case ApprovalStartFieldKind::date:
        view = dateFieldView(state, field);
        break;
    case ApprovalStartFieldKind::toggle:
        view = toggleFieldView(state, field);
        break;
    case ApprovalStartFieldKind::upload:
        view = new UploadFieldView(state, field);
        break;
    case ApprovalStartFieldKind::unsupported:
        view = unsupportedFieldNotice(field);
        break;
    }
    // The builders return widgets without a parent, so ownership is settled here for all kinds at
    // once. With a null parent it rests with the caller.
    view->setParent(parent);
    // Names the outermost widget, replacing any name it had. The date button and the toggle sit
    // further in and keep their own names.
    view->setObjectName(QStringLiteral("desktop-approval-start-field-") + field.key);
    return view;
}

}  // namespace kestrin::approval
