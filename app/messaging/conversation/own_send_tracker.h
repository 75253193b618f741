// Own messages on their way, across pages: switching chats disposes a conversation page while its
// sends still run, and its snapshot keeps their messages "sending". The tracker knows which sends
// still run and tells the snapshot cache, and any page opened since, how each one ended.
#pragma once

#include "app/messaging/chat_message.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace kestrin::messaging {

class OwnSendTracker : public QObject {
    Q_OBJECT
public:
    // The application's one tracker.
    static OwnSendTracker &instance();

    void started(const QString &clientMsgNo);
    // The send of clientMsgNo ended with outcome (status sent or failed, and what goes with it).
    void ended(const QString &clientMsgNo, const ChatMessageChanges &outcome);
    bool isRunning(const QString &clientMsgNo) const { return m_running.contains(clientMsgNo); }

    // Messages restored from a snapshot, with every own one still "sending" whose send no longer
    // runs (its page went before starting it) marked failed, so that it offers a retry.
    QList<ChatMessage> withAbandonedSendsFailed(QList<ChatMessage> messages) const;

Q_SIGNALS:
    void sendEnded(const QString &clientMsgNo, const ChatMessageChanges &outcome);

private:
    QSet<QString> m_running;
};

// One send as the tracker sees it, for the length of the coroutine that runs it: every way out
// ends it, as failed unless end() said otherwise.
class TrackedSend {
public:
    explicit TrackedSend(QString clientMsgNo);
    ~TrackedSend();
    TrackedSend(const TrackedSend &) = delete;
    TrackedSend &operator=(const TrackedSend &) = delete;

    void end(const ChatMessageChanges &outcome);

private:
    QString m_clientMsgNo;
    bool m_ended = false;
};

}  // namespace kestrin::messaging
