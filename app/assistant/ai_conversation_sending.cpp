// The send flow of the AI pane: a question with its local messages, the reply stream that fills
// the placeholder delta by delta, its end with the reload after it, and 停止.
#include "app/assistant/ai_conversation_controller.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/ui/format/clock.h"

#include <QCoroFuture>

#include <algorithm>

namespace kestrin::assistant {

QString AiConversationController::newExchangeNumber() const
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(m_clock().time_since_epoch()).count();
    return QStringLiteral("app-ai-") + QString::number(micros);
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
    const qint64 generation = m_stateGeneration;
    const std::optional<qint64> created = co_await pendingCreation(*repo);
    // A conversation of the space left is not used here.
    if (!self || !self->isMounted() || generation != self->m_stateGeneration)
        co_return std::nullopt;
    co_return created;
}

QFuture<std::optional<qint64>> AiConversationController::pendingCreation(const AiRepository &repository)
{
    if (!m_creation) {
        auto promise = std::make_shared<QPromise<std::optional<qint64>>>();
        promise->start();
        m_creation = promise->future();
        runCreation(repository, promise);
    }
    return *m_creation;
}

QCoro::Task<> AiConversationController::runCreation(AiRepository repository,
                                                    std::shared_ptr<QPromise<std::optional<qint64>>> promise)
{
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    const auto current = [&] { return self && self->isMounted() && generation == self->m_stateGeneration; };
    std::optional<qint64> id;
    try {
        const AiConversation created = co_await repository.postAiConversation(this);
        if (current()) {
            id = created.id;
            rememberCreated(created);
            // Listed at once; shown only where nothing else is (a send stopped meanwhile, while the
            // user opened another conversation, leaves that one shown).
            apply(AiChange::conversations | AiChange::status, [&](AiPaneState &p) {
                p.conversations = withAiConversationFirst(created, p.conversations);
                if (!p.currentConversationId && p.messages.isEmpty())
                    p.currentConversationId = created.id;
            });
        }
    } catch (...) {
        // A lost answer may hide a conversation made: said so (the question goes back to the
        // composer), and the list read again shows it.
        if (current() && backend::isAnswerLost(std::current_exception())) {
            m_creationLost = true;
            tellLostChange();
        }
    }
    if (self && generation == self->m_stateGeneration)
        self->m_creation.reset();
    promise->addResult(id);
    promise->finish();
}

void AiHeldSend::notSent() const
{
    if (ledger)
        ledger->notSent(ticket);
}

void AiHeldSend::answered() const
{
    if (ledger)
        ledger->answered(ticket);
}

void AiHeldSend::lost() const
{
    if (ledger)
        ledger->answerLost(ticket);
}

namespace {

// Whether a reply that failed to open may have reached the service: it went out and no status
// refused it (a gateway's time-out may have passed it on).
bool aiOpeningMayHaveActed(const AiStreamOpening &opening, std::exception_ptr error)
{
    if (!opening.wasSent())
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &failure) {
        return !failure.statusCode() || *failure.statusCode() == 504;
    } catch (...) {
    }
    return true;
}

}  // namespace

std::shared_ptr<backend::ChangeLedger> AiConversationController::changes() const
{
    if (const auto repo = repository())
        return repo->apiClient().changes();
    return nullptr;
}

void AiConversationController::followChanges()
{
    const std::shared_ptr<backend::ChangeLedger> ledger = changes();
    if (!ledger || m_followedChanges == ledger.get())
        return;
    if (m_followedChanges)
        disconnect(m_followedChanges, nullptr, this, nullptr);
    m_followedChanges = ledger.get();
    // Queued: a space set aside (setAsideNow) forgets the actions first, so nothing of the space
    // left is read again.
    connect(ledger.get(), &backend::ChangeLedger::changed, this, &AiConversationController::followCardActions,
            Qt::QueuedConnection);
    connect(ledger.get(), &backend::ChangeLedger::changed, this, [this] { apply(AiChange::status, [](AiPaneState &) {}); });
    connect(ledger.get(), &backend::ChangeLedger::setAsideNow, this, [this] { m_heldCardActions.clear(); });
}

void AiConversationController::followCardActions()
{
    const std::shared_ptr<backend::ChangeLedger> ledger = changes();
    const std::optional<qint64> shown = m_pane.currentConversationId;
    QSet<QString> held;
    if (ledger && shown)
        for (const backend::ChangeEntry &entry : ledger->entriesWithPrefix(aiCardActionKeyPrefix(*shown)))
            for (const QString &key : entry.keys)
                held.insert(key);
    const bool ended = std::any_of(m_heldCardActions.cbegin(), m_heldCardActions.cend(),
                                   [&](const QString &key) { return !held.contains(key); });
    m_heldCardActions = held;
    // An action of the conversation shown ended in another pane: its messages, read again, show
    // the service's copy of it, so this pane does not send it again. This pane's own send reloads
    // at its end.
    if (ended && shown && !m_sendInFlight && isMounted())
        loadAiMessages(*shown, false);
}

