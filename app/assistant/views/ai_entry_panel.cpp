/*
 * Shows the way into the AI assistant as a stack of three pages: preparing, unavailable, and the
 * entry with its welcome, recent and quick-question cards. The constructor builds the widgets
 * once; after that the controller's changed signal runs sync, which picks the page and refreshes
 * texts, buttons and recent rows from the pane state. Continue, new conversation, a recent row and
 * a quick question each fill an AiStartOptions and pass it to the message centre's
 * openMessagesPage, while the history button opens the history dialog. The height of the panel
 * switches separately between a normal and a compact layout.
 */
#include "app/assistant/views/ai_entry_panel.h"

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_display_texts.h"
#include "app/assistant/views/ai_chip_sizing.h"
#include "app/assistant/views/ai_conversation_dialogs.h"
#include "app/message_centre/message_centre_state.h"
#include "app/messaging/views/assistant_views.h"
#include "app/messaging/views/message_view_style.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::assistant {

namespace {

// Below this height the panel uses its compact layout.
constexpr int kCompactBelowHeight = 720;
// The card lists at most this many conversations, the first ones in the controller's order; the
// history button leads to the rest.
constexpr int kRecentRows = 3;

// Shared by the card headings and the heading of the unavailable page, which centres it itself.
QLabel *cardTitle(const QString &text, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setFont(messaging::style::messageViewFont(15, QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: #1D2939;"));
    return label;
}

QLabel *iconBadge(const QString &icon, QWidget *parent)
{
    auto *badge = new QLabel(parent);
    badge->setFixedSize(28, 28);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #EAF2FF; border-radius: 8px;"));
    // The pixmap is rendered for the parent's pixel ratio, which keeps the icon sharp on
    // high-density screens.
    badge->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, QColor(0x2E, 0x5A, 0xAC), 16, parent->devicePixelRatioF()));
    return badge;
}

// The key is both the object name and the style selector. Selecting by "#key" keeps border and
// background on the card; a bare rule would be inherited by the labels inside it. The key must
// therefore be usable as a style sheet identifier.
QFrame *whiteCard(const QString &key, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(key);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E6EBF2; border-radius: 16px; }").arg(key));
    return card;
}

}  // namespace

// The order matters: the pages and the widgets made by buildEntry must exist before sync runs,
// because sync writes to them without testing for null. The direct call at the end shows the
// present state without waiting for the first changed signal.
AiEntryPanel::AiEntryPanel(AiConversationController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ai-entry-panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    auto *preparing = new ui::LoadingStateView(QStringLiteral("正在准备 AI 入口..."), m_stack);
    preparing->setObjectName(QStringLiteral("ai-panel-preparing"));
    auto *unavailable = new QWidget(m_stack);
    unavailable->setObjectName(QStringLiteral("ai-panel-unavailable"));
    auto *unavailableColumn = new QVBoxLayout(unavailable);
    unavailableColumn->addStretch(1);
    QLabel *title = cardTitle(QStringLiteral("AI 当前不可用"), unavailable);
    title->setAlignment(Qt::AlignCenter);
    unavailableColumn->addWidget(title);
    m_unavailableText = ui::plainTextLabel(QString(), unavailable);
    m_unavailableText->setAlignment(Qt::AlignCenter);
    m_unavailableText->setWordWrap(true);
    m_unavailableText->setStyleSheet(QStringLiteral("color: #667085;"));
    unavailableColumn->addWidget(m_unavailableText);
    unavailableColumn->addStretch(1);
    // sync turns the view enum straight into a page index, so these three calls must keep the
    // order preparing, unavailable, entry. A new page needs its enum value at the same position.
    m_stack->addWidget(preparing);
    m_stack->addWidget(unavailable);
    m_stack->addWidget(buildEntry());
    column->addWidget(m_stack);
    connect(&controller, &AiConversationController::changed, this, [this] { sync(); });
    sync();
}

