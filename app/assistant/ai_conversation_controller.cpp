#include "app/assistant/ai_conversation_controller.h"

#include "app/message_centre/message_centre_state.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/format/clock.h"

#include <QSet>

namespace kestrin::assistant {

namespace {

// The message of an ApiException, else the flow's own text.
QString errorTextOf(std::exception_ptr error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &apiError) {
        return apiError.message();
    } catch (...) {
    }
    return fallback;
}

QString trimmedExchange(const AiMessage &message) { return message.clientMsgNo.value_or(QString()).trimmed(); }

}  // namespace

AiConversationController::AiConversationController(message_centre::MessageCentreState &centre)
    : QObject(&centre), m_centre(centre), m_clock([] { return std::chrono::system_clock::now(); })
{
    setObjectName(QStringLiteral("ai-conversation-controller"));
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

QString AiConversationController::newExchangeNumber() const
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(m_clock().time_since_epoch()).count();
    return QStringLiteral("app-ai-") + QString::number(micros);
}

void AiConversationController::reindexMessages()
{
    m_indexById.clear();
    m_replyIndexByExchange.clear();
    for (int i = 0; i < m_pane.messages.size(); ++i) {
        const AiMessage &message = m_pane.messages.at(i);
        m_indexById.insert(message.id, std::min(i, m_indexById.value(message.id, i)));
        const QString exchange = trimmedExchange(message);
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
    try {
        QList<AiConversation> list = co_await repo->fetchAiConversations();
        if (!latest())
            co_return;  // a newer list load (or another state) answers instead
        const auto pick = pickAiConversation(list, preferred, m_pane.currentConversationId);
        apply(AiChange::conversations | AiChange::status, [&](AiPaneState &p) {
            p.conversations = std::move(list);
            p.currentConversationId = pick;
        });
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
            const QString text = errorTextOf(std::current_exception(), QStringLiteral("加载 AI 会话失败，请稍后重试"));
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
        failure = errorTextOf(std::current_exception(), QStringLiteral("加载会话消息失败，请稍后重试"));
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
            const QString text = errorTextOf(std::current_exception(), QStringLiteral("加载更早消息失败，请稍后重试"));
            apply(AiChange::status, [&](AiPaneState &p) { p.noticeText = text; });
        }
    }
    if (alive())
        apply(AiChange::status, [](AiPaneState &p) { p.loadingOlderMessages = false; });
}

QCoro::Task<> AiConversationController::sendAiChatText()
{
    const QString typed = m_inputText;
    const QString text = typed.trimmed();
    if (text.isEmpty() || m_pane.sending || m_sendInFlight)
        co_return;
    const QPointer<AiConversationController> self(this);
    setInputText(QString());
    m_unaskedText = typed;
    AiSendRequest request;
    request.inputType = QStringLiteral("CHAT_TEXT");
    request.message = text;
    const bool sent = co_await sendAiMessage(text, std::move(request));
    // A question that could not go anywhere goes back into the composer.
    if (!sent && self && self->m_inputText.isEmpty())
        self->setInputText(typed);
}

QCoro::Task<> AiConversationController::sendAiQuickPrompt(QString prompt)
{
    setInputText(prompt);
    co_await sendAiChatText();
}

