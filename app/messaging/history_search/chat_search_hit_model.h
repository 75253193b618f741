#pragma once
// The hits of a history search as list rows, with one footer row at the end while more hits can
// be fetched or a request is running. A next page appends rows, so the list keeps its place.

#include "app/messaging/history_search/chat_history_search.h"

#include <QAbstractListModel>

namespace kestrin::messaging {

class ChatSearchHitModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SenderRole = Qt::UserRole + 1,  // "我" or the conversation's title
        TimeRole,
        SnippetRole,  // the snippet, else the message's one-line preview
        FooterRole,
    };

    explicit ChatSearchHitModel(QString conversationTitle, QObject *parent = nullptr);

    // Takes the state's hits; rows are only appended when the new hits continue the shown ones.
    void setHits(const QList<ChatSearchHit> &hits, bool footer);
    const QList<ChatSearchHit> &hits() const { return m_hits; }
    bool hasFooter() const { return m_footer; }
    int footerRow() const { return m_footer ? int(m_hits.size()) : -1; }
    // None for the footer row.
    const ChatSearchHit *hitAt(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool continuesShownHits(const QList<ChatSearchHit> &hits) const;

    QString m_title;
    QList<ChatSearchHit> m_hits;
    bool m_footer = false;
};

}  // namespace kestrin::messaging
