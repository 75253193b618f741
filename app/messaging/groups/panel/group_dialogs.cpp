/*
 * Builds three modal questions on the same pattern: a coroutine opens a centred dialog, its
 * buttons close it with a QVariant, and the coroutine turns that into a typed result. Without an
 * anchor nothing opens and the caller gets the same answer as for a dismissed dialog. The builders
 * share the title, button and button row helpers. The text editor alone checks input before
 * closing, and keeps the dialog open with an error line when it refuses.
 */
#include "app/messaging/groups/panel/group_dialogs.h"

#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kestrin::messaging {

namespace group_dialog_parts {

constexpr int kConfirmWidth = 400;
// The editor dialog is opened 48 wider than this, for the 24 pixel margins on the left and right
// of its column.
constexpr int kEditorFieldWidth = 360;

// The key becomes the object name. Plain text format matters because QLabel would otherwise guess,
// and a title containing markup would be rendered as rich text.
QLabel *titleLabel(const QString &text, const QString &key, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    // font() hands out a copy, so the changes take effect only once it is set back on the label.
    QFont font = label->font();
    font.setPixelSize(17);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The disabled rule is needed because the colour is fixed in the style sheet: without it, a button
// switched off would look just like an active one. Auto-default is off so that Enter elsewhere in
// the dialog does not press it.
QPushButton *filledButton(const QString &text, const QColor &color, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " padding: 6px 18px; font-weight: 600; }"
                                         "QPushButton:disabled { background: #D1D5DB; color: #F9FAFB; }")
                              .arg(color.name()));
    return button;
}

QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #4B5563; border: none;"
                                         " padding: 6px 14px; }"
                                         "QPushButton:hover { background: #F3F4F6; border-radius: 8px; }"));
    return button;
}

// The row is created without a parent; the caller must add it to a layout, which then owns it. The
// leading stretch pushes both buttons to the right edge.
QHBoxLayout *buttonRow(QPushButton *cancel, QPushButton *accept)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(accept);
    return row;
}

}  // namespace group_dialog_parts


// The confirmation is held by value, so its texts survive in the coroutine while the dialog waits.
QCoro::Task<bool> confirmGroupAction(QWidget *anchor, GroupConfirmation confirmation)
{
    if (!anchor)
        co_return false;
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(anchor, [&](ui::CenteredDialog *dialog) {
        auto *body = new QWidget(dialog);
        body->setObjectName(QStringLiteral("group-confirm-dialog"));
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        column->addWidget(group_dialog_parts::titleLabel(confirmation.title, QStringLiteral("group-confirm-title"), body));
        auto *message = new QLabel(confirmation.message, body);
        message->setObjectName(QStringLiteral("group-confirm-message"));
        // Messages can contain member names, which must appear literally and not be read as
        // markup.
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color: #4B5563; font-size: 14px;"));
        column->addWidget(message);
        auto *cancel = group_dialog_parts::plainButton(QStringLiteral("取消"), body);
        cancel->setObjectName(QStringLiteral("group-confirm-cancel"));
        auto *accept = group_dialog_parts::filledButton(confirmation.buttonLabel, confirmation.buttonColor, body);
        accept->setObjectName(QStringLiteral("group-confirm-accept"));
        // With the button disabled the question can only be declined, so the result is false.
        accept->setEnabled(confirmation.buttonEnabled);
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(false); });
        QObject::connect(accept, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(true); });
        column->addSpacing(4);
        column->addLayout(group_dialog_parts::buttonRow(cancel, accept));
        return body;
    }, group_dialog_parts::kConfirmWidth);
    // A missing value, from closing without a button, and an explicit false both count as a
    // refusal.
    co_return value && value->toBool();
}

QCoro::Task<std::optional<QString>> showGroupMemberMenu(QWidget *anchor, QList<GroupMemberActionEntry> entries)
{
    // A menu without entries is not opened at all; the caller sees it as dismissed.
    if (!anchor || entries.isEmpty())
        co_return std::nullopt;
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(anchor, [&](ui::CenteredDialog *dialog) {
        auto *rows = new QWidget(dialog);
        rows->setObjectName(QStringLiteral("group-member-menu"));
        auto *column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        for (const GroupMemberActionEntry &entry : entries) {
            auto *row = new QPushButton(entry.label, rows);
            // The entry's key completes the name, so the entry "remove" gives
            // "group-member-action-remove".
            row->setObjectName(QStringLiteral("group-member-action-") + entry.key);
            row->setCursor(Qt::PointingHandCursor);
            row->setIcon(ui::materialIcon(entry.icon, ui::IconStyle::outlined, entry.color, 20));
            row->setIconSize(QSize(20, 20));
            row->setMinimumHeight(46);
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; border: none;"
                                              " border-radius: 8px; color: %1; font-size: 14px; }"
                                              "QPushButton:hover { background: #F3F4F6; }")
                                   .arg(entry.color.name()));
            // The key is copied into the handler because entry is a reference that ends with its
            // loop pass, long before the click.
            QObject::connect(row, &QPushButton::clicked, dialog, [dialog, key = entry.key] { dialog->closeWith(key); });
            column->addWidget(row);
        }
        auto *panel = new ui::SheetPanel(rows, QStringLiteral("成员操作"), nullptr, 0.72, QMargins(20, 16, 20, 16), dialog);
        panel->setObjectName(QStringLiteral("group-member-menu-panel"));
        return panel;
    });
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

