#pragma once
// The AI pane of one message centre: its conversations, the current conversation's messages, the
// send flow with its local messages and the streamed reply, and the conversation changes. One
// controller per centre state (the AI tab and each AI page keep their own); it lives as the
// state's child, so the state's end cancels the running reply. Views read pane() and follow
// changed(); every change goes through one place that tells them what changed.

#include "app/assistant/ai_reply_stream.h"
#include "app/assistant/ai_repository.h"
#include "app/backend/change_ledger.h"

#include <QFlags>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrin::message_centre {
class MessageCentreState;
}

namespace kestrin::assistant {

struct AiPaneState {
    QList<AiConversation> conversations;
    std::optional<qint64> currentConversationId;
    QList<AiMessage> messages;
    int loadedMessagePage = 1;
    bool hasOlderMessages = false;
    bool loadingConversations = false;
    bool conversationsLoaded = false;
    bool loadingMessages = false;
    bool loadingOlderMessages = false;
    bool sending = false;
    std::optional<QString> errorText;
    std::optional<QString> noticeText;
};

enum class AiChange {
    conversations = 0x1,
    messages = 0x2,  // the message list was replaced as a whole
    status = 0x4,    // flags, texts and the current conversation
};
Q_DECLARE_FLAGS(AiChanges, AiChange)

// A send that carries a change the service makes (a structured card action): its entry in the
// space's ledger, ended by the send's outcome. Nothing sent ends it; a refusal with a status ends
// it; a reply that ended ends it; a reply that never came whole (or was stopped after it went out)
// leaves it as outcome unknown, until a read of the conversation's messages settles it.
struct AiHeldSend {
    std::shared_ptr<backend::ChangeLedger> ledger;
    quint64 ticket = 0;

    void notSent() const;
    void answered() const;
    void lost() const;
};

inline const QString kAiActionSentText = QStringLiteral("该操作已提交，不会重复执行");
inline const QString kAiActionOutcomeUnknownText = QStringLiteral("操作未收到完整答复，结果未知，正在核对，请勿重复操作");

inline const QString kAiUnavailableText = QStringLiteral("当前登录状态不可用，无法获取 AI 会话。");
inline const QString kAiPlaceholderText = QStringLiteral("AI 正在处理中...");

class AiConversationController : public QObject {
    Q_OBJECT
public:
    // The signed-in space's conversation service; none without one.
    std::optional<AiRepository> repository() const;
    explicit AiConversationController(message_centre::MessageCentreState &centre);
    ~AiConversationController() override;

    // The controller of a centre state (none before one was made for it).
    static AiConversationController *of(const message_centre::MessageCentreState &centre);

    message_centre::MessageCentreState &centre() const { return m_centre; }
    const AiPaneState &pane() const { return m_pane; }
    // The exchange number a card action goes out with, made from its ledger key: the service's
    // copy of its question carries it, so every pane that reads the conversation sees it was sent.
    static QString cardActionExchange(const QString &key);
    // Why an INVOKE_ACTION chip (its aiInvokedActionKey) sends nothing: the space's ledger holds
    // its action ("该操作正在处理中…", "上次提交的结果未知…"), this pane sent it, or the messages
    // shown hold the service's copy of it; else empty.
    QString cardActionRefusal(const QString &key) const;
    bool cardActionSent(const QString &key) const { return !cardActionRefusal(key).isEmpty(); }
    // "处理中" / "结果未知，正在核对" while the space's ledger holds the chip's action, else empty.
    QString cardActionHeldText(const QString &key) const;
    void setCardActionSent(const QString &key, bool sent);
    // The signed-in space's ledger of changes in flight; none without a repository.
    std::shared_ptr<backend::ChangeLedger> changes() const;
    std::optional<AiConversation> currentAiConversation() const;
    bool hasRunningReply() const { return bool(m_runningReply); }
    // Whether the pane is still shown: the centre's page exists.
    bool isMounted() const;
    // The current space's name as the frame tells it (empty without a source).
    QString spaceName() const { return m_spaceName ? m_spaceName() : QString(); }
    void setSpaceNameSource(std::function<QString()> source) { m_spaceName = std::move(source); }

    // The composer's text.
    const QString &inputText() const { return m_inputText; }
    void setInputText(const QString &text);

    QCoro::Task<> refreshAiAssistant(bool force = false);
    QCoro::Task<> loadAiConversations(bool showLoading, bool loadMessages = true,
                                      std::optional<qint64> preferred = std::nullopt);
    static std::optional<qint64> pickAiConversation(const QList<AiConversation> &list, std::optional<qint64> preferred,
                                                    std::optional<qint64> current);
    QCoro::Task<> loadAiMessages(qint64 conversationId, bool showLoading = true);
    QCoro::Task<> loadOlderAiMessages();
    QCoro::Task<> sendAiChatText();
    QCoro::Task<> sendAiQuickPrompt(QString prompt);
    // False when it stopped because no conversation could be had. held: the ledger entry of the
    // change the send carries, ended by its outcome.
    QCoro::Task<bool> sendAiMessage(QString displayText, AiSendRequest request, std::optional<AiHeldSend> held = std::nullopt);
    QCoro::Task<std::optional<qint64>> ensureAiConversation();
    void onAiStreamEvent(const AiStreamEvent &event, const QString &exchange, qint64 conversationId);
    void applyAiStreamMessage(const AiMessage &message, const QString &key);
    QCoro::Task<> reloadCurrentAiConversation();
    QCoro::Task<> createAiConversation();
    QCoro::Task<> openAiConversation(qint64 conversationId);
    // The rename from its dialog: nothing for a blank answer or the same title. False when the
    // rename failed (the snack bar says why), so the dialog keeps the typed title.
    QCoro::Task<bool> renameAiConversation(AiConversation conversation, QString answer);
    // The delete after its confirmation.
    QCoro::Task<> deleteAiConversation(AiConversation conversation);
    void stopAiReply();
    void resetAiState();
    void replaceAiMessage(const QString &exchange, const QString &text);
    void showAiSnack(const QString &text) const;
    // A failure or an unknown outcome: stays over the page until the user closes it.
    void showAiFailure(const QString &text) const;

