/*
 * Builds the sheets for a user's AI conversations and runs the flows that lead from one to the
 * next. The show, prompt and confirm functions are QCoro coroutines: they open a dialog on the
 * message centre's host page, wait for it, and then act on the controller. The build functions
 * make the widget that goes inside, and their click handlers end the dialog through closeWith.
 * From the history a row opens its conversation or leads to the session menu, and the menu's
 * answer leads to rename or delete. Controller and dialog can go away while a flow waits, so both
 * are held in QPointer and tested again before use.
 */
#include "app/assistant/views/ai_conversation_dialogs.h"

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_display_texts.h"
#include "app/backend/change_ledger.h"
#include "app/message_centre/message_centre_state.h"
#include "app/messaging/views/assistant_views.h"
#include "app/messaging/views/message_view_style.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::assistant {

namespace {

// The history, the session menu and the rename dialog pass the same padding and share to
// SheetPanel, so a change here alters all three.
constexpr QMargins kSheetPadding(16, 16, 16, 16);
constexpr double kSheetShare = 0.72;
// Handed to limitTextLength for the rename field; the save handler asks refuseOverlongTextField
// before it sends anything.
constexpr int kAiConversationTitleMax = 50;

// Runs the rename in the background of the open dialog. Conversation and title are taken by value
// because the coroutine outlives the click that started it, and the widgets come as QPointer
// because the user may close the dialog before the answer arrives.
QCoro::Task<> saveAiRename(QPointer<AiConversationController> controller, AiConversation conversation, QString title,
                           QPointer<ui::CenteredDialog> dialog, QPointer<QPushButton> save, QPointer<QLineEdit> field)
{
    bool done = true;
    // Without a controller nothing is sent and done stays true, so the dialog closes instead of
    // staying locked.
    if (controller)
        done = co_await controller->renameAiConversation(conversation, title);
    if (done) {
        if (dialog)
            dialog->closeWith({});
        co_return;
    }
    // Reached when the rename did not succeed: button and field are unlocked again with the text
    // untouched, so the user can correct it or try once more.
    if (save)
        save->setEnabled(true);
    if (field)
        field->setReadOnly(false);
}

QPushButton *textAction(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #2E5AAC; border: none; font-weight: 600; padding: 2px 6px; }"));
    return button;
}

// Makes the label for a history row's title or subtitle. The colour goes in through the palette's
// WindowText role, so no style sheet is needed for it.
ui::ElidedLabel *oneLine(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent)
{
    auto *label = new ui::ElidedLabel(text, parent);
    // Conversation titles are free text; as plain text, a title such as "<b>x</b>" shows its
    // characters instead of being rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(messaging::style::messageViewFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// One conversation of the history: icon, title over subtitle, and the "more" button.
QWidget *buildAiHistoryRow(const AiConversation &conversation, bool current, std::function<void()> open,
                           std::function<void()> more, QWidget *parent)
{
    // The whole row is the tap target for open, while the "more" button placed inside it has its
    // own click handler.
    auto *row = new messaging::TapFrame(std::move(open), parent);
    row->setObjectName(QStringLiteral("ai-history-row"));
    row->setAccessibleName(aiConversationTitle(conversation));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 10, 0, 10);
    layout->setSpacing(10);
    auto *icon = new QLabel(row);
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(current ? QStringLiteral("background: #E8F0FF; border-radius: 16px;")
                                : QStringLiteral("background: #F2F4F7; border-radius: 16px;"));
    icon->setPixmap(ui::materialPixmap(current ? QStringLiteral("check_circle") : QStringLiteral("chat_bubble_outline"),
                                       ui::IconStyle::outlined, current ? QColor(0x25, 0x63, 0xEB) : QColor(0x66, 0x70, 0x85), 16,
                                       row->devicePixelRatioF()));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = oneLine(aiConversationTitle(conversation), 14, current ? QFont::DemiBold : QFont::Medium, QColor(0x1D, 0x29, 0x39), row);
    title->setObjectName(QStringLiteral("ai-history-row-title"));
    auto *subtitle = oneLine(aiConversationSubtitle(conversation), 12, QFont::Normal, QColor(0x66, 0x70, 0x85), row);
    subtitle->setObjectName(QStringLiteral("ai-history-row-subtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The stretch of 1 gives the texts the spare width, which pushes the "more" button to the
    // right edge and leaves long titles to be elided.
    layout->addLayout(texts, 1);
    auto *moreButton = new QToolButton(row);
    moreButton->setObjectName(QStringLiteral("ai-history-row-more"));
    moreButton->setAutoRaise(true);
    moreButton->setToolTip(QStringLiteral("更多"));
    moreButton->setAccessibleName(QStringLiteral("更多"));
    moreButton->setIcon(ui::materialIcon(QStringLiteral("more_horiz"), ui::IconStyle::outlined, QColor(0x66, 0x70, 0x85), 18));
    // The callback is copied into the connection because the parameter is gone once this function
    // returns. The row is the context object, so the connection ends with it.
    QObject::connect(moreButton, &QToolButton::clicked, row, [more] { more(); });
    layout->addWidget(moreButton);
    return row;
}

}  // namespace

// Puts a search field above a scroll area and fills the area from the controller's current pane.
// Each change of the search text builds a complete new list rather than hiding rows, so dividers,
// the current mark and the empty text come out right for that query.
QWidget *buildAiHistoryDialog(AiConversationController &controller, ui::CenteredDialog *dialog)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *search = new QLineEdit(body);
    search->setObjectName(QStringLiteral("ai-history-search"));
    search->setPlaceholderText(QStringLiteral("搜索会话"));
    search->addAction(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, QColor(0x98, 0xA2, 0xB3), 16),
                      QLineEdit::LeadingPosition);
    search->setStyleSheet(QStringLiteral("QLineEdit { background: #F2F4F7; border: none; border-radius: 10px; padding: 8px; }"));
    // The field takes focus by a click, not by tabbing or when the dialog opens.
    search->setFocusPolicy(Qt::ClickFocus);
    column->addWidget(search);
    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the width of the viewport, which the eliding labels in the rows depend
    // on.
    scroll->setWidgetResizable(true);
    column->addWidget(scroll, 1);
    const QPointer<AiConversationController> guarded(&controller);
    const QPointer<ui::CenteredDialog> owner(dialog);
    // Captures by value because the search connection keeps a copy after this function has
    // returned. The raw scroll pointer is good for as long as body lives, and body is that
    // connection's context.
    const auto fill = [scroll, guarded, owner](const QString &query) {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("ai-history-list"));
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        int shown = 0;
        if (guarded) {
            const AiPaneState &pane = guarded->pane();
            for (const AiConversation &conversation : pane.conversations) {
                if (!matchesAiHistoryQuery(conversation, query))
                    continue;
                // The divider goes before a row, not after it, and the first match gets none:
                // three matches give two dividers. The same counter tells below whether anything
                // matched.
                if (shown++ > 0) {
                    auto *divider = new QFrame(list);
                    divider->setFixedHeight(1);
                    divider->setStyleSheet(QStringLiteral("background: #EEF0F4;"));
                    rows->addWidget(divider);
                }
                const bool current = pane.currentConversationId == conversation.id;
                rows->addWidget(buildAiHistoryRow(
                    conversation, current,
                    [guarded, owner, conversation] {
                        // The history is closed before the conversation opens. The row's
                        // conversation was captured by value, so the handler does not depend on
                        // the pane's list staying unchanged while the dialog is open.
                        if (owner)
                            owner->closeWith({});
                        if (guarded)
                            guarded->openAiConversation(conversation.id);
                    },
                    [guarded, owner, conversation] {
                        if (owner)
                            owner->closeWith({});
                        // Starts the menu flow without waiting for it; a QCoro task begins at once
                        // and keeps running when its return value is dropped.
                        if (guarded)
                            showAiSessionMenu(*guarded, conversation);
                    },
                    list));
            }
        }
        // Also reached when the controller is gone, since no row was added then either.
        if (shown == 0) {
            auto *none = new QLabel(QStringLiteral("没有匹配的会话"), list);
            none->setObjectName(QStringLiteral("ai-history-empty"));
            none->setAlignment(Qt::AlignCenter);
            none->setStyleSheet(QStringLiteral("color: #98A2B3; padding: 24px;"));
            rows->addWidget(none);
        }
        // Takes up the height left over, so that a few rows stay at the top instead of spreading
        // over the viewport.
        rows->addStretch(1);
        scroll->setWidget(list);  // the previous list goes with it
    };
    fill(QString());
    // Spaces around the query are dropped before matching, so " plan " searches for "plan".
    QObject::connect(search, &QLineEdit::textChanged, body, [fill](const QString &text) { fill(text.trimmed()); });
    QPushButton *create = textAction(QStringLiteral("新建"), nullptr);
    create->setObjectName(QStringLiteral("ai-history-new"));
    QObject::connect(create, &QPushButton::clicked, body, [guarded, owner] {
        if (owner)
            owner->closeWith({});
        if (guarded)
            guarded->createAiConversation();
    });
    auto *panel = new ui::SheetPanel(body, QStringLiteral("历史会话"), create, kSheetShare, kSheetPadding);
    panel->setObjectName(QStringLiteral("ai-history-dialog"));
    return panel;
}

