#pragma once
// The composer at the bottom of the conversation page, in both presentations over one state: the
// desktop panel (resize handle, reply bar, attachment strip, input, tool row with send) and the
// compact row (input, emoji, "+", send).

#include <QCoroTask>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrin::messaging {

class ConversationPageState;

// The message input: Enter sends, Shift+Enter breaks the line, Ctrl+V pastes files or text.
class ComposerInput : public QPlainTextEdit {
    Q_OBJECT
public:
    ComposerInput(ConversationPageState &state, bool interceptPaste, QWidget *parent = nullptr);
    // Replaces the selection (or inserts at the cursor) and leaves the cursor after the text.
    void insertComposerText(const QString &text);
    QCoro::Task<> pasteIntoComposer();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ConversationPageState &m_state;
    bool m_interceptPaste;
};

// The 10 px strip above the desktop composer: dragging it up makes the composer taller.
class ComposerResizeHandle : public QWidget {
    Q_OBJECT
public:
    explicit ComposerResizeHandle(ConversationPageState &state, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ConversationPageState &m_state;
    double m_pressY = 0;
    double m_pressHeight = 0;
};

class ConversationComposer : public QWidget {
    Q_OBJECT
public:
    explicit ConversationComposer(ConversationPageState &state, QWidget *parent = nullptr);

    ComposerInput *input() const { return m_input; }
    // Shows the state's reply, attachments, sending flag and height.
    void refresh();

    QCoro::Task<> showEmojiPicker();
    QCoro::Task<> showAttachmentMenu();
    void pickAttachmentFiles();
    void pickAttachmentImages();
    QCoro::Task<> captureScreenshot();

private:
    void buildDesktop();
    void buildCompact();
    void rebuildAttachmentViews();

    ConversationPageState &m_state;
    bool m_desktop;
    ComposerInput *m_input = nullptr;
    QVBoxLayout *m_extras = nullptr;  // reply bar and attachment strip
    QWidget *m_replyBar = nullptr;
    QWidget *m_strip = nullptr;
    QToolButton *m_emoji = nullptr;
    QToolButton *m_screenshot = nullptr;
    QToolButton *m_image = nullptr;
    QToolButton *m_file = nullptr;
    QToolButton *m_more = nullptr;
    QLabel *m_sendingText = nullptr;
    QPushButton *m_send = nullptr;
    bool m_shownReply = false;
    QList<QString> m_shownAttachmentIds;
    bool m_shownSending = false;
};

}  // namespace kestrin::messaging
