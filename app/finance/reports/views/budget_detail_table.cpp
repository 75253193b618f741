/*
 * Shows budget rows in an eight-column table. setRows takes the rows and works out once for each
 * whether it can be opened and which figures it shows, so painting only reads stored values. These
 * stores share the row number and must stay equally long. The view divides its width by fixed
 * shares and passes a clicked row to its callback.
 */
#include "app/finance/reports/views/budget_detail_table.h"

#include "app/finance/reports/report_style.h"

#include <QHeaderView>

namespace kestrin::finance::reports {

namespace {

// One share per column, from item name to action. They sum to 106, not 100, so resizeEvent adds
// them up instead of assuming a total.
constexpr int kFlex[8] = {24, 10, 14, 14, 14, 11, 11, 8};
constexpr int kRowHeight = 42;

}  // namespace

// The parent ids come from allRows, not rows, so a category whose children are filtered out of
// view is still known as a parent.
void BudgetDetailModel::setRows(const Json &rows, const Json &allRows, const QString &scope, std::optional<qint64> loadingCategoryId)
{
    // The reset brackets the whole change, because the row stores disagree in length until the
    // loop has finished.
    beginResetModel();
    m_rows = listOfMaps(rows);
    m_scope = scope;
    m_loadingCategoryId = loadingCategoryId;
    m_canOpen.clear();
    m_figures.clear();
    const QSet<qint64> parents = parentCategoryIds(allRows);
    for (const Json &row : m_rows) {
        m_canOpen.append(canOpenCategoryDetail(row, parents));
        m_figures.append(budgetRowFigures(row, scope));
    }
    endResetModel();
}

bool BudgetDetailModel::isRowLoading(int row) const
{
    // Rows match by category id, not by position, so the mark stays on the right row after
    // filtering.
    return m_loadingCategoryId && backend::readJsonInt(backend::jsonAt(m_rows.at(size_t(row)), "categoryId")) == *m_loadingCategoryId;
}

QString BudgetDetailModel::cellText(int row, int column) const
{
    const Json &record = m_rows.at(size_t(row));
    const BudgetRowFigures &figures = m_figures.at(row);
    switch (column) {
    case 0:
        return trimmedOr(backend::jsonAt(record, "itemName"), QStringLiteral("-"));
    case 1:
        return budgetItemTypeLabel(backend::jsonAt(record, "itemType"));
    case 2:
        return figures.budget;
    case 3:
        return figures.actual;
    case 4:
        return figures.variance;
    case 5:
        return figures.rate;
    case 6:
        return trimmedOr(backend::jsonAt(record, "status"), QStringLiteral("-"));
    default:
        // Loading is tested first, so an openable row shows 加载中 instead of 明细 while its detail is
        // fetched.
        if (isRowLoading(row))
            return QStringLiteral("加载中");
        return m_canOpen.at(row) ? QStringLiteral("明细") : QStringLiteral("-");
    }
}

QVariant BudgetDetailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), column);
    case Qt::AccessibleTextRole:
        // The item name is added because the action text is the same on many rows: an item 差旅费
        // reads "明细 差旅费".
        if (column == kActionColumn)
            return cellText(index.row(), column) + QLatin1Char(' ') + cellText(index.row(), 0);
        return cellText(index.row(), column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((column >= 2 && column <= 5 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return column == kActionColumn && m_canOpen.at(index.row()) ? style::kLink : style::kInk;
    case Qt::BackgroundRole:
        return index.row() % 2 ? style::kRowStripe : style::kWhite;
    case Qt::FontRole:
        if (column == 0 || (column == kActionColumn && m_canOpen.at(index.row()))) {
            QFont font;
            font.setPixelSize(12);
            font.setWeight(QFont::DemiBold);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant BudgetDetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const QString prefix = m_scope == QLatin1String("month") ? QStringLiteral("本月") : QStringLiteral("累计");
    const QStringList headers{QStringLiteral("预算项目"), QStringLiteral("类型"), prefix + QStringLiteral("预算"), prefix + QStringLiteral("实际"),
                              QStringLiteral("偏差"), QStringLiteral("执行率"), QStringLiteral("状态"), QStringLiteral("操作")};
    return headers.value(section);
}

BudgetDetailTable::BudgetDetailTable(std::function<void(const Json &)> onOpen, QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("desktop-budget-execution-table"));
    m_model = new BudgetDetailModel(this);
    setModel(m_model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumHeight(kRowHeight);
    setStyleSheet(QStringLiteral("QTableView{%1border-radius:8px;font-size:12px;}QHeaderView::section{%2%3border:none;padding:0 6px;}")
                      .arg(style::borderCss(style::kTableBorder), style::fillCss(style::kTableHeaderSurface), style::textCss(11, 600, style::kSlate)));
    // The flex shares as stretch: columns keep their proportions at any width.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The checks run at click time against the model's current rows. The callback gets a reference
    // into the model, valid only until the next setRows.
    connect(this, &QTableView::clicked, this, [this, onOpen = std::move(onOpen)](const QModelIndex &index) {
        if (index.column() != BudgetDetailModel::kActionColumn || !m_model->canOpen(index.row()) || m_model->isRowLoading(index.row()))
            return;
        if (onOpen)
            onOpen(m_model->rowAt(index.row()));
    });
}

// Widths come from the viewport, which leaves out the frame and a visible vertical scroll bar.
// Division rounds down: at 800 pixels the first column gets 800 * 24 / 106 = 181, and all eight
// take 797, leaving 3 at the right edge.
void BudgetDetailTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    const int width = viewport()->width();
    int total = 0;
    for (const int flex : kFlex)
        total += flex;
    for (int column = 0; column < 8; ++column)
        setColumnWidth(column, width * kFlex[column] / total);
}

// The rectangle moves with scrolling and is empty for a row the model does not have.
QRect BudgetDetailTable::actionRect(int row) const { return visualRect(m_model->index(row, BudgetDetailModel::kActionColumn)); }

}  // namespace kestrin::finance::reports
