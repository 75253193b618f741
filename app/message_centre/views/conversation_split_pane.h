#pragma once
// The conversations tab from 820 px: the list pane (0.3 of the section width, 276 to 336 px) and
// the open conversation beside it, or "请选择一个会话" when none is open.

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace kestrin::message_centre {

class ConversationListModel;
class ConversationListPane;
class MessageCentreState;

int conversationListPaneWidth(int sectionWidth);

class ConversationSplitPane : public QWidget {
    Q_OBJECT
public:
    ConversationSplitPane(MessageCentreState *state, ConversationListModel *model, QWidget *parent = nullptr);
    ConversationListPane *listPane() const { return m_listPane; }
    // The section width the list pane's share is taken of.
    void setSectionWidth(int width);
    QWidget *openPage() const { return m_page; }

private:
    void syncOpenConversation();

    MessageCentreState *m_state;
    ConversationListPane *m_listPane;
    QStackedWidget *m_area;
    QWidget *m_placeholder;
    QPointer<QWidget> m_page;
    QString m_pageKey;
};

}  // namespace kestrin::message_centre
