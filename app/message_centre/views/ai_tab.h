#pragma once
// The AI tab of the message centre: its two unavailable states, else the AI assistant's own panel
// through a small factory; and the assistant's composer with its send and stop keys.

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

class QToolButton;

namespace kestrin::message_centre {

class MessageCentreState;

// The AI assistant's panel for this centre, built by the assistant's side.
using AiPanelFactory = std::function<QWidget *(MessageCentreState &state, QWidget *parent)>;

class AiTab : public QWidget {
    Q_OBJECT
public:
    AiTab(MessageCentreState *state, AiPanelFactory panelFactory, QWidget *parent = nullptr);
    // The shown state card's title and message (view key "desktop-ai-state-card"); empty when the
    // assistant's panel is shown.
    QString stateTitle() const { return m_cardTitle; }
    QString stateMessage() const { return m_cardMessage; }
    QWidget *panel() const { return m_panel; }

private:
    void sync();
    void showCard(const QString &title, const QString &message);

    MessageCentreState *m_state;
    AiPanelFactory m_factory;
    QWidget *m_card = nullptr;
    QString m_cardTitle;
    QString m_cardMessage;
    QWidget *m_panel = nullptr;
};

// The text field: Enter and keypad Enter without modifiers ask to send; Shift+Enter breaks the line.
class AiComposerEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AiComposerEdit(QWidget *parent = nullptr);
    QSize sizeHint() const override;

Q_SIGNALS:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

struct AiComposerActions {
    std::function<void(const QString &text)> send;
    std::function<void()> stop;
};

// The composer box: the field (disabled while a reply streams) and the send or stop button.
class AiComposer : public QWidget {
    Q_OBJECT
public:
    AiComposer(AiComposerActions actions, bool aiOnly, QWidget *parent = nullptr);
    void setStreaming(bool streaming);
    bool isStreaming() const { return m_streaming; }
    AiComposerEdit *edit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

private:
    void send();

    AiComposerActions m_actions;
    AiComposerEdit *m_edit;
    QToolButton *m_button;
    bool m_streaming = false;
};

}  // namespace kestrin::message_centre
