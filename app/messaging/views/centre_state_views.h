// The message centre's state views: message, loading and error states, a section header and the
// placeholders of the empty detail panes. Each shows its inputs and calls only its callbacks.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kestrin::messaging {

// Title (bold), centred message and, only with both a label and a callback, a filled button.
class MessageCard : public QWidget {
    Q_OBJECT
public:
    MessageCard(const QString &title, const QString &message, const QString &actionLabel = {},
                std::function<void()> onAction = {}, QWidget *parent = nullptr);
    QPushButton *actionButton() const { return m_action; }

private:
    QPushButton *m_action = nullptr;
};

// A 24 px progress ring and the text on a card.
class LoadingCard : public QWidget {
    Q_OBJECT
public:
    explicit LoadingCard(const QString &text, QWidget *parent = nullptr);
};

// Without a card, centred: a 28 px progress ring and the text.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingView(const QString &text, QWidget *parent = nullptr);
};

// Light red bar above a list that still has data: error icon, the text and "重试".
class InlineErrorBanner : public QWidget {
    Q_OBJECT
public:
    InlineErrorBanner(const QString &error, std::function<void()> onRetry, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Small bold widely spaced grey title and, when the trimmed label is not empty, a text button.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString &title, const QString &actionLabel = {}, std::function<void()> onAction = {},
                  QWidget *parent = nullptr);
    QPushButton *actionButton() const { return m_action; }

private:
    QPushButton *m_action = nullptr;
};

// The conversation page's error banner is the same bar.
using ChatErrorBanner = InlineErrorBanner;

// The empty conversation area of the split pane.
class NoConversationPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit NoConversationPlaceholder(QWidget *parent = nullptr);
};

// The empty notice detail pane ("desktop-notice-empty-detail").
class NoticeDetailPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit NoticeDetailPlaceholder(QWidget *parent = nullptr);
};

// The notice detail pane while the detail of the titled notice loads ("desktop-notice-detail-loading").
class NoticeDetailLoading : public QWidget {
    Q_OBJECT
public:
    explicit NoticeDetailLoading(const QString &noticeTitle, QWidget *parent = nullptr);
};

// The empty contact detail pane ("desktop-contact-empty-state").
class ContactDetailPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ContactDetailPlaceholder(QWidget *parent = nullptr);
};

}  // namespace kestrin::messaging