// Creates the entry page and stores the widgets that sync, syncRecent and applyLayout change
// later. The recent rows start empty and are filled by syncRecent. The page is a child of the
// stack from the start, which applyLayout relies on when it searches for the chips.
QWidget *AiEntryPanel::buildEntry()
{
    auto *entry = new QWidget(m_stack);
    entry->setObjectName(QStringLiteral("ai-entry"));
    m_entryColumn = new QVBoxLayout(entry);
    m_entryColumn->setContentsMargins(0, 0, 0, 0);
    message_centre::MessageCentreState &centre = m_controller.centre();
    const QPointer<message_centre::MessageCentreState> state(&centre);
    // The common way out of the panel. The handlers below copy this closure, and the QPointer
    // inside turns a click into nothing once the message centre state is gone.
    const auto open = [state](message_centre::AiStartOptions options) {
        if (state)
            state->openMessagesPage(std::move(options));
    };

    m_welcome = new QFrame(entry);
    m_welcome->setObjectName(QStringLiteral("ai-welcome-card"));
    m_welcome->setStyleSheet(QStringLiteral("#ai-welcome-card { border-radius: 18px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                            "stop:0 #1E3A8A, stop:1 #2563EB); }"));
    auto *welcome = new QVBoxLayout(m_welcome);
    welcome->setContentsMargins(16, 14, 16, 14);
    auto *top = new QHBoxLayout;
    auto *sparkle = new QLabel(m_welcome);
    sparkle->setFixedSize(30, 30);
    sparkle->setAlignment(Qt::AlignCenter);
    sparkle->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 9px;"));
    sparkle->setPixmap(ui::materialPixmap(QStringLiteral("auto_awesome"), ui::IconStyle::filled, Qt::white, 16, devicePixelRatioF()));
    top->addWidget(sparkle);
    top->addStretch(1);
    auto *space = new ui::ElidedLabel(QString(), m_welcome);
    space->setObjectName(QStringLiteral("ai-welcome-space"));
    space->setTextFormat(Qt::PlainText);
    space->setMaximumWidth(132);
    space->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);  // its text up to 132 px
    space->setStyleSheet(QStringLiteral("color: white; background: rgba(255,255,255,0.18); border-radius: 10px;"));
    space->setContentsMargins(10, 3, 10, 3);
    // Kept so that sync can set the space name. sync casts the pointer back to ElidedLabel, so a
    // label of another type must not be stored here.
    m_space = space;
    top->addWidget(space);
    welcome->addLayout(top);
    m_welcomeTitle = ui::plainTextLabel(QStringLiteral("AI 助手"), m_welcome);
    m_welcomeTitle->setStyleSheet(QStringLiteral("color: white;"));
    welcome->addWidget(m_welcomeTitle);
    // The card has a fixed height; this stretch takes what is spare and holds the buttons at its
    // lower edge.
    welcome->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_continue = new QPushButton(m_welcome);
    m_continue->setObjectName(QStringLiteral("ai-continue"));
    m_continue->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #1E3A8A; border: none; border-radius: 10px; padding: 8px; font-weight: 600; }"
                                             "QPushButton:disabled { color: #98A2B3; background: rgba(255,255,255,0.7); }"));
    const QPointer<AiConversationController> guarded(&m_controller);
    connect(m_continue, &QPushButton::clicked, this, [guarded, open] {
        // The list is read at the time of the click, not when the button is built, so the first
        // conversation is the current one. The empty test protects first(), which must not be
        // called on an empty list.
        if (!guarded || guarded->pane().conversations.isEmpty())
            return;
        message_centre::AiStartOptions options;
        options.conversationId = guarded->pane().conversations.first().id;
        open(options);
    });
    m_create = new QPushButton(QStringLiteral("新建会话"), m_welcome);
    m_create->setObjectName(QStringLiteral("ai-new-conversation"));
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; border: 1px solid rgba(255,255,255,0.7); "
                                           "border-radius: 10px; padding: 8px; font-weight: 600; }"));
    connect(m_create, &QPushButton::clicked, this, [open] {
        message_centre::AiStartOptions options;
        options.newConversation = true;
        open(options);
    });
    // Equal stretch gives both buttons the same width, whatever their texts.
    buttons->addWidget(m_continue, 1);
    buttons->addWidget(m_create, 1);
    welcome->addLayout(buttons);
    m_entryColumn->addWidget(m_welcome);

    QFrame *recent = whiteCard(QStringLiteral("ai-recent-card"), entry);
    auto *recentColumn = new QVBoxLayout(recent);
    recentColumn->setContentsMargins(14, 12, 14, 12);
    auto *recentHeader = new QHBoxLayout;
    recentHeader->setSpacing(8);
    recentHeader->addWidget(iconBadge(QStringLiteral("chat_bubble_outline"), recent));
    recentHeader->addWidget(cardTitle(QStringLiteral("最近会话"), recent), 1);
    m_history = new QPushButton(ui::materialIcon(QStringLiteral("history"), ui::IconStyle::outlined, QColor(0x2E, 0x5A, 0xAC), 16),
                                QStringLiteral("历史"), recent);
    m_history->setObjectName(QStringLiteral("ai-panel-history"));
    m_history->setFlat(true);
    m_history->setStyleSheet(QStringLiteral("QPushButton { color: #2E5AAC; border: none; } QPushButton:disabled { color: #98A2B3; }"));
    connect(m_history, &QPushButton::clicked, this, [guarded] {
        if (guarded)
            showAiHistory(*guarded);
    });
    recentHeader->addWidget(m_history);
    recentColumn->addLayout(recentHeader);
    m_recentRows = new QWidget(recent);
    m_recentRows->setObjectName(QStringLiteral("ai-recent-rows"));
    auto *rows = new QVBoxLayout(m_recentRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    recentColumn->addWidget(m_recentRows);
    recentColumn->addStretch(1);
    // The recent card alone has a stretch factor, so it absorbs the height left by the welcome
    // card, which is fixed, and the quick card below.
    m_entryColumn->addWidget(recent, 1);

    QFrame *quick = whiteCard(QStringLiteral("ai-quick-card"), entry);
    auto *quickColumn = new QVBoxLayout(quick);
    quickColumn->setContentsMargins(14, 12, 14, 12);
    auto *quickHeader = new QHBoxLayout;
    quickHeader->setSpacing(8);
    quickHeader->addWidget(iconBadge(QStringLiteral("auto_awesome"), quick));
    quickHeader->addWidget(cardTitle(QStringLiteral("快捷提问"), quick), 1);
    quickColumn->addLayout(quickHeader);
    auto *chips = new QWidget(quick);
    chips->setObjectName(QStringLiteral("ai-quick-chips"));
    auto *wrap = new ui::WrappingRowLayout(8, chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const message_centre::AiQuickPrompt &prompt : message_centre::aiQuickPrompts()) {
        // The chip shows the short label but passes on the full prompt. The prompt is copied into
        // the closure because the loop variable ends long before a click.
        auto *chip = new messaging::PromptChip(prompt.label, false, [open, text = prompt.prompt] {
            message_centre::AiStartOptions options;
            // Together these options ask for a new conversation with the prompt as its start text
            // and for that prompt to be sent, so a quick question does not land in an older
            // conversation.
            options.newConversation = true;
            options.startPrompt = text;
            options.sendPrompt = true;
            open(options);
        }, chips);
        sizeChipToLabel(chip);
        wrap->addWidget(chip);
    }
    quickColumn->addWidget(chips);
    m_entryColumn->addWidget(quick);
    // Heights, title font and spacings are set there and not above, so the first layout and a
    // later switch go through the same code. It has to come last, when the title, the column and
    // the chips exist.
    applyLayout();
    return entry;
}

