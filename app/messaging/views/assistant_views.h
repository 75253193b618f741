// The assistant's small views: header buttons, prompt chips and suggestion tiles, the composer's
// square send/stop button, and the cards with which the assistant shows structured results. Each
// shows its inputs and calls only the callback it was given.
#pragma once

#include "app/ui/controls/value_chip.h"

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace kestrin::messaging {

// A frame that calls its callback when clicked.
class TapFrame : public QFrame {
    Q_OBJECT
public:
    explicit TapFrame(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
};

// A light tile with the icon above the small label ("历史", "新建", "更多").
class AssistantHeaderButton : public QToolButton {
    Q_OBJECT
public:
    AssistantHeaderButton(const QString &iconName, const QString &label, std::function<void()> onTap,
                          QWidget *parent = nullptr);
};

// The label in a light box with a thin border.
class AssistantOutlineChip : public TapFrame {
    Q_OBJECT
public:
    AssistantOutlineChip(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
};

// A 42 px rounded square in the background colour with the icon in the icon colour.
class SquareIconButton : public QToolButton {
    Q_OBJECT
public:
    SquareIconButton(const QString &iconName, const QColor &background, const QColor &iconColour,
                     std::function<void()> onTap, QWidget *parent = nullptr);
};

// The label (outside text, shown as written) in a bordered box; a primary action looks stronger.
class CardActionButton : public QPushButton {
    Q_OBJECT
public:
    CardActionButton(const QString &label, bool primary, std::function<void()> onTap, QWidget *parent = nullptr);
};

// Bold text on a fully rounded pill in the given colours.
using PillBadge = ui::ValueChip;

// The small grey label above the bold value in a light bordered box.
class MetricTile : public QFrame {
    Q_OBJECT
public:
    MetricTile(const QString &label, const QString &value, QWidget *parent = nullptr);
};

struct ResultCardInput {
    QString title;
    QList<QWidget *> children;
    QString badgeText;
    QColor badgeBackground;
    QColor badgeForeground;
    QString highlightLabel;
    QString highlightValue;
    QWidget *extra = nullptr;
};

// A white bordered card: bold title with an optional badge, an optional highlight box, the extra
// view, then the children in order.
class ResultCard : public QFrame {
    Q_OBJECT
public:
    explicit ResultCard(const ResultCardInput &input, QWidget *parent = nullptr);
};

// A tappable row: sparkle icon in a light-blue square, title over subtitle, chevron at the right.
class SuggestionTile : public TapFrame {
    Q_OBJECT
public:
    SuggestionTile(const QString &title, const QString &subtitle, bool compact, std::function<void()> onTap,
                   QWidget *parent = nullptr);
};

// The label, one line with an ellipsis, on a light box; 10.5 px text when compact, else 11.
class PromptChip : public TapFrame {
    Q_OBJECT
public:
    PromptChip(const QString &label, bool compact, std::function<void()> onTap, QWidget *parent = nullptr);
};

}  // namespace kestrin::messaging
