/*
 * Shows one AI conversation: a header, a notice banner, a stack of five exclusive views and the
 * composer. The constructor builds these once; afterwards sync() copies the controller's state
 * into them whenever the controller signals a change, and it alone decides which view is on top.
 * User input runs the other way, from buttons, chips and composer into controller calls, whose
 * effects come back through that signal. The draft text has its own two-way link beside this
 * cycle.
 */
#include "app/assistant/views/ai_conversation_column.h"

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_display_texts.h"
#include "app/assistant/views/ai_chip_sizing.h"
#include "app/assistant/views/ai_conversation_dialogs.h"
#include "app/assistant/views/ai_message_list.h"
#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/ai_tab.h"
#include "app/messaging/views/assistant_views.h"
#include "app/messaging/views/message_view_style.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::assistant {

namespace {

// With elided set the result is a ui::ElidedLabel, which headerTitle() and headerSubtitle() depend
// on.
QLabel *styledLabel(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent, bool elided = false)
{
    QLabel *label = elided ? new ui::ElidedLabel(text, parent) : ui::plainTextLabel(text, parent);
    // A QLabel otherwise guesses the format, and a conversation title containing tags would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(messaging::style::messageViewFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

void setLabelText(QLabel *label, const QString &text)
{
    // An elided label keeps its full text apart from what fits on screen, so it has to be given
    // the text through its own setter for fullText() to return it.
    if (auto *elided = qobject_cast<ui::ElidedLabel *>(label))
        elided->setFullText(text);
    else
        ui::setPlainText(label, text);
}

}  // namespace

AiConversationColumn::AiConversationColumn(AiConversationController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ai-conversation-column"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildBanner());

    // Must exist before buildEmptyConversation() runs, which uses it as a parent.
    m_pane = new QStackedWidget(this);
    m_pane->setObjectName(QStringLiteral("ai-conversation-pane"));
    m_loadingConversations = new ui::LoadingStateView(QStringLiteral("正在加载 AI 会话..."), m_pane);
    m_loadingConversations->setObjectName(QStringLiteral("ai-pane-loading"));
    m_unavailable = new QWidget(m_pane);
    m_unavailable->setObjectName(QStringLiteral("ai-pane-unavailable"));
    auto *unavailable = new QVBoxLayout(m_unavailable);
    unavailable->addStretch(1);
    QLabel *unavailableTitle = styledLabel(QStringLiteral("AI 当前不可用"), 16, QFont::Bold, QColor(0x1D, 0x29, 0x39), m_unavailable);
    unavailableTitle->setAlignment(Qt::AlignCenter);
    unavailable->addWidget(unavailableTitle);
    m_unavailableText = styledLabel(QString(), 13, QFont::Normal, QColor(0x66, 0x70, 0x85), m_unavailable);
    m_unavailableText->setAlignment(Qt::AlignCenter);
    m_unavailableText->setWordWrap(true);
    unavailable->addWidget(m_unavailableText);
    unavailable->addStretch(1);
    m_loadingMessages = new ui::LoadingStateView(QStringLiteral("正在加载会话内容..."), m_pane);
    m_loadingMessages->setObjectName(QStringLiteral("ai-pane-loading-messages"));
    m_empty = buildEmptyConversation();
    m_list = new AiMessageList(controller, m_pane);
    // The order must match the values of AiPaneView, because sync() turns the chosen value
    // straight into a stack index. A view added or moved here needs the same change in the enum.
    for (QWidget *view : {m_loadingConversations, m_unavailable, m_loadingMessages, m_empty, static_cast<QWidget *>(m_list)})
        m_pane->addWidget(view);
    column->addWidget(m_pane, 1);

    // The stored callbacks hold a QPointer, which turns null when the controller is destroyed, so
    // a late click does nothing instead of reaching a dead object.
    const QPointer<AiConversationController> guarded(&controller);
    message_centre::AiComposerActions actions;
    actions.send = [guarded](const QString &text) {
        if (!guarded)
            return;
        // sendAiChatText() takes no text, so the input has to be handed to the controller first.
        guarded->setInputText(text);
        guarded->sendAiChatText();
    };
    actions.stop = [guarded] {
        if (guarded)
            guarded->stopAiReply();
    };
    m_composer = new message_centre::AiComposer(std::move(actions), true, this);
    column->addWidget(m_composer);
    auto *edit = m_composer->edit();
    // Set before textChanged is connected, so restoring the draft is not reported back to the
    // controller as typing.
    edit->setPlainText(controller.inputText());
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] { m_controller.setInputText(edit->toPlainText()); });
    // The comparison ends the echo: typing "a" sets the controller's text, its signal comes back,
    // and the edit already holds "a". It also spares the cursor and undo history, which
    // setPlainText() resets.
    connect(&controller, &AiConversationController::inputTextChanged, this, [edit](const QString &text) {
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    });
    connect(&controller, &AiConversationController::changed, this, [this] { sync(); });
    // Comes last because it touches widgets from all the build steps; until it runs, title,
    // subtitle and banner text are empty.
    sync();
}