// Offers the actions for one conversation and performs none of them: a click closes the dialog
// with the entry's key, and showAiSessionMenu decides what follows.
QWidget *buildAiSessionMenu(const AiConversation &conversation, ui::CenteredDialog *dialog)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QPointer<ui::CenteredDialog> owner(dialog);
    // The key serves twice, as the end of the object name ("ai-session-menu-rename") and as the
    // dialog's answer. It must match the strings showAiSessionMenu compares with, or the click
    // just closes the menu.
    const auto entry = [&](const QString &key, const QString &icon, const QString &text, const QColor &colour) {
        auto *button = new QPushButton(ui::materialIcon(icon, ui::IconStyle::outlined, colour, 18), text, body);
        button->setObjectName(QStringLiteral("ai-session-menu-") + key);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // The entry's colour is written into the style sheet as well as the icon: QColor(0xDC,
        // 0x26, 0x26) becomes "#dc2626" in place of %1.
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 4px; border: none; color: %1; }").arg(colour.name()));
        QObject::connect(button, &QPushButton::clicked, body, [owner, key] {
            if (owner)
                owner->closeWith(key);
        });
        column->addWidget(button);
    };
    entry(QStringLiteral("rename"), QStringLiteral("edit"), QStringLiteral("重命名"), QColor(0x1D, 0x29, 0x39));
    entry(QStringLiteral("delete"), QStringLiteral("delete"), QStringLiteral("删除会话"), QColor(0xDC, 0x26, 0x26));
    auto *panel = new ui::SheetPanel(body, conversation.title, nullptr, kSheetShare, kSheetPadding);
    panel->setObjectName(QStringLiteral("ai-session-menu"));
    return panel;
}