// Applies the sizes that depend on m_compact: for example, the welcome card is 144 px high in the
// compact layout and 164 px otherwise. It can run repeatedly, since it sets absolute values.
void AiEntryPanel::applyLayout()
{
    m_welcome->setFixedHeight(m_compact ? 144 : 164);
    m_welcomeTitle->setFont(messaging::style::messageViewFont(m_compact ? 22 : 26, QFont::Bold));
    m_entryColumn->setSpacing(m_compact ? 10 : 12);
    // The chips are found by object name below this panel, and the result is used without a null
    // test. Renaming "ai-quick-chips" or building the chips outside the panel's widget tree would
    // break this line.
    if (auto *wrap = dynamic_cast<ui::WrappingRowLayout *>(findChild<QWidget *>(QStringLiteral("ai-quick-chips"))->layout()))
        wrap->setSpacing(m_compact ? 6 : 8);
}

void AiEntryPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limit itself still counts as normal: a height of 719 is compact, 720 is not.
    const bool compact = event->size().height() < kCompactBelowHeight;
    // The sizes are applied again only when the limit is crossed, not for every step while a
    // window is being dragged.
    if (compact != m_compact) {
        m_compact = compact;
        applyLayout();
    }
}

// Brings the recent card in line with the pane. It first condenses the rows to be shown into one
// string and compares that with the string stored at the last rebuild, since changed may be
// emitted for reasons that do not concern these rows.
void AiEntryPanel::syncRecent()
{
    const QList<AiConversation> &conversations = m_controller.pane().conversations;
    auto *rows = static_cast<QVBoxLayout *>(m_recentRows->layout());
    // Rebuilt only when what the rows show changed.
    QString signature;
    // The two control characters mark the end of a title and of a row. Without them title "ab"
    // with subtitle "c" would give the same string as "a" with "bc", and a change could be missed.
    for (const AiConversation &conversation : conversations.mid(0, kRecentRows))
        signature += aiConversationTitle(conversation) + u'\x1f' + aiConversationSubtitle(conversation) + u'\x1e';
    // The flag is needed for the first run: with no conversations the signature is empty, and so
    // is the property not yet set. Comparing the strings alone would return here and leave the
    // card without its empty text.
    if (m_recentBuilt && m_recentRows->property("signature").toString() == signature)
        return;
    m_recentBuilt = true;
    m_recentRows->setProperty("signature", signature);
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted here. The loop ends when the layout is empty and takeAt returns
    // null.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    message_centre::MessageCentreState &centre = m_controller.centre();
    const QPointer<message_centre::MessageCentreState> state(&centre);
    int index = 0;
    for (const AiConversation &conversation : conversations.mid(0, kRecentRows)) {
        // Dividers stand between rows: three conversations give two, a single one gives none.
        if (index++ > 0) {
            auto *divider = new QFrame(m_recentRows);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: #EEF0F4;"));
            rows->addWidget(divider);
        }
        // The handler needs just the id, so it is copied out and the closure does not hold on to
        // the list entry, which the controller may replace.
        const qint64 id = conversation.id;
        auto *tile = new messaging::SuggestionTile(aiConversationTitle(conversation), aiConversationSubtitle(conversation), m_compact,
                                                   [state, id] {
                                                       if (!state)
                                                           return;
                                                       message_centre::AiStartOptions options;
                                                       options.conversationId = id;
                                                       state->openMessagesPage(options);
                                                   }, m_recentRows);
        tile->setObjectName(QStringLiteral("ai-recent-row"));
        rows->addWidget(tile);
    }
    if (conversations.isEmpty()) {
        QLabel *none = ui::plainTextLabel(QStringLiteral("还没有历史会话"), m_recentRows);
        none->setObjectName(QStringLiteral("ai-recent-empty"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #98A2B3; background: #F8FAFC; border-radius: 10px; padding: 18px;"));
        rows->addWidget(none);
    }
}

// Takes over the controller's state in full on each call, so no record of what changed is needed.
// The parts of the entry page are updated even while another page is on top, and are therefore
// current when it comes back.
void AiEntryPanel::sync()
{
    const AiPaneState &pane = m_controller.pane();
    // Loading hides the entry only while there is nothing to show. With two conversations present
    // and a reload running, the first test fails and, without an error text, the entry stays
    // visible.
    if (pane.loadingConversations && pane.conversations.isEmpty())
        m_view = AiPanelView::preparing;
    else if (pane.errorText && !pane.errorText->isEmpty())
        m_view = AiPanelView::unavailable;
    else
        m_view = AiPanelView::entry;
    // The enum value is the page index, in the order in which the constructor added the pages.
    m_stack->setCurrentIndex(int(m_view));
    ui::setPlainText(m_unavailableText, pane.errorText.value_or(QString()));
    static_cast<ui::ElidedLabel *>(m_space)->setFullText(m_controller.spaceName());
    const bool any = !pane.conversations.isEmpty();
    // The button keeps its place when there is nothing to continue: it says so in its text and is
    // disabled, as is the history button.
    m_continue->setText(any ? QStringLiteral("继续上次会话") : QStringLiteral("暂无会话"));
    m_continue->setEnabled(any);
    m_history->setEnabled(any);
    syncRecent();
}

}  // namespace kestrin::assistant
