// The composer's small views: the strip of attachments waiting to be sent, the quote bar of the
// message being replied to, the toolbar's icon buttons and the mobile back button with its count.
// Without a callback a control is disabled (the page passes none while a send is in progress).
#pragma once

#include "app/messaging/chat_message.h"
#include "app/messaging/views/pending_attachment.h"

#include <QToolButton>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace kestrin::messaging {

class ComposerAttachmentChip : public QWidget {
    Q_OBJECT
public:
    ComposerAttachmentChip(const PendingAttachment &attachment, bool desktop, std::function<void()> onRemove,
                           QWidget *parent = nullptr);
    // The thumbnail shows the picture (decoded off the UI thread; the icon tile until then).
    bool showsPicture() const { return m_showsPicture; }

private:
    void showPictureWhenDecoded(QLabel *thumb, QByteArray bytes, qreal dpr);

    bool m_showsPicture = false;
};

class ComposerAttachmentStrip : public QWidget {
    Q_OBJECT
public:
    ComposerAttachmentStrip(const QList<PendingAttachment> &attachments, bool desktop,
                            std::function<void(const QString &id)> onRemove, QWidget *parent = nullptr);
};

class ComposerQuoteBar : public QWidget {
    Q_OBJECT
public:
    ComposerQuoteBar(const MessageQuote &quote, std::function<void()> onCancel, QWidget *parent = nullptr);
};

// Desktop toolbar button: icon 19 in a 32 × 28 box, #5F6C7B with a callback, #B8C1CC without.
class ComposerToolbarButton : public QToolButton {
    Q_OBJECT
public:
    ComposerToolbarButton(const QString &tooltip, const QString &iconName, std::function<void()> onTap,
                          QWidget *parent = nullptr);
    QColor iconColour() const { return m_iconColour; }

private:
    QColor m_iconColour;
};

// Mobile composer button: icon 24 in a 34 × 34 round area.
class MobileComposerIconButton : public QToolButton {
    Q_OBJECT
public:
    MobileComposerIconButton(const QString &iconName, std::function<void()> onTap, QWidget *parent = nullptr);
};

// Back arrow of the mobile conversation header with the unread count badge (none at 0, "99+" from 100).
class ConversationBackButton : public QToolButton {
    Q_OBJECT
public:
    explicit ConversationBackButton(QWidget *parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    // The badge text; empty when no badge is drawn.
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};

// The names the conversation page uses for the same views.
using ComposerReplyBar = ComposerQuoteBar;
using UnreadBackButton = ConversationBackButton;

}  // namespace kestrin::messaging
