#pragma once
// The message list's column: its items stacked from the top at the column's width, with margins
// and no spacing. Only the items in the band the list shows (and items never laid out) are
// measured; the others keep the width and height they were last laid out at, and are laid out
// again when they come into the band (at a new width, or after their content changed). So a new width lays out the rows in view, not every row of a
// long conversation.

#include <QLayout>
#include <QList>
#include <QSize>

#include <functional>
#include <optional>

namespace kestrin::assistant {

class AiMessageColumnLayout : public QLayout {
public:
    explicit AiMessageColumnLayout(QWidget *parent = nullptr);
    ~AiMessageColumnLayout() override;

    void insertWidget(int index, QWidget *widget);
    // The part of the column the list shows, in the column's coordinates.
    void setShownBand(int top, int bottom);
    // Whether an item in the band was laid out at another width than the column's, or asks for
    // another height than it was laid out at (its content changed while it was out of the band).
    bool bandHasStaleItems() const;
    // Whether the widget has been laid out at the column's current width (a widget hidden on
    // purpose counts as done; a new one not shown yet does not).
    bool hasLaidOut(const QWidget *widget) const;
    // Called before an item is measured, to bring it up to the column's width.
    void setBeforeMeasure(std::function<void(QWidget *)> prepare) { m_beforeMeasure = std::move(prepare); }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Vertical; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void invalidate() override;
    // As wide as the column was last laid out: asking for it measures nothing anew.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Item {
        QLayoutItem *item = nullptr;
        QSize laidOut;  // the size it was last laid out at; invalid before the first time
    };
    // The height the item asks for at this width (measured only when its content or width changed).
    int measure(QLayoutItem *item, int width) const;
    // The height of each item in a column of this inner width, measuring only what must be.
    QList<int> plan(int width) const;

    QList<Item> m_items;
    int m_bandTop = 0;
    int m_bandBottom = 0;
    int m_width = -1;  // the inner width of the last layout
    mutable std::optional<QSize> m_knownHeight;  // the last heightForWidth: the width and its height
    std::function<void(QWidget *)> m_beforeMeasure;
};

}  // namespace kestrin::assistant
