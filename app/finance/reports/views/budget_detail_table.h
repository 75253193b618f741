// The budget execution detail as model and view: rows painted by the table view from the model
// (plans hold hundreds of items), the 操作 cell a hit area answering with its accessible name.
#pragma once

#include "app/finance/reports/budget_rules.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>

namespace kestrin::finance::reports {

class BudgetDetailModel : public QAbstractTableModel
{
public:
    static constexpr int kActionColumn = 7;

    explicit BudgetDetailModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // rows: the visible rows; allRows: every detail row (for the leaf test).
    void setRows(const Json &rows, const Json &allRows, const QString &scope, std::optional<qint64> loadingCategoryId);
    const Json &rowAt(int row) const { return m_rows.at(size_t(row)); }
    bool canOpen(int row) const { return m_canOpen.value(row); }
    bool isRowLoading(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 8; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString cellText(int row, int column) const;

    Json m_rows = Json::array();
    QList<bool> m_canOpen;
    QList<BudgetRowFigures> m_figures;
    QString m_scope = QStringLiteral("month");
    std::optional<qint64> m_loadingCategoryId;
};

class BudgetDetailTable : public QTableView
{
    Q_OBJECT
public:
    // onOpen gets the row of a tapped 明细 cell (leaf rows that are not loading).
    BudgetDetailTable(std::function<void(const Json &)> onOpen, QWidget *parent = nullptr);
    BudgetDetailModel *detailModel() const { return m_model; }
    // The 操作 cell of a row, in viewport coordinates.
    QRect actionRect(int row) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BudgetDetailModel *m_model;
};

}  // namespace kestrin::finance::reports