QCoro::Task<std::optional<qint64>> AiConversationController::ensureAiConversation()
{
    if (m_pane.currentConversationId)
        co_return m_pane.currentConversationId;
    const auto repo = repository();
    if (!repo)
        co_return std::nullopt;
    const QPointer<AiConversationController> self(this);
    try {
        const AiConversation created = co_await repo->postAiConversation();
        if (!self || !self->isMounted())
            co_return std::nullopt;
        apply(AiChange::conversations | AiChange::status, [&](AiPaneState &p) {
            QList<AiConversation> list{created};
            for (const AiConversation &conversation : std::as_const(p.conversations))
                if (conversation.id != created.id)
                    list.append(conversation);
            p.conversations = std::move(list);
            p.currentConversationId = created.id;
        });
        co_return created.id;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<bool> AiConversationController::sendAiMessage(QString displayText, AiSendRequest request)
{
    const auto repo = repository();
    if (!repo || m_pane.sending || m_sendInFlight)
        co_return true;
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    const auto alive = [&] { return self && self->isMounted() && generation == self->m_stateGeneration; };
    // Until a stop raises it again, this send is the current one.
    const qint64 sendNumber = ++m_sendNumber;
    // From here on a second send does nothing, also while the conversation is being created.
    m_sendInFlight = true;
    apply(AiChange::status, [](AiPaneState &p) { p.sending = true; });

    std::optional<qint64> conversation = request.conversationId;
    if (!conversation || *conversation < 1)
        conversation = co_await ensureAiConversation();
    if (!alive())
        co_return true;
    if (sendNumber != m_sendNumber)
        co_return false;  // stopped while the conversation was made: nothing was asked
    if (!conversation) {
        m_unaskedText.clear();
        m_sendInFlight = false;
        apply(AiChange::status, [](AiPaneState &p) { p.sending = false; });
        showAiSnack(QStringLiteral("暂时无法创建 AI 会话"));
        co_return false;
    }
    const QString given = request.clientMsgNo.value_or(QString()).trimmed();
    const QString exchange = given.isEmpty() ? newExchangeNumber() : given;
    request.conversationId = conversation;
    request.clientMsgNo = exchange;
    const QString createTime = ui::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));

    QList<AiMessage> added;
    const QString display = displayText.trimmed();
    if (!display.isEmpty()) {
        AiMessage question;
        question.id = takeLocalMessageId();
        question.conversationId = *conversation;
        question.role = QStringLiteral("USER");
        question.content = display;
        question.clientMsgNo = exchange;
        question.createTime = createTime;
        added.append(question);
    }
    AiMessage placeholder;
    placeholder.id = takeLocalMessageId();
    placeholder.conversationId = *conversation;
    placeholder.role = QStringLiteral("ASSISTANT");
    placeholder.contentJson = QStringLiteral(R"({"role":"ASSISTANT","status":"STREAMING","summaryText":"AI 正在处理中..."})");
    placeholder.clientMsgNo = exchange;
    placeholder.createTime = createTime;
    added.append(placeholder);

    const int from = int(m_pane.messages.size());
    // A message load still running (the reload after the last reply) would take these messages away.
    ++m_messageLoadCounter;
    m_unaskedText.clear();
    m_pane.loadingMessages = false;
    m_pane.currentConversationId = conversation;
    m_pane.sending = true;
    m_pane.noticeText.reset();
    m_pane.messages.append(added);
    reindexMessages();
    Q_EMIT messagesAppended(from);
    Q_EMIT changed(AiChange::status);
    Q_EMIT scrollToEndRequested(true);

    const qint64 conversationId = *conversation;
    AiStreamCallback callback = [self, generation, exchange, conversationId](const AiStreamEvent &event) {
        if (self && generation == self->m_stateGeneration)
            self->onAiStreamEvent(event, exchange, conversationId);
    };
    const auto opening = std::make_shared<AiStreamOpening>();
    m_opening = opening;
    const auto opened = [&] {
        if (self && self->m_opening == opening)
            self->m_opening.reset();
    };
    try {
        AiReplyStreamPtr handle =
            co_await openAiReplyStream(repo->apiClient(), std::move(callback), request, m_streamLimits, opening);
        opened();
        if (!alive() || sendNumber != m_sendNumber) {
            handle->cancel();
            co_return true;
        }
        m_runningReply = handle;
        watchAiReply(handle, exchange);
    } catch (...) {
        opened();
        if (alive() && sendNumber == m_sendNumber) {
            const QString notice = errorTextOf(std::current_exception(), QStringLiteral("发起 AI 会话失败，请稍后重试"));
            m_sendInFlight = false;
            apply(AiChange::status, [&](AiPaneState &p) {
                p.sending = false;
                p.noticeText = notice;
            });
            replaceAiMessage(exchange, notice);
        }
    }
    co_return true;
}

QCoro::Task<> AiConversationController::watchAiReply(AiReplyStreamPtr handle, QString exchange)
{
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    const auto alive = [&] { return self && self->isMounted() && generation == self->m_stateGeneration; };
    std::optional<QString> failure;
    try {
        co_await handle->done();
    } catch (...) {
        failure = errorTextOf(std::current_exception(), QStringLiteral("AI 响应中断，请稍后重试"));
    }
    if (!self || generation != m_stateGeneration)
        co_return;
    if (failure && alive()) {
        apply(AiChange::status, [&](AiPaneState &p) { p.noticeText = failure; });
        replaceAiMessage(exchange, *failure);
    }
    if (m_runningReply == handle)
        m_runningReply.reset();
    m_sendInFlight = false;
    apply(AiChange::status, [](AiPaneState &p) { p.sending = false; });
    co_await reloadCurrentAiConversation();
    // The reload replaces the failed reply by the service's copies; the banner still says why it
    // stopped (unless the reload failed with a notice of its own).
    if (failure && alive() && !m_pane.noticeText)
        apply(AiChange::status, [&](AiPaneState &p) { p.noticeText = failure; });
}

