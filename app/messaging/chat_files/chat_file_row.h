// One row of the chat files page: its texts, what a tap does, and the painted card of the list.
#pragma once

#include "app/messaging/chat_message.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>

namespace kestrin::messaging {

// The MIME type trimmed + " · " + the size text, or the size text alone without a MIME type.
QString chatFileSubtitle(const ChatMessage &message);
// "对方发送的" or "我发送的", + " · " + the message time.
QString chatFileSenderLine(const ChatMessage &message);
// Hands the trimmed address to the system browser when it is an http or https one; any other
// address (file:, network shares, custom schemes) does nothing. Returns whether it was handed on.
bool openChatFileExternally(const ChatMessage &message);

// The files as rows, then one footer row whose look the page decides.
class ChatFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Footer { loading, end, loadOlder };

    using QAbstractListModel::QAbstractListModel;

    void setFiles(const QList<ChatMessage> &files, Footer footer);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    bool isFooter(int row) const { return row == m_files.size(); }
    Footer footer() const { return m_footer; }
    const ChatMessage &file(int row) const { return m_files.at(row); }
    int fileCount() const { return int(m_files.size()); }

private:
    QList<ChatMessage> m_files;
    Footer m_footer = Footer::end;
};

// Paints a file row as a card: the file icon, the name (bold, at most 4 lines), the subtitle, the
// sender and time, and the open-in-new mark. The footer row is only measured: its widget is the page's.
class ChatFileRowDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The footer's widget fills its row.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

}  // namespace kestrin::messaging