// Callers must tell none from an empty string: none means the edit was abandoned, while an empty
// string is a saved text that a multi-line editor may return.
QCoro::Task<std::optional<QString>> showGroupTextEditor(QWidget *anchor, GroupTextEditorRequest request)
{
    if (!anchor)
        co_return std::nullopt;
    // Zero or negative line counts also select the one-line field, so the height calculation below
    // sees at least 2 lines.
    const bool oneLine = request.lines <= 1;
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(anchor, [&](ui::CenteredDialog *dialog) {
        auto *body = new QWidget(dialog);
        body->setObjectName(QStringLiteral("group-text-editor"));
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(10);
        column->addWidget(group_dialog_parts::titleLabel(request.title, QStringLiteral("group-text-editor-title"), body));
        const QString fieldStyle = QStringLiteral("border: 1px solid #CBD5E1; border-radius: 4px; padding: 6px 8px;"
                                                  " background: white; font-size: 14px;");
        QWidget *field = nullptr;
        // Hides which of the two field types was built, so the save handler reads the text in one
        // way. It is assigned in both branches and must not be left empty, as calling an empty
        // std::function throws.
        std::function<QString()> readText;
        if (oneLine) {
            auto *line = new QLineEdit(request.initialText, body);
            line->setPlaceholderText(request.hint);
            // An absent limit leaves the field unlimited. The title is passed along for the limit
            // helper's use.
            if (request.maxLength)
                ui::limitTextLength(line, *request.maxLength, request.title);
            line->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldStyle));
            readText = [line] { return line->text(); };
            field = line;
        } else {
            auto *edit = new QPlainTextEdit(request.initialText, body);
            edit->setPlaceholderText(request.hint);
            // Tab moves on to the buttons instead of putting a tab character into the text.
            edit->setTabChangesFocus(true);
            edit->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(fieldStyle));
            const int lineHeight = edit->fontMetrics().lineSpacing();
            // The 20 pixels are added to the text lines: a spacing of 18 and 5 lines give 18 * 5 +
            // 20 = 110. Longer text scrolls inside this height.
            edit->setFixedHeight(lineHeight * request.lines + 20);
            if (request.maxLength)
                ui::limitTextLength(edit, *request.maxLength, request.title);
            readText = [edit] { return edit->toPlainText(); };
            field = edit;
        }
        field->setObjectName(QStringLiteral("group-text-editor-field"));
        field->setFixedWidth(group_dialog_parts::kEditorFieldWidth);
        column->addWidget(field);
        auto *error = new QLabel(body);
        error->setObjectName(QStringLiteral("group-text-editor-error"));
        error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kGroupErrorTextColor.name()));
        error->hide();
        column->addWidget(error);
        auto *cancel = group_dialog_parts::plainButton(QStringLiteral("取消"), body);
        cancel->setObjectName(QStringLiteral("group-text-editor-cancel"));
        auto *save = group_dialog_parts::filledButton(QStringLiteral("保存"), kGroupPrimaryColor, body);
        save->setObjectName(QStringLiteral("group-text-editor-save"));
        // reject() leaves no value behind. Closing with false, as the confirmation does, would
        // come back as the text "false".
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
        QObject::connect(save, &QPushButton::clicked, dialog, [dialog, error, readText, oneLine] {
            // A text beyond its limit is kept whole and refused here, never cut.
            if (const QString overlong = ui::focusFirstOverlongTextField(dialog); !overlong.isEmpty()) {
                error->setText(overlong);
                error->show();
                return;
            }
            // Trimming comes before the empty check, so a name made only of spaces is refused in a
            // one-line editor. In a multi-line editor the same input is returned as an empty
            // string.
            const QString text = readText().trimmed();
            if (oneLine && text.isEmpty()) {
                error->setText(QStringLiteral("内容不能为空"));
                error->show();
                return;
            }
            dialog->closeWith(text);
        });
        // Enter goes through the button's click, so it meets the same checks as the mouse. The
        // cast yields null for the multi-line field, where Enter starts a new line instead.
        if (auto *line = qobject_cast<QLineEdit *>(field))
            QObject::connect(line, &QLineEdit::returnPressed, save, &QPushButton::click);
        column->addLayout(group_dialog_parts::buttonRow(cancel, save));
        // Focus is requested from the event loop, after this builder has returned. Using the field
        // as context drops the call if the field is destroyed first.
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
        return body;
    }, group_dialog_parts::kEditorFieldWidth + 48);
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

}  // namespace kestrin::messaging