void AiConversationController::onAiStreamEvent(const AiStreamEvent &event, const QString &exchange, qint64 conversationId)
{
    if (!isMounted())
        return;
    std::optional<qint64> eventConversation;
    for (const auto &candidate : {event.conversationId,
                                  event.message ? std::optional(event.message->conversationId) : std::nullopt,
                                  std::optional(conversationId)}) {
        if (candidate && *candidate > 0) {
            eventConversation = candidate;
            break;
        }
    }
    if (eventConversation && eventConversation != m_pane.currentConversationId)
        apply(AiChange::status, [&](AiPaneState &p) { p.currentConversationId = eventConversation; });
    if (!event.message) {
        if (event.type.trimmed().toLower() == QLatin1String("message_error"))
            replaceAiMessage(exchange, QStringLiteral("AI 处理失败，请稍后重试"));
        return;
    }
    const QString key = event.clientMessageId.value_or(exchange);
    if (event.type == QLatin1String("message_delta") && appendStreamedText(*event.message, key))
        return;
    applyAiStreamMessage(*event.message, key);
}

bool AiConversationController::appendStreamedText(const AiMessage &message, const QString &key)
{
    if (message.id != 0 || !message.content || isUserAiMessage(message))
        return false;
    const auto index = streamTargetIndex(message, key);
    if (!index)
        return false;
    AiMessage &target = m_pane.messages[*index];
    const QString &grown = *message.content;
    const qsizetype from = target.content ? target.content->size() : 0;
    if (target.id != 0 || from == 0 || target.contentJson || target.errorText || isUserAiMessage(target)
        || trimmedExchange(target) != trimmedExchange(message) || grown.size() <= from
        || grown.at(from - 1) != target.content->at(from - 1))
        return false;
    target.content->append(QStringView(grown).mid(from));
    Q_EMIT messageTextAppended(*index, from);
    Q_EMIT scrollToEndRequested(true);
    return true;
}

std::optional<int> AiConversationController::streamTargetIndex(const AiMessage &message, const QString &key) const
{
    if (message.id >= 1) {
        const auto found = m_indexById.constFind(message.id);
        if (found != m_indexById.cend())
            return *found;
    }
    const QString own = trimmedExchange(message);
    const QString exchange = own.isEmpty() ? key.trimmed() : own;
    const auto found = m_replyIndexByExchange.constFind(exchange);
    if (found != m_replyIndexByExchange.cend())
        return *found;
    if (!isUserAiMessage(message)) {
        for (int i = int(m_pane.messages.size()) - 1; i >= 0; --i) {
            const AiMessage &candidate = m_pane.messages.at(i);
            if (!isUserAiMessage(candidate) && candidate.id < 0)
                return i;
        }
    }
    return std::nullopt;
}

void AiConversationController::applyAiStreamMessage(const AiMessage &message, const QString &key)
{
    if (!isMounted())
        return;
    const auto index = streamTargetIndex(message, key);
    if (!index) {
        const int from = int(m_pane.messages.size());
        m_pane.messages.append(message);
        m_indexById.insert(message.id, m_indexById.value(message.id, from));
        const QString exchange = trimmedExchange(message);
        if (!exchange.isEmpty() && !isUserAiMessage(message) && !m_replyIndexByExchange.contains(exchange))
            m_replyIndexByExchange.insert(exchange, from);
        Q_EMIT messagesAppended(from);
    } else {
        AiMessage &target = m_pane.messages[*index];
        const bool sameExchange = trimmedExchange(target) == trimmedExchange(message)
            && isUserAiMessage(target) == isUserAiMessage(message);
        const qint64 oldId = target.id;
        target = message;
        if (!sameExchange) {
            reindexMessages();  // rare: a reply that names another exchange
        } else if (oldId != message.id) {
            // The placeholder taking the stream's id, then the service's: only its own entries move.
            if (const auto old = m_indexById.constFind(oldId); old != m_indexById.cend() && *old == *index)
                m_indexById.remove(oldId);
            if (const auto taken = m_indexById.constFind(message.id); taken == m_indexById.cend() || *taken > *index)
                m_indexById.insert(message.id, *index);
        }
        Q_EMIT messageUpdated(*index);
    }
    Q_EMIT scrollToEndRequested(true);
}

