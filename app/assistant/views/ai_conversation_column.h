#pragma once
// The AI page's column: the conversation header, the notice banner, the conversation pane in its
// states (loading, unavailable, loading messages, empty conversation, message list) and the
// composer. It reads the controller and calls its flows only.

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace kestrin::message_centre {
class AiComposer;
}

namespace kestrin::assistant {

class AiConversationController;
class AiMessageList;

// What the pane shows, first match wins.
enum class AiPaneView { loadingConversations, unavailable, loadingMessages, emptyConversation, messages };

class AiConversationColumn : public QWidget {
    Q_OBJECT
public:
    explicit AiConversationColumn(AiConversationController &controller, QWidget *parent = nullptr);

    AiPaneView paneView() const { return m_view; }
    AiMessageList *messageList() const { return m_list; }
    message_centre::AiComposer *composer() const { return m_composer; }
    QString headerTitle() const;
    QString headerSubtitle() const;

private:
    void sync();
    QWidget *buildHeader();
    QWidget *buildBanner();
    QWidget *buildEmptyConversation();

    AiConversationController &m_controller;
    AiPaneView m_view = AiPaneView::emptyConversation;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_more = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QStackedWidget *m_pane = nullptr;
    QWidget *m_loadingConversations = nullptr;
    QWidget *m_unavailable = nullptr;
    QLabel *m_unavailableText = nullptr;
    QWidget *m_loadingMessages = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptySpace = nullptr;
    AiMessageList *m_list = nullptr;
    message_centre::AiComposer *m_composer = nullptr;
};

}  // namespace kestrin::assistant