    // Tests shorten the stream's limits and fix the clock that numbers exchanges.
    void setStreamLimits(AiStreamLimits limits) { m_streamLimits = limits; }
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void changed(kestrin::assistant::AiChanges changes);
    // One message was replaced in place.
    void messageUpdated(int index);
    // A streamed reply grew: its text gained what follows position from.
    void messageTextAppended(int index, qsizetype from);
    // Messages were added at the end, from this index on.
    void messagesAppended(int from);
    // An older page was put in front of the shown messages.
    void olderMessagesPrepended(int count);
    void scrollToEndRequested(bool animate);
    void inputTextChanged(const QString &text);

private:
    // A typed question sent until its reply's head arrives: what 停止 gives back when the service
    // did not keep it.
    struct AskedQuestion {
        QString typed;
        QString question;
        QString exchange;
        QSet<qint64> shownIds;  // the service's messages shown before it was sent
    };

    void apply(AiChanges changes, const std::function<void(AiPaneState &)> &mutation);
    // The create a first question waits for, started when none runs: a question sent again after
    // 停止 waits for the same one instead of making a second conversation.
    QFuture<std::optional<qint64>> pendingCreation(const AiRepository &repository);
    QCoro::Task<> runCreation(AiRepository repository, std::shared_ptr<QPromise<std::optional<qint64>>> promise);
    QCoro::Task<> reloadAfterStoppedQuestion(AskedQuestion asked);
    QCoro::Task<> watchAiReply(AiReplyStreamPtr handle, QString exchange, std::optional<AiHeldSend> held);
    // Chips of another pane's actions follow the space's ledger.
    void followChanges();
    void followCardActions();
    qint64 takeLocalMessageId() { return m_nextLocalMessageId--; }
    QString newExchangeNumber() const;
    // Where a streamed message goes: by id, then by exchange number, then the last local reply.
    std::optional<int> streamTargetIndex(const AiMessage &message, const QString &key) const;
    // A delta that only adds text to the reply it already grew: the new text is appended in
    // place, without copying the reply. False when the delta is to be applied as a whole.
    bool appendStreamedText(const AiMessage &message, const QString &key);
    void reindexMessages();
    // A create answered here: the conversation counts as made for every list load started before it.
    void rememberCreated(const AiConversation &conversation);
    // After a create or a delete whose answer was lost: said so, and the list is read again.
    void tellLostChange();

    message_centre::MessageCentreState &m_centre;
    AiPaneState m_pane;
    QString m_inputText;
    AiReplyStreamPtr m_runningReply;
    qint64 m_messageLoadCounter = 0;
    qint64 m_conversationLoadCounter = 0;
    qint64 m_nextLocalMessageId = -1;
    qint64 m_stateGeneration = 0;  // raised by every reset: flows of an earlier state change nothing
    bool m_sendInFlight = false;
    QSet<QString> m_sentCardActions;
    QPointer<backend::ChangeLedger> m_followedChanges;
    QSet<QString> m_heldCardActions;  // the shown conversation's card actions the ledger held last
    qint64 m_sendNumber = 0;             // raised by every send and every stop: a stopped send goes no further
    AiStreamOpeningPtr m_opening;        // the running send's reply while its head is awaited
    bool m_creatingConversation = false;  // 新建 waits for its answer before it runs again
    QString m_unaskedText;                // the typed question until it shows in the list
    std::optional<AskedQuestion> m_asked;  // the typed question while its reply's head is awaited
    std::optional<QFuture<std::optional<qint64>>> m_creation;  // the create a first question waits for
    // The conversation the running reply shows in: its events change nothing while another is open.
    std::optional<qint64> m_replyConversation;
    // The conversations creates made, with the count of creates when each answered: a list load
    // begun before a create cannot know its conversation, which it keeps in the list.
    qint64 m_createCount = 0;
    QList<QPair<qint64, AiConversation>> m_created;
    bool m_creationLost = false;  // the first question's create lost its answer (already told)
    AiStreamLimits m_streamLimits;
    Clock m_clock;
    std::function<QString()> m_spaceName;
    // First index of each id and of each assistant exchange number in m_pane.messages.
    QHash<qint64, int> m_indexById;
    QHash<QString, int> m_replyIndexByExchange;
};

}  // namespace kestrin::assistant

Q_DECLARE_OPERATORS_FOR_FLAGS(kestrin::assistant::AiChanges)