QWidget *AiConversationColumn::buildHeader()
{
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("ai-conversation-header"));
    header->setStyleSheet(QStringLiteral("#ai-conversation-header { background: white; border: 1px solid #E6EBF2; border-radius: 14px; }"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = styledLabel(QString(), 18, QFont::Bold, QColor(0x1D, 0x29, 0x39), header, true);
    m_title->setObjectName(QStringLiteral("ai-header-title"));
    m_subtitle = styledLabel(QString(), 12, QFont::Normal, QColor(0x66, 0x70, 0x85), header, true);
    m_subtitle->setObjectName(QStringLiteral("ai-header-subtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The stretch gives spare width to the texts and keeps the buttons at the right edge.
    row->addLayout(texts, 1);
    const QPointer<AiConversationController> guarded(&m_controller);
    auto *history = new messaging::AssistantHeaderButton(QStringLiteral("history"), QStringLiteral("历史"), [guarded] {
        if (guarded)
            showAiHistory(*guarded);
    }, header);
    history->setObjectName(QStringLiteral("ai-header-history"));
    auto *create = new messaging::AssistantHeaderButton(QStringLiteral("add"), QStringLiteral("新建"), [guarded] {
        if (guarded)
            guarded->createAiConversation();
    }, header);
    create->setObjectName(QStringLiteral("ai-header-new"));
    // Only this button is kept as a member, as sync() hides it when no conversation is selected.
    m_more = new messaging::AssistantHeaderButton(QStringLiteral("more_horiz"), QStringLiteral("更多"), [guarded] {
        if (!guarded)
            return;
        // Looked up at the click and not when the button is built, so the menu acts on the
        // conversation that is current then. Without one, nothing opens.
        if (const auto current = guarded->currentAiConversation())
            showAiSessionMenu(*guarded, *current);
    }, header);
    m_more->setObjectName(QStringLiteral("ai-header-more"));
    for (QWidget *button : {static_cast<QWidget *>(history), static_cast<QWidget *>(create), m_more})
        row->addWidget(button);
    return header;
}

QWidget *AiConversationColumn::buildBanner()
{
    // Built with an empty text; sync() shows the banner while the pane has a notice and fills in
    // the wording.
    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("ai-notice-banner"));
    m_banner->setStyleSheet(QStringLiteral("#ai-notice-banner { background: #FEF2F2; border: 1px solid #FECACA; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    auto *icon = new QLabel(m_banner);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined, QColor(0xDC, 0x26, 0x26), 18,
                                       devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    m_bannerText = styledLabel(QString(), 13, QFont::Normal, QColor(0xB4, 0x23, 0x18), m_banner);
    m_bannerText->setObjectName(QStringLiteral("ai-notice-text"));
    m_bannerText->setWordWrap(true);
    row->addWidget(m_bannerText, 1);
    auto *retry = new QPushButton(QStringLiteral("重试"), m_banner);
    retry->setObjectName(QStringLiteral("ai-notice-retry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { color: #B42318; border: 1px solid #FECACA; border-radius: 8px; padding: 4px 10px; background: white; }"));
    const QPointer<AiConversationController> guarded(&m_controller);
    // Retrying does not hide the banner itself. It disappears when the controller has cleared the
    // notice and signalled the change.
    connect(retry, &QPushButton::clicked, this, [guarded] {
        if (guarded)
            guarded->refreshAiAssistant(true);
    });
    row->addWidget(retry, 0, Qt::AlignVCenter);
    return m_banner;
}

QWidget *AiConversationColumn::buildEmptyConversation()
{
    auto *scroll = new QScrollArea(m_pane);
    scroll->setObjectName(QStringLiteral("ai-empty-conversation"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the width of the viewport, which gives the wrapping row of chips a
    // width to wrap at.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 24);
    column->setSpacing(16);
    auto *box = new QFrame(content);
    box->setObjectName(QStringLiteral("ai-empty-box"));
    box->setStyleSheet(QStringLiteral("#ai-empty-box { background: #F5F8FF; border-radius: 14px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(16, 16, 16, 16);
    boxColumn->setSpacing(8);
    boxColumn->addWidget(styledLabel(QStringLiteral("开始新一轮 AI 会话"), 16, QFont::Bold, QColor(0x1D, 0x29, 0x39), box));
    m_emptySpace = styledLabel(QString(), 13, QFont::Normal, QColor(0x66, 0x70, 0x85), box);
    m_emptySpace->setObjectName(QStringLiteral("ai-empty-space"));
    boxColumn->addWidget(m_emptySpace);
    column->addWidget(box);
    auto *chips = new QWidget(content);
    chips->setObjectName(QStringLiteral("ai-empty-chips"));
    auto *wrap = new ui::WrappingRowLayout(10, chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    const QPointer<AiConversationController> guarded(&m_controller);
    for (const message_centre::AiQuickPrompt &prompt : message_centre::aiQuickPrompts()) {
        // The chip shows the label but sends the prompt. The lambda keeps its own copy of the
        // prompt text, since the loop's reference does not outlast the loop.
        auto *chip = new messaging::AssistantOutlineChip(prompt.label, [guarded, text = prompt.prompt] {
            if (guarded)
                guarded->sendAiQuickPrompt(text);
        }, chips);
        // Without this the chip's label could shrink to nothing in the wrapping row.
        sizeChipToLabel(chip);
        wrap->addWidget(chip);
    }
    column->addWidget(chips);
    column->addStretch(1);
    scroll->setWidget(content);
    // Pulling down makes the same forced refresh call as the banner's retry button.
    auto *pull = new ui::PullToRefresh(scroll);
    connect(pull, &ui::PullToRefresh::refreshRequested, this, [guarded] {
        if (guarded)
            guarded->refreshAiAssistant(true);
    });
    return scroll;
}

// The unchecked casts hold because buildHeader() creates both labels with elided set; changing
// that there would make these two calls undefined.
QString AiConversationColumn::headerTitle() const { return static_cast<ui::ElidedLabel *>(m_title)->fullText(); }
QString AiConversationColumn::headerSubtitle() const { return static_cast<ui::ElidedLabel *>(m_subtitle)->fullText(); }

void AiConversationColumn::sync()
{
    const AiPaneState &pane = m_controller.pane();
    const auto current = m_controller.currentAiConversation();
    setLabelText(m_title, current ? current->title : QStringLiteral("企业 AI 助手"));
    setLabelText(m_subtitle, aiHeaderSubtitle(current, m_controller.spaceName()));
    // Follows the selected id, whereas the title above needs the conversation itself and falls
    // back to the assistant's name without it.
    m_more->setVisible(pane.currentConversationId.has_value());
    m_banner->setVisible(pane.noticeText.has_value());
    setLabelText(m_bannerText, pane.noticeText.value_or(QString()));
    ui::setPlainText(m_unavailableText, pane.errorText.value_or(QString()));
    ui::setPlainText(m_emptySpace, QStringLiteral("当前空间：") + m_controller.spaceName());
    // The order of the tests matters. Loading views appear only while there is nothing to show, so
    // a refresh with four conversations listed leaves the current view up. An error text comes
    // before the message tests and covers even loaded messages, while a notice only adds the
    // banner. Messages still loading must be tested before the empty view, or opening a
    // conversation would briefly offer the quick prompts.
    if (pane.loadingConversations && pane.conversations.isEmpty())
        m_view = AiPaneView::loadingConversations;
    else if (pane.errorText && !pane.errorText->isEmpty())
        m_view = AiPaneView::unavailable;
    else if (pane.currentConversationId && pane.loadingMessages && pane.messages.isEmpty())
        m_view = AiPaneView::loadingMessages;
    else if (pane.messages.isEmpty())
        m_view = AiPaneView::emptyConversation;
    else
        m_view = AiPaneView::messages;
    // Relies on the order in which the constructor added the views.
    m_pane->setCurrentIndex(int(m_view));
    // Passed on at each sync, so the composer follows the controller's sending state and keeps no
    // separate idea of when a reply ends.
    m_composer->setStreaming(pane.sending);
}

}  // namespace kestrin::assistant