// Uses the text field itself as the panel's body and the save button as its header action. The
// click handler checks and locks both, then leaves the request and the closing to saveAiRename.
QWidget *buildAiRenameDialog(AiConversationController &controller, const AiConversation &conversation,
                             ui::CenteredDialog *dialog)
{
    auto *field = new QLineEdit(conversation.title);
    field->setObjectName(QStringLiteral("ai-rename-field"));
    field->setPlaceholderText(QStringLiteral("请输入会话名称"));
    ui::limitTextLength(field, kAiConversationTitleMax, QStringLiteral("会话名称"));
    QPushButton *save = textAction(QStringLiteral("保存"), nullptr);
    save->setObjectName(QStringLiteral("ai-rename-save"));
    const QPointer<ui::CenteredDialog> owner(dialog);
    const QPointer<QLineEdit> guardedField(field);
    const QPointer<QPushButton> guardedSave(save);
    const QPointer<AiConversationController> guarded(&controller);
    QObject::connect(save, &QPushButton::clicked, save, [owner, guardedField, guardedSave, guarded, conversation] {
        if (!owner || !guardedField || !guarded || !guardedSave->isEnabled())
            return;
        // This check comes before the locking, so after a refusal the field can still be edited
        // and the button still works.
        if (ui::refuseOverlongTextField(owner))
            return;
        // The field and 保存 wait for the answer: the typed title stays until the rename succeeded.
        guardedSave->setEnabled(false);
        // Read-only rather than disabled: the typed title stays readable while it can no longer
        // drift from the one being sent.
        guardedField->setReadOnly(true);
        saveAiRename(guarded, conversation, guardedField->text(), owner, guardedSave, guardedField);
    });
    auto *panel = new ui::SheetPanel(field, QStringLiteral("重命名会话"), save, kSheetShare, kSheetPadding);
    panel->setObjectName(QStringLiteral("ai-rename-dialog"));
    // The field is not part of a shown dialog while this builder runs, so the focus is requested
    // on the next turn of the event loop.
    QTimer::singleShot(0, field, [guardedField] {
        if (guardedField)
            guardedField->setFocus();
    });
    return panel;
}