void AiConversationController::replaceAiMessage(const QString &exchange, const QString &text)
{
    if (!isMounted())
        return;
    for (int i = 0; i < m_pane.messages.size(); ++i) {
        const AiMessage &message = m_pane.messages.at(i);
        if (isUserAiMessage(message) || trimmedExchange(message) != exchange)
            continue;
        m_pane.messages[i] = message.withContentAndError(text, text);
        Q_EMIT messageUpdated(i);
    }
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
    m_creatingConversation = true;
    const auto answered = [&] {
        if (self)
            self->m_creatingConversation = false;
    };
    try {
        const AiConversation created = co_await repo->postAiConversation();
        answered();
        if (!self || !self->isMounted())
            co_return;
        ++m_messageLoadCounter;  // a message load still running belongs to the conversation left
        apply(AiChange::conversations | AiChange::messages | AiChange::status, [&](AiPaneState &p) {
            QList<AiConversation> list{created};
            for (const AiConversation &conversation : std::as_const(p.conversations))
                if (conversation.id != created.id)
                    list.append(conversation);
            p.conversations = std::move(list);
            p.currentConversationId = created.id;
            p.loadedMessagePage = 1;
            p.hasOlderMessages = false;
            p.messages.clear();
            p.noticeText.reset();
            p.loadingMessages = false;
        });
    } catch (...) {
        answered();
        if (self)
            showAiSnack(errorTextOf(std::current_exception(), QStringLiteral("新建 AI 会话失败")));
    }
}

QCoro::Task<> AiConversationController::openAiConversation(qint64 conversationId)
{
    if (m_pane.currentConversationId != conversationId || m_pane.messages.isEmpty())
        co_await loadAiMessages(conversationId, true);
}

QCoro::Task<> AiConversationController::renameAiConversation(AiConversation conversation, QString answer)
{
    const QString title = answer.trimmed();
    const auto repo = repository();
    if (!repo || !isMounted() || title.isEmpty() || title == conversation.title)
        co_return;
    const QPointer<AiConversationController> self(this);
    try {
        co_await repo->renameAiConversation(conversation.id, title);
        if (!self)
            co_return;
        apply(AiChange::conversations, [&](AiPaneState &p) {
            for (AiConversation &entry : p.conversations)
                if (entry.id == conversation.id)
                    entry = entry.withTitle(title);
        });
    } catch (...) {
        if (self)
            showAiSnack(errorTextOf(std::current_exception(), QStringLiteral("重命名失败，请稍后重试")));
    }
}

QCoro::Task<> AiConversationController::deleteAiConversation(AiConversation conversation)
{
    const auto repo = repository();
    if (!repo || !isMounted())
        co_return;
    const QPointer<AiConversationController> self(this);
    std::optional<qint64> pick;
    try {
        co_await repo->deleteAiConversation(conversation.id);
        if (!self || !self->isMounted())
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
        if (self)
            showAiSnack(errorTextOf(std::current_exception(), QStringLiteral("删除失败，请稍后重试")));
        co_return;
    }
    if (pick)
        co_await loadAiMessages(*pick, false);
}

void AiConversationController::stopAiReply()
{
    if (m_runningReply) {
        // The reply ends normally: watchAiReply frees the next send and reloads.
        m_runningReply->cancel();
        m_runningReply.reset();
    } else if (m_sendInFlight) {
        // Still creating the conversation or awaiting the reply's head: that send goes no further.
        ++m_sendNumber;
        m_sendInFlight = false;
        const bool asked = bool(m_opening);
        if (m_opening)
            m_opening->abort();
        m_opening.reset();
        if (asked) {
            apply(AiChange::status, [](AiPaneState &p) { p.sending = false; });
            reloadCurrentAiConversation();  // the question shows as the service kept it
            return;
        }
        if (m_inputText.isEmpty())
            setInputText(m_unaskedText);  // nothing was asked: the question is back in the composer
    }
    apply(AiChange::status, [](AiPaneState &p) { p.sending = false; });
}

}  // namespace kestrin::assistant
