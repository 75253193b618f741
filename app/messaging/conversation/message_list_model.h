#pragma once
// The shown messages of one conversation, in display order, as a list model. Merging looks a
// message up through indexes on its client number, id and sequence and places it by binary
// search, so one incoming message costs the same in a list of a hundred or a hundred thousand.
// Row 0 is the "load earlier" row while older history exists.

#include "app/messaging/conversation/message_list_rules.h"

#include <QAbstractListModel>
#include <QHash>

#include <functional>

namespace kestrin::messaging {

struct MergeOutcome {
    bool changed = false;  // false: the shown list is exactly what it was
    int fresh = 0;         // incoming messages that matched no shown one
};

class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // ViewKeyRole: the row's view key, "conversation-file-" + client number for a file message and
    // "conversation-message-" + identity key for any other.
    enum Role { MessageIndexRole = Qt::UserRole + 1, ViewKeyRole };

    explicit MessageListModel(QObject *parent = nullptr);

    const QList<ChatMessage> &messages() const { return m_messages; }
    int count() const { return int(m_messages.size()); }
    bool isEmpty() const { return m_messages.isEmpty(); }
    const ChatMessage &at(int index) const { return m_messages.at(index); }

    bool hasMore() const { return m_hasMore; }
    void setHasMore(bool hasMore);
    bool loadingOlder() const { return m_loadingOlder; }
    void setLoadingOlder(bool loading);

    // Row of the model for a message index, and back (-1 for the load-earlier row).
    int rowOfMessage(int index) const { return index + (m_hasMore ? 1 : 0); }
    int messageIndexOfRow(int row) const { return row - (m_hasMore ? 1 : 0); }

    // Each incoming message replaces the first shown one it is the same as, or is added; hidden
    // ones are skipped. onlyFresh: messages that match a shown one are left out.
    MergeOutcome merge(const QList<ChatMessage> &incoming, const QSet<QString> &deletedKeys, bool onlyFresh = false);
    // How many incoming messages match no shown one.
    int countFresh(const QList<ChatMessage> &incoming) const;
    // The whole list at once (sorted and filtered here).
    void replaceAll(const QList<ChatMessage> &messages, const QSet<QString> &deletedKeys);
    // Drops the shown messages that are now hidden; true when any was.
    bool removeHidden(const QSet<QString> &deletedKeys);
    // Changes the message with this client number in place; false when there is none.
    bool updateByClientMsgNo(const QString &clientMsgNo, const std::function<ChatMessage(const ChatMessage &)> &change);
    int indexOfClientMsgNo(const QString &clientMsgNo) const;
    int indexOfIdentityKey(const QString &key) const;

    // What a message row reads to assistive tools, by message index: the view that paints the rows
    // knows the sender names and time dividers it shows. Without one a row reads its preview.
    void setRowTextSource(std::function<QString(int messageIndex)> source) { m_rowText = std::move(source); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void loadingOlderChanged();

private:
    std::function<QString(int)> m_rowText;
    int findSame(const ChatMessage &message) const;
    int positionOf(const DisplayOrderKey &key, const ChatMessage &message) const;
    int insertionPoint(const DisplayOrderKey &key) const;
    void indexMessage(const ChatMessage &message);
    void unindexMessage(int position);
    void insertAt(int position, const ChatMessage &message);
    void removeAt(int position);
    void rebuildIndexes();

    QList<ChatMessage> m_messages;
    QHash<QString, DisplayOrderKey> m_byClient;
    QHash<qint64, DisplayOrderKey> m_byId;
    QHash<qint64, DisplayOrderKey> m_bySeq;
    // Several shown messages can share an identity key (a sequence the server gave twice): the
    // entry holds the smallest place among them and how many there are.
    struct IdentityEntry {
        DisplayOrderKey first;
        int count = 0;
    };
    QHash<QString, IdentityEntry> m_byIdentity;
    bool m_hasMore = false;
    bool m_loadingOlder = false;
};

}  // namespace kestrin::messaging
