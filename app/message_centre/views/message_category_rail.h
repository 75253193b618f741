#pragma once
// The desktop message section's left column: the compose button, one destination per tab with its
// count badge, and the settings icon that waits for the Windows notification settings.

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace kestrin::message_centre {

struct RailItem {
    QString label;
    QString icon;          // outlined
    QString selectedIcon;  // filled
    qint64 badgeCount = 0;
};

const QList<RailItem> &railItems();

// One 60 × 54 destination (view key "desktop-message-destination-<index>").
class RailDestination : public QAbstractButton {
    Q_OBJECT
public:
    RailDestination(const RailItem &item, int index, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBadgeCount(qint64 count);
    QString badgeText() const;
    // The background now: selected #EAF2FC, hovered #F0F4F9, else none, reached over 200 ms.
    QColor backgroundColour() const { return m_background; }
    QSize sizeHint() const override { return {60, 54}; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor targetBackground() const;
    void fadeBackground();

    RailItem m_item;
    bool m_selected = false;
    bool m_hovered = false;
    QColor m_background = QColor(Qt::transparent);
    QVariantAnimation *m_fade;
    QTimer *m_tooltipDelay;  // the label shows as a tooltip 450 ms after the pointer came
};

// 76 px wide (view key "desktop-message-category-rail").
class MessageCategoryRail : public QWidget {
    Q_OBJECT
public:
    explicit MessageCategoryRail(QWidget *parent = nullptr);
    void setSelectedIndex(int index);
    // Counts of the conversations, notices, contacts and AI destinations.
    void setBadgeCounts(const QList<qint64> &counts);
    RailDestination *destination(int index) const { return m_destinations.value(index); }

Q_SIGNALS:
    void selected(int index);
    void composeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<RailDestination *> m_destinations;
};

}  // namespace kestrin::message_centre
