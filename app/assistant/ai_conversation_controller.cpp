// The AI pane's conversations and their message pages; the send flow is in ai_conversation_sending.cpp.
#include "app/assistant/ai_conversation_controller.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/message_centre/message_centre_state.h"
#include "app/ui/controls/snack_bar.h"

#include <QSet>

namespace kestrin::assistant {

AiConversationController::AiConversationController(message_centre::MessageCentreState &centre)
    : QObject(&centre), m_centre(centre), m_clock([] { return std::chrono::system_clock::now(); })
{
    setObjectName(QStringLiteral("ai-conversation-controller"));
    followChanges();
}

AiConversationController::~AiConversationController()
{
    if (m_opening)
        m_opening->abort();
    if (m_runningReply)
        m_runningReply->cancel();
}

AiConversationController *AiConversationController::of(const message_centre::MessageCentreState &centre)
{
    return centre.findChild<AiConversationController *>(QString(), Qt::FindDirectChildrenOnly);
}

bool AiConversationController::isMounted() const { return m_centre.hostPage() != nullptr; }

std::optional<AiRepository> AiConversationController::repository() const
{
    if (auto im = m_centre.repository())
        return AiRepository(std::move(im));
    return std::nullopt;
}

std::optional<AiConversation> AiConversationController::currentAiConversation() const
{
    if (!m_pane.currentConversationId)
        return std::nullopt;
    for (const AiConversation &conversation : m_pane.conversations)
        if (conversation.id == *m_pane.currentConversationId)
            return conversation;
    return std::nullopt;
}

void AiConversationController::apply(AiChanges changes, const std::function<void(AiPaneState &)> &mutation)
{
    if (!isMounted())
        return;
    mutation(m_pane);
    if (changes.testFlag(AiChange::messages))
        reindexMessages();
    Q_EMIT changed(changes);
}

void AiConversationController::setInputText(const QString &text)
{
    if (text == m_inputText)
        return;
    m_inputText = text;
    Q_EMIT inputTextChanged(text);
}

void AiConversationController::showAiSnack(const QString &text) const
{
    if (isMounted())
        ui::showSnackText(m_centre.hostPage(), text, ui::kSnackBarDefaultMs);
}

void AiConversationController::showAiFailure(const QString &text) const
{
    if (isMounted())
        ui::showSnackFailure(m_centre.hostPage(), text);
}

void AiConversationController::reindexMessages()
{
    m_indexById.clear();
    m_replyIndexByExchange.clear();
    for (int i = 0; i < m_pane.messages.size(); ++i) {
        const AiMessage &message = m_pane.messages.at(i);
        m_indexById.insert(message.id, std::min(i, m_indexById.value(message.id, i)));
        const QString exchange = aiExchangeOf(message);
        if (!exchange.isEmpty() && !isUserAiMessage(message) && !m_replyIndexByExchange.contains(exchange))
            m_replyIndexByExchange.insert(exchange, i);
    }
}

void AiConversationController::resetAiState()
{
    if (m_opening)
        m_opening->abort();
    m_opening.reset();
    if (m_runningReply)
        m_runningReply->cancel();
    m_runningReply.reset();
    ++m_stateGeneration;
    m_messageLoadCounter = 0;
    m_nextLocalMessageId = -1;
    m_sendInFlight = false;
    m_asked.reset();
    m_creation.reset();
    m_replyConversation.reset();
    m_pane.conversationsLoaded = false;
    m_pane.loadingConversations = false;
    m_pane.loadingMessages = false;
    m_pane.sending = false;
    m_pane.noticeText.reset();
    m_pane.errorText.reset();
    m_pane.currentConversationId.reset();
    m_pane.conversations.clear();
    m_pane.messages.clear();
    reindexMessages();
    setInputText(QString());
    Q_EMIT changed(AiChange::conversations | AiChange::messages | AiChange::status);
}

QCoro::Task<> AiConversationController::refreshAiAssistant(bool force)
{
    const auto repo = repository();
    if (!repo) {
        apply(AiChange::status, [](AiPaneState &p) { p.errorText = kAiUnavailableText; });
        co_return;
    }
    followChanges();
    if (m_centre.isPersonalSpace())
        co_return;
    if (m_pane.loadingConversations || (m_pane.conversationsLoaded && !force))
        co_return;
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    co_await loadAiConversations(true, true, force ? m_pane.currentConversationId : std::nullopt);
    if (self && generation == m_stateGeneration)
        apply(AiChange::status, [](AiPaneState &p) { p.conversationsLoaded = true; });
}

std::optional<qint64> AiConversationController::pickAiConversation(const QList<AiConversation> &list,
                                                                   std::optional<qint64> preferred,
                                                                   std::optional<qint64> current)
{
    if (list.isEmpty())
        return std::nullopt;
    for (const auto &candidate : {preferred, current}) {
        if (!candidate)
            continue;
        for (const AiConversation &conversation : list)
            if (conversation.id == *candidate)
                return conversation.id;
    }
    return list.first().id;
}

QCoro::Task<> AiConversationController::loadAiConversations(bool showLoading, bool loadMessages,
                                                            std::optional<qint64> preferred)
{
    const auto repo = repository();
    if (!repo)
        co_return;
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    const qint64 number = ++m_conversationLoadCounter;
    const auto latest = [&] {
        return self && self->isMounted() && generation == m_stateGeneration && number == m_conversationLoadCounter;
    };
    apply(AiChange::status, [&](AiPaneState &p) {
        p.errorText.reset();
        p.noticeText.reset();
        if (showLoading)
            p.loadingConversations = true;
    });
    const std::shared_ptr<backend::ChangeLedger> ledger = repo->apiClient().changes();
    const quint64 readBegunAt = ledger->readBegins();
    const qint64 createsBefore = m_createCount;
    try {
        QList<AiConversation> list = co_await repo->fetchAiConversations();
        // The list shows whether a create or a delete whose answer was lost happened.
        for (const backend::ChangeEntry &entry : ledger->entriesWithPrefix(kAiConversationKeyPrefix))
            if (entry.status == backend::ChangeStatus::outcomeUnknown)
                for (const QString &key : entry.keys)
                    ledger->settle(key, readBegunAt);
        if (!latest())
            co_return;  // a newer list load (or another state) answers instead
        // A conversation a create made after this load began is not in its answer; it stays.
        for (const auto &[serial, created] : std::as_const(m_created))
            if (serial > createsBefore)
                list = withAiConversationFirst(created, list);
        m_created.removeIf([createsBefore](const QPair<qint64, AiConversation> &made) { return made.first <= createsBefore; });
        const auto pick = pickAiConversation(list, preferred, m_pane.currentConversationId);
        apply(AiChange::conversations | AiChange::status, [&](AiPaneState &p) {
            p.conversations = std::move(list);
            p.currentConversationId = pick;
        });
        // The question being answered shows its own messages; the reload after its reply reads them.
        if (loadMessages && m_sendInFlight && pick && pick == m_replyConversation)
            loadMessages = false;
        if (loadMessages) {
            if (pick) {
                co_await loadAiMessages(*pick, true);
            } else {
                apply(AiChange::messages | AiChange::status, [](AiPaneState &p) {
                    p.messages.clear();
                    p.hasOlderMessages = false;
                    p.loadedMessagePage = 1;
                });
            }
        }
    } catch (...) {
        if (latest()) {
            const QString text = backend::apiMessageOr(std::current_exception(), QStringLiteral("加载 AI 会话失败，请稍后重试"));
            apply(AiChange::status, [&](AiPaneState &p) { p.noticeText = text; });
        }
    }
    if (latest())
        apply(AiChange::status, [](AiPaneState &p) { p.loadingConversations = false; });
}

QCoro::Task<> AiConversationController::loadAiMessages(qint64 conversationId, bool showLoading)
{
    const auto repo = repository();
    if (!repo)
        co_return;
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    const qint64 number = ++m_messageLoadCounter;
    const auto latest = [&] {
        return self && self->isMounted() && generation == m_stateGeneration && number == m_messageLoadCounter;
    };
    apply(AiChange::status, [&](AiPaneState &p) {
        p.noticeText.reset();
        if (showLoading)
            p.loadingMessages = true;
    });
    std::optional<QString> failure;
    try {
        AiMessagePage page = co_await repo->fetchAiMessages(conversationId, 1);
        if (!latest())
            co_return;
        apply(AiChange::messages | AiChange::status, [&](AiPaneState &p) {
            p.currentConversationId = conversationId;
            p.loadedMessagePage = page.page;
            p.hasOlderMessages = page.page * kAiMessagePageSize < page.total;
            p.messages = std::move(page.messages);  // the page comes sorted by id
            p.loadingMessages = false;
        });
        Q_EMIT scrollToEndRequested(false);
        co_return;
    } catch (...) {
        failure = backend::apiMessageOr(std::current_exception(), QStringLiteral("加载会话消息失败，请稍后重试"));
    }
    if (latest())
        apply(AiChange::status, [&](AiPaneState &p) {
            p.noticeText = failure;
            p.loadingMessages = false;
        });
}

QCoro::Task<> AiConversationController::loadOlderAiMessages()
{
    const auto repo = repository();
    if (!repo || !m_pane.currentConversationId || !m_pane.hasOlderMessages || m_pane.loadingOlderMessages)
        co_return;
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    const qint64 conversationId = *m_pane.currentConversationId;
    const int nextPage = m_pane.loadedMessagePage + 1;
    const auto alive = [&] { return self && self->isMounted() && generation == m_stateGeneration; };
    apply(AiChange::status, [](AiPaneState &p) {
        p.loadingOlderMessages = true;
        p.noticeText.reset();
    });
    try {
        const AiMessagePage page = co_await repo->fetchAiMessages(conversationId, nextPage);
        // An older page of a conversation no longer shown is not put in front of another one.
        if (alive() && m_pane.currentConversationId == conversationId) {
            QSet<qint64> shown;
            for (const AiMessage &message : std::as_const(m_pane.messages))
                shown.insert(message.id);
            QList<AiMessage> older;
            for (const AiMessage &message : page.messages)
                if (!shown.contains(message.id))
                    older.append(message);
            m_pane.messages = older + m_pane.messages;
            m_pane.loadedMessagePage = page.page;
            m_pane.hasOlderMessages = page.page * kAiMessagePageSize < page.total;
            m_pane.loadingOlderMessages = false;
            reindexMessages();
            Q_EMIT olderMessagesPrepended(int(older.size()));
            Q_EMIT changed(AiChange::status);
            co_return;
        }
    } catch (...) {
        if (alive()) {
            const QString text = backend::apiMessageOr(std::current_exception(), QStringLiteral("加载更早消息失败，请稍后重试"));
            apply(AiChange::status, [&](AiPaneState &p) { p.noticeText = text; });
        }
    }
    if (alive())
        apply(AiChange::status, [](AiPaneState &p) { p.loadingOlderMessages = false; });
}

QCoro::Task<> AiConversationController::reloadCurrentAiConversation()
{
    const QPointer<AiConversationController> self(this);
    const auto current = m_pane.currentConversationId;
    if (!current || *current < 1) {
        co_await loadAiConversations(false, true);
        co_return;
    }
    const qint64 sendNumber = m_sendNumber;
    co_await loadAiConversations(false, false, current);
    // A question sent meanwhile keeps its own messages and outcome; its reply reloads after it.
    if (!self || !self->isMounted() || self->m_sendNumber != sendNumber)
        co_return;
    if (const auto now = m_pane.currentConversationId; now && *now >= 1)
        co_await loadAiMessages(*now, false);
}

QCoro::Task<> AiConversationController::createAiConversation()
{
    const auto repo = repository();
    if (!repo || m_pane.sending || m_sendInFlight || m_creatingConversation)
        co_return;
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    m_creatingConversation = true;
    const auto answered = [&] {
        if (self)
            self->m_creatingConversation = false;
    };
    try {
        const AiConversation created = co_await repo->postAiConversation(this);
        answered();
        // A conversation of the space left (or of a page closed meanwhile) is not shown here.
        if (!self || !self->isMounted() || generation != m_stateGeneration)
            co_return;
        ++m_messageLoadCounter;  // a message load still running belongs to the conversation left
        rememberCreated(created);
        apply(AiChange::conversations | AiChange::messages | AiChange::status, [&](AiPaneState &p) {
            p.conversations = withAiConversationFirst(created, p.conversations);
            p.currentConversationId = created.id;
            p.loadedMessagePage = 1;
            p.hasOlderMessages = false;
            p.messages.clear();
            p.noticeText.reset();
            p.loadingMessages = false;
        });
    } catch (...) {
        answered();
        if (self && generation == m_stateGeneration) {
            if (backend::isAnswerLost(std::current_exception()))
                tellLostChange();
            else
                showAiFailure(backend::apiMessageOr(std::current_exception(), QStringLiteral("新建 AI 会话失败")));
        }
    }
}

void AiConversationController::rememberCreated(const AiConversation &conversation)
{
    m_created.append({++m_createCount, conversation});
}

void AiConversationController::tellLostChange()
{
    showAiFailure(backend::kAnswerLostNotice);
    loadAiConversations(false, !m_sendInFlight);
}

QCoro::Task<> AiConversationController::openAiConversation(qint64 conversationId)
{
    if (m_pane.currentConversationId != conversationId || m_pane.messages.isEmpty())
        co_await loadAiMessages(conversationId, true);
}

QCoro::Task<bool> AiConversationController::renameAiConversation(AiConversation conversation, QString answer)
{
    const QString title = answer.trimmed();
    const auto repo = repository();
    if (!repo || !isMounted() || title.isEmpty() || title == conversation.title)
        co_return true;
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    try {
        co_await repo->renameAiConversation(conversation.id, title, this);
        if (!self || generation != m_stateGeneration)
            co_return true;
        apply(AiChange::conversations, [&](AiPaneState &p) {
            for (AiConversation &entry : p.conversations)
                if (entry.id == conversation.id)
                    entry = entry.withTitle(title);
        });
        co_return true;
    } catch (...) {
        if (!self || generation != m_stateGeneration)
            co_return true;
        // A lost answer may hide a rename made: said so, and the list read again settles it.
        if (backend::isAnswerLost(std::current_exception()))
            tellLostChange();
        else
            showAiFailure(backend::apiMessageOr(std::current_exception(), QStringLiteral("重命名失败，请稍后重试")));
    }
    co_return false;
}

QCoro::Task<> AiConversationController::deleteAiConversation(AiConversation conversation)
{
    const auto repo = repository();
    if (!repo || !isMounted())
        co_return;
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    std::optional<qint64> pick;
    try {
        co_await repo->deleteAiConversation(conversation.id, this);
        if (!self || !self->isMounted() || generation != m_stateGeneration)
            co_return;
        QList<AiConversation> remaining;
        for (const AiConversation &entry : std::as_const(m_pane.conversations))
            if (entry.id != conversation.id)
                remaining.append(entry);
        pick = pickAiConversation(remaining, std::nullopt, m_pane.currentConversationId);
        const bool wasCurrent = m_pane.currentConversationId == conversation.id;
        apply(AiChange::conversations | AiChange::messages | AiChange::status, [&](AiPaneState &p) {
            p.conversations = remaining;
            p.currentConversationId = pick;
            if (wasCurrent || !pick) {
                p.messages.clear();
                p.hasOlderMessages = false;
                p.loadedMessagePage = 1;
            }
        });
    } catch (...) {
        if (self && generation == m_stateGeneration) {
            if (backend::isAnswerLost(std::current_exception()))
                tellLostChange();
            else
                showAiFailure(backend::apiMessageOr(std::current_exception(), QStringLiteral("删除失败，请稍后重试")));
        }
        co_return;
    }
    if (pick)
        co_await loadAiMessages(*pick, false);
}

}  // namespace kestrin::assistant
