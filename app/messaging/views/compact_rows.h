// The compact panel's rows of the conversation and notice lists. Each is drawn by a painter
// function over plain data (the lists' delegates call it) and has a small tappable widget shell.
#pragma once

#include "app/messaging/views/im_avatar_painter.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace kestrin::messaging {

struct CompactConversationRowLook {
    QString title;
    QString preview;
    QString timeLabel;
    QColor avatarColour;
    bool pinned = false;
    QString avatarUrl;
    QList<AvatarMemberItem> groupAvatarItems;
    QString unreadText;
};

inline constexpr int kCompactConversationRowHeight = 72;
// Avatar 42, the title's first character, corner factor 0.1, the unread text as its badge.
ImAvatarLook compactConversationAvatar(const CompactConversationRowLook &look);
// Where the avatar stands in a row drawn into rect.
QRectF compactConversationAvatarRect(const QRectF &rect);
void paintCompactConversationRow(QPainter &painter, const QRectF &rect, const CompactConversationRowLook &look,
                                 bool hovered);

struct CompactNoticeRowLook {
    QString icon;   // a short text, usually an emoji
    QString title;
    QString body;
    QString timeLabel;
    QColor tint;
};

inline constexpr int kCompactNoticeRowHeight = 64;
void paintCompactNoticeRow(QPainter &painter, const QRectF &rect, const CompactNoticeRowLook &look, bool hovered);

// A widget that draws one row with a painter function and calls the tap callback on a click.
class PaintedTapRow : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRectF &, bool hovered)>;
    PaintedTapRow(int height, Painter paint, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Painter m_paint;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

class AvatarImageLoads;

class CompactConversationRow : public PaintedTapRow {
    Q_OBJECT
public:
    CompactConversationRow(const CompactConversationRowLook &look, std::function<void()> onTap, QWidget *parent = nullptr);
    const CompactConversationRowLook &look() const { return m_look; }

private:
    CompactConversationRowLook m_look;
    AvatarImageLoads *m_loads;
};

class CompactNoticeRow : public PaintedTapRow {
    Q_OBJECT
public:
    CompactNoticeRow(const CompactNoticeRowLook &look, std::function<void()> onTap, QWidget *parent = nullptr);
};

}  // namespace kestrin::messaging
