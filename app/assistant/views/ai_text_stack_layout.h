#pragma once
// A column that stacks its items from the top, each as high as it asks for at the column's width,
// with no margins or spacing. It never squeezes nor stretches an item to fit its own height: while
// a growing last item waits for the widgets around to make room, it reaches past the bottom, and
// the items above it stay where they were painted.

#include <QLayout>
#include <QList>

#include <optional>

namespace kestrin::assistant {

class AiTextStackLayout : public QLayout {
public:
    explicit AiTextStackLayout(QWidget *parent = nullptr);
    ~AiTextStackLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    static int itemHeight(QLayoutItem *item, int width);

    QList<QLayoutItem *> m_items;
    mutable std::optional<QSize> m_knownHeight;  // (width, height) last measured
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSize;
};

}  // namespace kestrin::assistant