QCoro::Task<> showAiHistory(AiConversationController &controller)
{
    const QPointer<AiConversationController> self(&controller);
    // A list that is loaded or already loading is not requested again; the dialog then opens at
    // once with the conversations the pane holds.
    if (!controller.pane().conversationsLoaded && !controller.pane().loadingConversations)
        co_await controller.refreshAiAssistant();
    // The controller may have been destroyed or unmounted during the wait. From here on it is
    // reached through self, because the reference parameter could dangle.
    if (!self || !self->isMounted())
        co_return;
    co_await ui::showCenteredDialog(
        self->centre().hostPage(), [self](ui::CenteredDialog *dialog) -> QWidget * {
            if (!self)
                return new QWidget;
            return buildAiHistoryDialog(*self, dialog);
        },
        680, 0.86);
}

// Takes the conversation by value: the coroutine is suspended while the menu is open and must not
// refer to a list entry that a refresh replaces.
QCoro::Task<> showAiSessionMenu(AiConversationController &controller, AiConversation conversation)
{
    const QPointer<AiConversationController> self(&controller);
    if (!controller.isMounted())
        co_return;
    // A rename or delete of it still runs, or its outcome is unknown: nothing is offered that would
    // send it again until the list shows what happened.
    if (const auto repository = controller.repository()) {
        // Pending changes are looked up under the conversation's own key, so a change held for
        // another conversation does not block this menu. Without a repository the check is
        // skipped.
        const QString held = repository->apiClient().changes()->heldText(aiConversationKey(conversation.id));
        if (!held.isEmpty()) {
            controller.showAiSnack(QStringLiteral("该会话") + held);
            co_return;
        }
    }
    const auto answer = co_await ui::showCenteredDialog(controller.centre().hostPage(), [conversation](ui::CenteredDialog *dialog) {
        return buildAiSessionMenu(conversation, dialog);
    });
    // No answer means the menu was dismissed. An answer with neither key falls through both
    // branches below and nothing happens.
    if (!self || !self->isMounted() || !answer)
        co_return;
    if (answer->toString() == QLatin1String("rename"))
        co_await promptRenameAiConversation(*self, conversation);
    else if (answer->toString() == QLatin1String("delete"))
        co_await confirmDeleteAiConversation(*self, conversation);
}

QCoro::Task<> promptRenameAiConversation(AiConversationController &controller, AiConversation conversation)
{
    const QPointer<AiConversationController> self(&controller);
    if (!controller.isMounted())
        co_return;
    // The builder needs a widget to return, so a controller that has gone yields an empty one.
    co_await ui::showCenteredDialog(controller.centre().hostPage(), [self, conversation](ui::CenteredDialog *dialog) -> QWidget * {
        if (!self)
            return new QWidget;
        return buildAiRenameDialog(*self, conversation, dialog);
    });
}

// Asks first and deletes after a yes. The title appears in the question so that the user can see
// which conversation is meant.
QCoro::Task<> confirmDeleteAiConversation(AiConversationController &controller, AiConversation conversation)
{
    const QPointer<AiConversationController> self(&controller);
    if (!controller.isMounted())
        co_return;
    ui::ConfirmDialogTexts texts;
    texts.viewKey = QStringLiteral("ai-delete-confirm");
    texts.title = QStringLiteral("删除会话");
    texts.content = QStringLiteral("确认删除“") + conversation.title + QStringLiteral("”吗？删除后不可恢复。");
    texts.confirmText = QStringLiteral("删除");
    const bool confirmed = co_await ui::confirmDestructive(controller.centre().hostPage(), texts);
    // The yes alone is not enough: the controller must also have outlived the question and still
    // be mounted, otherwise the delete is dropped.
    if (!confirmed || !self || !self->isMounted())
        co_return;
    co_await self->deleteAiConversation(conversation);
}

}  // namespace kestrin::assistant
