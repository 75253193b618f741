// Items left to right, wrapping onto a new line when the next one does not fit; within a line the
// items stand on a common bottom edge.
#pragma once

#include <QLayout>
#include <QList>

namespace kestrin::ui {

class WrappingRowLayout : public QLayout {
public:
    // spacing: between items on a line and between lines.
    explicit WrappingRowLayout(int spacing, QWidget *parent = nullptr);
    ~WrappingRowLayout() override;

    void addItem(QLayoutItem *item) override;
    // Puts widget before the item at index (at the end when index is past the last).
    void insertWidget(int index, QWidget *widget);
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places (or only measures) the items in rect; answers the height used.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};

}  // namespace kestrin::ui
