#pragma once
// The page of one direct or group conversation: header, realtime connection banner, the message
// list and the composer, in the desktop layout (embedded in the message centre or pushed) or the
// compact one (a pushed page with an app bar). The opener's flag picks the layout.

#include "app/messaging/conversation/conversation_page_inputs.h"
#include "app/messaging/conversation/conversation_page_state.h"

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace kestrin::messaging {

class ConversationComposer;
class ImAvatar;
class MessageListView;
class MessageRowDelegate;

class ConversationPage : public QWidget {
    Q_OBJECT
public:
    explicit ConversationPage(ConversationPageInputs inputs, QWidget *parent = nullptr);
    ~ConversationPage() override;

    ConversationPageState &state() { return *m_state; }
    MessageListView *messageList() const { return m_list; }
    ConversationComposer *composer() const { return m_composer; }
    // Saves the snapshot and stops every flow; also run when the page is destroyed.
    void disposeConversationPage();

Q_SIGNALS:
    // The compact back control was pressed.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString prefix() const;
    QWidget *buildDesktopHeader();
    QWidget *buildCompactAppBar();
    // The compact app bar's title: a group's avatar and name, or the chat's title.
    QWidget *buildConversationTitle(QWidget *bar);
    ImAvatarLook groupTitleAvatarLook() const;
    QWidget *buildConversationBody();
    QWidget *buildConnectionBanner();
    void refresh();
    void refreshBanner();
    void refreshBody();
    void placeOverlays();

    std::unique_ptr<ConversationPageState> m_state;
    MessageListView *m_list = nullptr;
    MessageRowDelegate *m_delegate = nullptr;
    ConversationComposer *m_composer = nullptr;
    QLabel *m_title = nullptr;
    ImAvatar *m_titleAvatar = nullptr;
    QLabel *m_badge = nullptr;
    QPushButton *m_info = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QWidget *m_body = nullptr;
    QStackedLayout *m_bodyStack = nullptr;
    QWidget *m_loadingPanel = nullptr;
    QWidget *m_errorPanel = nullptr;
    QString m_errorShown;
    QWidget *m_listColumn = nullptr;
    QWidget *m_errorBanner = nullptr;
    QString m_errorBannerShown;
    QHBoxLayout *m_errorBannerSlot = nullptr;
    QWidget *m_visibility = nullptr;
    QWidget *m_preparing = nullptr;
    QWidget *m_entering = nullptr;
    QWidget *m_readyMarker = nullptr;
    QPushButton *m_jumpLatest = nullptr;
    QLabel *m_copiedBadge = nullptr;
    QWidget *m_dropLayer = nullptr;
    QWidget *m_backButton = nullptr;
    bool m_positionScheduled = false;
};

}  // namespace kestrin::messaging
