/*
 * Builds the settings page of a direct chat from the shared page frame, an identity card and a
 * card of entry rows, and leaves requests and data to its state object. Taps go either to the
 * state (create a group, pin) or to coroutines here that push another page onto the enclosing page
 * stack. The state reports back through changed, and refresh then redraws the card and the switch
 * from it. The profile is requested on the first show rather than at construction, so the page
 * first draws with what the conversation already tells.
 */
#include "app/messaging/chat_settings/chat_settings_page.h"

#include "app/messaging/chat_settings/chat_settings_rows.h"
#include "app/messaging/chat_files/chat_files_page.h"
#include "app/messaging/chat_settings/contact_profile_page.h"
#include "app/messaging/history_search/chat_history_search_page.h"
#include "app/messaging/views/surface_card.h"
#include "app/ui/controls/page_stack.h"

#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

QFrame *settingsDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #EEF1F5; margin-left: 64px;"));
    return divider;
}

}  // namespace

// The object name has to be set before settingsPageFrame, which builds its style selector and the
// names of its button and content from it. The host goes to the state early because its snack
// texts and the create-group dialog are shown over that widget.
ChatSettingsPage::ChatSettingsPage(ChatSettingsInputs inputs, SettingsPageLeading leading, QWidget *parent)
    : QWidget(parent), m_state(new ChatSettingsPageState(std::move(inputs), this))
{
    setObjectName(QStringLiteral("chat-settings-page"));
    m_state->setHost(this);
    // The leading button ends the page with an invalid QVariant, which is how a listener tells a
    // plain close from a message picked in the history search.
    QVBoxLayout *column = settingsPageFrame(this, QStringLiteral("聊天信息"), leading, [this] { Q_EMIT finished({}); });

    m_profileCard = new SettingsIdentityCard(QStringLiteral("chat-settings-profile"), true, this);
    connect(m_profileCard, &QAbstractButton::clicked, this, [this] { openContactProfilePage(); });
    column->addWidget(m_profileCard);

    auto *entries = new QWidget(this);
    auto *rows = new QVBoxLayout(entries);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    auto *group = new ChatSettingsEntry(QStringLiteral("group_add"), QStringLiteral("发起群聊"),
                                        QStringLiteral("默认带上当前聊天对象创建新群聊"), entries);
    group->setObjectName(QStringLiteral("chat-settings-create-group"));
    connect(group, &QAbstractButton::clicked, m_state, [this] { m_state->createGroupFromSettings(); });
    rows->addWidget(group);
    rows->addWidget(settingsDivider(entries));
    m_pin = new ChatSettingsSwitchEntry(entries);
    m_pin->setObjectName(QStringLiteral("chat-settings-pin"));
    m_pin->toggle()->setObjectName(QStringLiteral("chat-settings-pin-switch"));
    // The switch has already flipped when this runs. The state takes over the value, and its
    // changed signal brings it back through refresh, so the switch ends up showing the state's
    // value even after a failed request.
    connect(m_pin, &ChatSettingsSwitchEntry::toggled, m_state, [this](bool value) { m_state->toggleChatPinned(value); });
    rows->addWidget(m_pin);
    rows->addWidget(settingsDivider(entries));
    auto *history = new ChatSettingsEntry(QStringLiteral("search"), QStringLiteral("查找聊天记录"),
                                          QStringLiteral("搜索并定位当前单聊消息"), entries);
    history->setObjectName(QStringLiteral("chat-settings-history"));
    connect(history, &QAbstractButton::clicked, this, [this] { pickMessageFromHistory(); });
    rows->addWidget(history);
    rows->addWidget(settingsDivider(entries));
    auto *files = new ChatSettingsEntry(QStringLiteral("folder"), QStringLiteral("聊天文件"),
                                        QStringLiteral("查看当前单聊中的文件消息"), entries);
    files->setObjectName(QStringLiteral("chat-settings-files"));
    connect(files, &QAbstractButton::clicked, this, [this] { openChatFilesPage(); });
    rows->addWidget(files);
    auto *card = new SurfaceCard(entries, QMargins(0, 0, 0, 0), this);
    card->setObjectName(QStringLiteral("chat-settings-entries"));
    column->addWidget(card);
    column->addStretch(1);

    connect(m_state, &ChatSettingsPageState::changed, this, &ChatSettingsPage::refresh);
    // Fills the card and the switch once by hand, as changed is not emitted until the state has
    // something new.
    refresh();
}

