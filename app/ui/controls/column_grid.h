// Children in rows of equal-width columns, the column count chosen from the available width.
// The grids of the business pages (metric cards, quick entries, form fields) are all this one.
#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

namespace kestrin::ui {

class ColumnGrid : public QWidget {
    Q_OBJECT
public:
    using ColumnRule = std::function<int(int width)>;
    explicit ColumnGrid(ColumnRule rule, int hGap, int vGap, QWidget *parent = nullptr);

    void setColumnRule(ColumnRule rule);
    void addItem(QWidget *item);
    // The item covers span columns (at least 1, at most the column count); items flow left to
    // right and wrap when the next one does not fit.
    void setItemSpan(QWidget *item, int span);
    void clearItems();
    // Replaces the items in this order; items left out are deleted later, kept ones stay as they are.
    void setItems(const QList<QWidget *> &items);
    QList<QWidget *> items() const { return m_items; }
    // 0: each row as high as its tallest item's height for its width.
    void setItemHeight(int height);
    int columnsForWidth(int width) const { return qMax(1, m_rule(width)); }
    int columns() const { return columnsForWidth(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int layoutItems(int width, bool apply) const;

    ColumnRule m_rule;
    int m_hGap;
    int m_vGap;
    int m_itemHeight = 0;
    QList<QWidget *> m_items;
    QHash<const QWidget *, int> m_spans;
};

// The business form fields: 3 columns from 3 × min + 28, 2 from 2 × min + 14, else 1; gaps of 14.
int responsiveFieldColumns(int width, int minItemWidth);
ColumnGrid *newResponsiveFieldGrid(int minItemWidth, QWidget *parent = nullptr);

}  // namespace kestrin::ui
