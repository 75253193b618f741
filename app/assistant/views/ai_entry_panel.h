#pragma once
// The AI tab inside the message centre: the welcome card with the space and the buttons to go on
// with the last conversation or start a new one, the three latest conversations and the quick
// questions. Every entry opens the page "AI 会话"; the panel never shows messages.

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kestrin::assistant {

class AiConversationController;

enum class AiPanelView { preparing, unavailable, entry };

class AiEntryPanel : public QWidget {
    Q_OBJECT
public:
    explicit AiEntryPanel(AiConversationController &controller, QWidget *parent = nullptr);

    AiPanelView panelView() const { return m_view; }
    bool isCompact() const { return m_compact; }
    QPushButton *continueButton() const { return m_continue; }
    QPushButton *historyButton() const { return m_history; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void syncRecent();
    void applyLayout();
    QWidget *buildEntry();

    AiConversationController &m_controller;
    AiPanelView m_view = AiPanelView::entry;
    bool m_compact = false;
    QStackedWidget *m_stack;
    QLabel *m_unavailableText = nullptr;
    QWidget *m_welcome = nullptr;
    QLabel *m_welcomeTitle = nullptr;
    QLabel *m_space = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_history = nullptr;
    QWidget *m_recentRows = nullptr;
    QVBoxLayout *m_entryColumn = nullptr;
    bool m_recentBuilt = false;
};

}  // namespace kestrin::assistant
