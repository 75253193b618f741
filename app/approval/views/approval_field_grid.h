// Cells in lines of equal-width columns, the column count chosen from the grid's width; a cell
// marked wide takes a whole line. The overview cells, the form values and a business document's
// fields are laid out by it.
#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace kestrin::approval {

class ApprovalFieldGrid : public QWidget
{
    Q_OBJECT

public:
    using ColumnRule = std::function<int(int width)>;
    ApprovalFieldGrid(ColumnRule rule, int hGap, int vGap, QWidget *parent = nullptr);

    void addCell(QWidget *cell, bool wide = false);
    int columnsForWidth(int width) const { return qMax(1, m_rule(width)); }
    int columns() const { return columnsForWidth(width()); }
    QList<QWidget *> cells() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int arrange(int width, bool apply) const;

    struct Cell
    {
        QWidget *widget;
        bool wide;
    };
    ColumnRule m_rule;
    int m_hGap;
    int m_vGap;
    QList<Cell> m_cells;
};

}  // namespace kestrin::approval