// Runs again when the page is shown after being hidden, for example beneath a pushed page; start
// ignores every call after the first, so the profile is not fetched again.
void ChatSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_state->start();
}

// Profile values win over the conversation's, but only when something is left after trimming: a
// profile name of two spaces shows the conversation title, and a blank avatar address falls back
// to the conversation's avatar. Before the profile arrives both come from the conversation, so the
// card is not empty while loading.
void ChatSettingsPage::refresh()
{
    const ChatSettingsInputs &inputs = m_state->inputs();
    const std::optional<ImUserProfile> &profile = m_state->profile();
    const QString profileAvatar = profile ? profile->avatarUrl.value_or(QString()).trimmed() : QString();
    const QString profileName = profile ? profile->name.trimmed() : QString();
    m_profileCard->setLook({inputs.avatarInitial, inputs.conversation.avatarColor,
                            profileAvatar.isEmpty() ? inputs.conversation.avatarUrl.value_or(QString()) : profileAvatar,
                            profileName.isEmpty() ? inputs.conversation.title : profileName, chatSettingsSubtitle(*m_state),
                            m_state->profileLoading()});
    // The switch is disabled while a pin request runs, matching toggleChatPinned, which drops
    // calls made in that time.
    m_pin->setValue(m_state->pinned(), !m_state->pinBusy());
}

// The new page gets the profile, loading flag and error as they stand at the push; this method
// passes on nothing that arrives later. Without an enclosing page stack it does nothing.
QCoro::Task<> ChatSettingsPage::openContactProfilePage()
{
    ui::PageStack *stack = ui::PageStack::of(this);
    if (!stack)
        co_return;
    const ChatSettingsInputs &inputs = m_state->inputs();
    auto *page = new ContactProfilePage({inputs.conversation, inputs.avatarInitial, m_state->profile(),
                                         m_state->profileLoading(), m_state->profileError()});
    const QPointer<ui::PageStack> guard(stack);
    // The stack is the connection's context, so the handler goes away with it. Popping by page
    // names the page that asked to go back instead of relying on what is on top.
    connect(page, &ContactProfilePage::backRequested, stack, [guard, page] {
        if (guard)
            guard->pop(page);
    });
    co_await stack->push(page);
}

// The inputs reference is used only to build the search page, before the coroutine suspends.
// Afterwards this page may be gone, so self is checked before the signal is emitted.
QCoro::Task<> ChatSettingsPage::pickMessageFromHistory()
{
    ui::PageStack *stack = ui::PageStack::of(this);
    if (!stack)
        co_return;
    const QPointer<ChatSettingsPage> self(this);
    const ChatSettingsInputs &inputs = m_state->inputs();
    const QVariant picked = co_await stack->push(new ChatHistorySearchPage(inputs.repository, inputs.conversation));
    // Only a result that holds a ChatMessage ends this page. Leaving the search without a pick
    // gives another type, and the settings stay open.
    if (self && picked.metaType() == QMetaType::fromType<ChatMessage>())
        Q_EMIT finished(picked);
}

// Nothing of this page is touched after the wait, so unlike pickMessageFromHistory it needs no
// guard on itself.
QCoro::Task<> ChatSettingsPage::openChatFilesPage()
{
    ui::PageStack *stack = ui::PageStack::of(this);
    if (!stack)
        co_return;
    const ChatSettingsInputs &inputs = m_state->inputs();
    co_await stack->push(new ChatFilesPage({inputs.repository, inputs.conversation, inputs.loadedMessages, inputs.hasOlderHistory,
                                            inputs.oldestLoadedSeq, inputs.locallyDeletedKeys}));
}

}  // namespace kestrin::messaging