QString AiConversationController::cardActionHeldText(const QString &key) const
{
    if (key.isEmpty())
        return QString();
    const std::shared_ptr<backend::ChangeLedger> ledger = changes();
    return ledger ? ledger->heldText(key) : QString();
}

QString AiConversationController::cardActionRefusal(const QString &key) const
{
    if (key.isEmpty())
        return QString();
    if (const std::shared_ptr<backend::ChangeLedger> ledger = changes())
        if (const auto status = ledger->statusOf(key))
            return backend::ChangeHeldError(*status).message();
    if (m_sentCardActions.contains(key))
        return kAiActionSentText;
    const QString exchange = cardActionExchange(key);
    for (const AiMessage &message : m_pane.messages)
        if (message.id >= 1 && aiExchangeOf(message) == exchange)
            return kAiActionSentText;
    return QString();
}

QString AiConversationController::cardActionExchange(const QString &key)
{
    return QStringLiteral("app-ai-action-") + key.section(QLatin1Char(':'), 1);
}

void AiConversationController::setCardActionSent(const QString &key, bool sent)
{
    if (key.isEmpty())
        return;
    if (sent)
        m_sentCardActions.insert(key);
    else
        m_sentCardActions.remove(key);
    apply(AiChange::status, [](AiPaneState &) {});
}

QCoro::Task<bool> AiConversationController::sendAiMessage(QString displayText, AiSendRequest request,
                                                         std::optional<AiHeldSend> held)
{
    const auto repo = repository();
    // Until the request goes out, every way out ends the held change as not sent.
    struct NotSentYet {
        std::optional<AiHeldSend> *held;
        ~NotSentYet()
        {
            if (held && *held)
                (*held)->notSent();
        }
    } notSentYet{&held};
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
        co_return true;  // stopped while the conversation was made: 停止 gave the question back
    if (!conversation) {
        m_unaskedText.clear();
        m_sendInFlight = false;
        apply(AiChange::status, [](AiPaneState &p) { p.sending = false; });
        if (!std::exchange(m_creationLost, false))
            showAiFailure(QStringLiteral("暂时无法创建 AI 会话"));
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

    // The messages shown are this conversation's, or (a conversation made for this question while
    // another was opened) they make way for it.
    const bool shownHere = m_pane.currentConversationId == conversation;
    const int from = shownHere ? int(m_pane.messages.size()) : 0;
    // A message load still running (the reload after the last reply) would take these messages away.
    ++m_messageLoadCounter;
    const QString typed = std::exchange(m_unaskedText, QString());
    m_asked.reset();
    if (!typed.isEmpty()) {
        m_asked = AskedQuestion{typed, display, exchange, {}};
        for (const AiMessage &message : std::as_const(m_pane.messages))
            if (shownHere && message.id >= 1)
                m_asked->shownIds.insert(message.id);
    }
    m_replyConversation = conversation;
    m_pane.loadingMessages = false;
    m_pane.currentConversationId = conversation;
    m_pane.sending = true;
    m_pane.noticeText.reset();
    if (shownHere) {
        m_pane.messages.append(added);
    } else {
        m_pane.messages = added;
        m_pane.hasOlderMessages = false;
        m_pane.loadedMessagePage = 1;
    }
    reindexMessages();
    if (shownHere) {
        Q_EMIT messagesAppended(from);
        Q_EMIT changed(AiChange::status);
    } else {
        Q_EMIT changed(AiChange::messages | AiChange::status);
    }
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
        notSentYet.held = nullptr;  // from here on the outcome ends it
        AiReplyStreamPtr handle =
            co_await openAiReplyStream(repo->apiClient(), std::move(callback), request, m_streamLimits, opening);
        opened();
        if (!alive() || sendNumber != m_sendNumber) {
            handle->cancel();
            if (held)
                held->lost();  // the service has it; what it did shows in the messages read next
            co_return true;
        }
        m_asked.reset();  // asked: the question is the service's now
        m_runningReply = handle;
        watchAiReply(handle, exchange, held);
    } catch (...) {
        opened();
        const bool mayHaveActed = held && aiOpeningMayHaveActed(*opening, std::current_exception());
        if (held)
            mayHaveActed ? held->lost() : held->notSent();
        if (alive() && sendNumber == m_sendNumber) {
            // A held action that may have been carried out is no failure: the reload after it shows.
            const QString notice = mayHaveActed ? kAiActionOutcomeUnknownText
                                                : backend::apiMessageOr(std::current_exception(),
                                                                        QStringLiteral("发起 AI 会话失败，请稍后重试"));
            m_asked.reset();
            m_sendInFlight = false;
            // The banner is the shown conversation's: another one opened meanwhile is not told.
            const bool askingShown = m_pane.currentConversationId == conversationId;
            apply(AiChange::status, [&](AiPaneState &p) {
                p.sending = false;
                if (askingShown)
                    p.noticeText = notice;
            });
            replaceAiMessage(exchange, notice);
            if (mayHaveActed)
                reloadCurrentAiConversation();
        }
    }
    co_return true;
}

