#pragma once
// The message section's page: it owns the centre's state for its whole life and shows, in desktop
// mode, the category rail beside the selected tab (the conversation split pane from 820 px), or
// the compact panel (header, boxed tab strip and tab body). Built once and kept alive by the frame;
// the notices, contacts and AI tabs are built when first selected.

#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/ai_tab.h"

#include <QWidget>

class QStackedWidget;

namespace kestrin::ui {
class SegmentedTabBar;
}

namespace kestrin::message_centre {

class ContactsPane;
class ConversationListModel;
class ConversationListPane;
class ConversationSplitPane;
class MessageCategoryRail;
class NoticesPane;

struct MessageCentreInputs {
    CentreSession session;
    bool desktopMode = true;
    MessageCentreState::ApprovalOpener openApproval;
    // Shows a conversation page over the centre (the narrow layout) until it is closed.
    MessageCentreState::ConversationPusher pushConversation;
    MessageCentreState::NoticeDetailPusher pushNoticeDetail;
    MessageCentreState::OpenRequestSource openRequests;
    AiPanelFactory aiPanel;
    // The AI assistant's operations for this page's centre (none: the AI tab has no assistant).
    std::function<std::shared_ptr<AiAssistantOperations>(MessageCentreState &)> aiAssistant;
    MessageCentreState::MessagesPagePusher pushMessagesPage;
    // The AI-only page shows only the AI tab (its frame gives it the title "AI 会话" and a back
    // button) and starts with these options.
    bool aiOnly = false;
    AiStartOptions aiStart;
};

inline constexpr int kConversationSplitMinWidth = 820;

class MessageCentrePage : public QWidget {
    Q_OBJECT
public:
    explicit MessageCentrePage(MessageCentreInputs inputs, QWidget *parent = nullptr);
    ~MessageCentrePage() override;

    MessageCentreState *state() const { return m_state; }
    bool desktopMode() const { return m_desktopMode; }
    MessageCategoryRail *rail() const { return m_rail; }
    ConversationSplitPane *splitPane() const { return m_split; }
    ConversationListPane *compactConversationList() const { return m_compactList; }
    // The notices, contacts and AI tabs are built when first selected or asked for here.
    NoticesPane *noticesPane();
    ContactsPane *contactsPane();
    AiTab *aiTab();
    ConversationListModel *conversationModel() const { return m_model; }
    // The widget shown for the current tab.
    QWidget *currentTabBody() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kNoticesTab = 1;
    static constexpr int kContactsTab = 2;
    static constexpr int kAiTab = 3;
    static constexpr int kTabCount = 4;

    QWidget *buildCompactHeader();
    // Builds the tab's body in its place in the tab stack unless it is built.
    void ensureTab(int index);
    void syncFromState();
    void updateLayoutForWidth();

    MessageCentreState *m_state;
    bool m_desktopMode;
    ConversationListModel *m_model;
    MessageCategoryRail *m_rail = nullptr;
    ui::SegmentedTabBar *m_tabBar = nullptr;
    QStackedWidget *m_tabs;
    QStackedWidget *m_conversationTab;
    ConversationSplitPane *m_split;
    ConversationListPane *m_compactList;
    NoticesPane *m_notices = nullptr;
    ContactsPane *m_contacts = nullptr;
    AiTab *m_ai = nullptr;
    AiPanelFactory m_aiPanel;
};

}  // namespace kestrin::message_centre