QCoro::Task<> AiConversationController::watchAiReply(AiReplyStreamPtr handle, QString exchange,
                                                    std::optional<AiHeldSend> held)
{
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    const auto alive = [&] { return self && self->isMounted() && generation == self->m_stateGeneration; };
    std::optional<QString> failure;
    bool cut = false;
    try {
        co_await handle->done();
    } catch (...) {
        cut = true;
        failure = backend::apiMessageOr(std::current_exception(), QStringLiteral("AI 响应中断，请稍后重试"));
    }
    // A held action whose reply was cut or stopped may have been carried out: said so, not failed.
    const bool stopped = !cut && handle->wasCancelled();
    if (held) {
        (cut || stopped) ? held->lost() : held->answered();
        if (cut)
            failure = kAiActionOutcomeUnknownText;
    }
    if (!self || generation != m_stateGeneration)
        co_return;
    // The error is the asking conversation's: while another one is shown it is told nowhere (the
    // reload of the asking one, when it is opened again, shows what the service kept).
    if (failure && m_pane.currentConversationId != m_replyConversation)
        failure.reset();
    if (failure && alive()) {
        apply(AiChange::status, [&](AiPaneState &p) { p.noticeText = failure; });
        replaceAiMessage(exchange, *failure);
    }
    if (m_runningReply == handle)
        m_runningReply.reset();
    m_sendInFlight = false;
    apply(AiChange::status, [](AiPaneState &p) { p.sending = false; });
    const qint64 sendNumber = m_sendNumber;
    co_await reloadCurrentAiConversation();
    // The reload replaces the failed reply by the service's copies; the banner still says why it
    // stopped, beside the reload's own failure, unless a question sent meanwhile has its own outcome.
    if (!failure || !alive() || sendNumber != m_sendNumber)
        co_return;
    apply(AiChange::status, [&](AiPaneState &p) {
        if (p.noticeText && !p.noticeText->isEmpty() && *p.noticeText != *failure)
            p.noticeText = *failure + u'\n' + *p.noticeText;
        else
            p.noticeText = failure;
    });
}

void AiConversationController::onAiStreamEvent(const AiStreamEvent &event, const QString &exchange, qint64 conversationId)
{
    if (!isMounted())
        return;
    // Another conversation was opened meanwhile: the reply goes on in its own, where the reload
    // after it shows it, and leaves the one shown alone.
    if (m_pane.currentConversationId != m_replyConversation)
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
    if (eventConversation && eventConversation != m_pane.currentConversationId) {
        m_replyConversation = eventConversation;
        apply(AiChange::status, [&](AiPaneState &p) { p.currentConversationId = eventConversation; });
    }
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
        || aiExchangeOf(target) != aiExchangeOf(message) || grown.size() <= from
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
    const QString own = aiExchangeOf(message);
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
        const QString exchange = aiExchangeOf(message);
        if (!exchange.isEmpty() && !isUserAiMessage(message) && !m_replyIndexByExchange.contains(exchange))
            m_replyIndexByExchange.insert(exchange, from);
        Q_EMIT messagesAppended(from);
    } else {
        AiMessage &target = m_pane.messages[*index];
        const bool sameExchange = aiExchangeOf(target) == aiExchangeOf(message)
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
        if (isUserAiMessage(message) || aiExchangeOf(message) != exchange)
            continue;
        m_pane.messages[i] = message.withContentAndError(text, text);
        Q_EMIT messageUpdated(i);
    }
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
            // The question shows as the service kept it, or goes back into the composer.
            if (auto question = std::exchange(m_asked, std::nullopt))
                reloadAfterStoppedQuestion(std::move(*question));
            else
                reloadCurrentAiConversation();
            return;
        }
        // Nothing was asked: the question is back in the composer, once.
        const QString unasked = std::exchange(m_unaskedText, QString());
        if (m_inputText.isEmpty())
            setInputText(unasked);
    }
    apply(AiChange::status, [](AiPaneState &p) { p.sending = false; });
}

QCoro::Task<> AiConversationController::reloadAfterStoppedQuestion(AskedQuestion asked)
{
    const QPointer<AiConversationController> self(this);
    const qint64 generation = m_stateGeneration;
    const qint64 sendNumber = m_sendNumber;
    co_await reloadCurrentAiConversation();
    // A question sent meanwhile, or text typed meanwhile, is newer than this one.
    if (!self || !self->isMounted() || generation != m_stateGeneration || sendNumber != m_sendNumber
        || !m_inputText.isEmpty())
        co_return;
    for (const AiMessage &message : std::as_const(m_pane.messages)) {
        if (!isUserAiMessage(message) || message.id < 1 || asked.shownIds.contains(message.id))
            continue;
        if (aiExchangeOf(message) == asked.exchange || message.content.value_or(QString()).trimmed() == asked.question)
            co_return;  // the service kept it
    }
    setInputText(asked.typed);
}

}  // namespace kestrin::assistant
