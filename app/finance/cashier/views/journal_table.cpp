/*
 * Shows journal rows in a table whose six columns depend on one mode flag kept by the model. The
 * view's setRows hands rows and mode to the model first and then refits widths and height, which
 * are worked out from the model's new state. A resize refits the widths alone. Mouse moves restart
 * a timer, and when it runs out the view looks up the cell under the last point and shows its text
 * if it was cut.
 */
#include "app/finance/cashier/views/journal_table.h"

#include "app/finance/cashier/views/cashier_views.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/amount_format.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

namespace kestrin::finance {

namespace {

constexpr int kJournalRowHeight = 48;
constexpr int kJournalHeaderHeight = 42;
// Must equal the 12px side padding of the item rule in the view's style sheet, because cutTextAt
// subtracts it to find the room a text has.
constexpr int kCellPadding = 12;

QString journalAmountText(const Money &amount) { return amount.isZero() ? QStringLiteral("-") : kestrin::ui::formatAmount(amount); }

}  // namespace

JournalTableModel::JournalTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void JournalTableModel::setRows(const QList<JournalTableRow> &rows, bool allAccounts)
{
    // The mode is compared as well, since the same rows read differently under the other set of
    // columns.
    if (rows == m_rows && allAccounts == m_allAccounts)
        return;
    // Rows and mode change together between begin and end: data() needs both to interpret a cell,
    // and the view must not read a mix of old and new.
    beginResetModel();
    m_rows = rows;
    m_allAccounts = allAccounts;
    endResetModel();
}

QList<int> JournalTableModel::columnFlex() const
{
    // Listed in column order and adding up to 100 in both modes. fitColumns divides by the sum, so
    // the numbers count as ratios, but each list needs as many entries as columnCount reports.
    return m_allAccounts ? QList<int>{14, 18, 24, 20, 12, 12} : QList<int>{15, 26, 22, 12, 12, 13};
}

// A valid parent is a cell, and the cells of a flat table have no children, hence 0 here and in
// columnCount.
int JournalTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int JournalTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 6; }

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const QStringList all{"日期", "资金账户", "对方名称", "摘要", "收入", "支出"};
    static const QStringList ledger{"日期", "对方名称", "摘要", "收入", "支出", "余额"};
    if (role == Qt::DisplayRole)
        return (m_allAccounts ? all : ledger).value(section);
    // The amounts start at section 4 when the account column is there and at 3 in the ledger,
    // matching the cells that data() aligns right.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section >= (m_allAccounts ? 4 : 3) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant JournalTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const JournalTableRow &row = m_rows[index.row()];
    // The columns of both modes as one list: all accounts skip none, the ledger skips the account.
    enum Column { date, account, counterparty, remark, income, expense, balance };
    static constexpr Column kAll[] = {date, account, counterparty, remark, income, expense};
    static constexpr Column kLedger[] = {date, counterparty, remark, income, expense, balance};
    // Turns the visible position into its meaning: position 3 is the remark with all accounts and
    // the income in the ledger. Both arrays have six entries, so they have to change together with
    // columnCount.
    const Column column = (m_allAccounts ? kAll : kLedger)[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (column) {
        case date:
            return formatJournalDate(row.date);
        case account:
            return row.account;
        case counterparty:
            return row.counterparty;
        case remark:
            // Trimming serves the test only: a remark of blanks reads "-", any other keeps its
            // outer spaces.
            return row.remark.trimmed().isEmpty() ? QStringLiteral("-") : row.remark;
        case income:
            return journalAmountText(row.income);
        case expense:
            return journalAmountText(row.expense);
        case balance:
            return kestrin::ui::formatAmount(row.balance.value_or(Money()));
        }
        return {};
    case Qt::TextAlignmentRole:
        // Relies on the order of the enum, where income, expense and balance come last, so one
        // comparison covers the amounts of both modes.
        return QVariant::fromValue((column >= income ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // A zero amount, shown as "-", falls through to the normal text colour; the same holds for
        // the expense below.
        if (column == income && !row.income.isZero())
            return QColor(kCashierIncome);
        if (column == expense && !row.expense.isZero())
            return QColor(kCashierExpense);
        return QColor(0xFF1D2939);
    case Qt::FontRole:
        if (column == balance) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    return {};
}

JournalTableView::JournalTableView(QWidget *parent) : QTableView(parent), m_model(new JournalTableModel(this))
{
    setObjectName(QStringLiteral("desktop-cashier-journal-responsive-table"));
    setModel(m_model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events arrive only while a button is held, and plain hovering would
    // never start the tooltip timer.
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kJournalRowHeight);
    horizontalHeader()->setFixedHeight(kJournalHeaderHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setStyleSheet(QStringLiteral("QTableView{background:#FFFFFF;border:none;}"
                                 "QTableView::item{border-bottom:1px solid #EEF1F5;padding:0 12px;}"
                                 "QHeaderView::section{background:#F7F9FC;color:#5F6C7B;font-weight:700;border:none;"
                                 "border-bottom:1px solid #DDE4ED;padding:0 12px;}"));
    m_toolTipTimer = new QTimer(this);
    // Each move starts the timer again, so it fires once the pointer has rested for the whole
    // interval.
    m_toolTipTimer->setSingleShot(true);
    m_toolTipTimer->setInterval(kToolTipDelayMs);
    connect(m_toolTipTimer, &QTimer::timeout, this, [this] {
        // The text is looked up when the timer fires and not when it starts, so rows replaced
        // during the wait are read as they now stand.
        const QString text = cutTextAt(m_hoverPoint);
        if (!text.isEmpty())
            QToolTip::showText(viewport()->mapToGlobal(m_hoverPoint), kestrin::ui::plainToolTip(text), viewport());
    });
}

void JournalTableView::setRows(const QList<JournalTableRow> &rows, bool allAccounts)
{
    m_model->setRows(rows, allAccounts);
    fitColumns();
    fitHeight();
}

QString JournalTableView::cutTextAt(QPoint viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid() || index.column() != m_model->counterpartyColumn())
        return QString();
    const QString text = index.data().toString();
    // A column 150 wide leaves 150 - 24 = 126 for text: a text 127 wide counts as cut, one of 126
    // does not.
    const int room = columnWidth(index.column()) - 2 * kCellPadding;
    return fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

void JournalTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The sections are fixed and follow no width by themselves, so the new width has to be shared
    // out here.
    fitColumns();
}

bool JournalTableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        return true;  // only the timer's tooltip, and only for a cut counterparty
    case QEvent::MouseMove:
        m_hoverPoint = static_cast<QMouseEvent *>(event)->position().toPoint();
        // A tooltip still on screen belongs to the previous point, so it goes before the wait
        // begins again.
        QToolTip::hideText();
        m_toolTipTimer->start();
        break;
    case QEvent::Leave:
        // After the pointer has left, m_hoverPoint is out of date; a timer left running could show
        // a tooltip for a cell the mouse is no longer on.
        m_toolTipTimer->stop();
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void JournalTableView::fitColumns()
{
    const QList<int> flex = m_model->columnFlex();
    int sum = 0;
    for (int part : flex)
        sum += part;
    const int width = viewport()->width();
    int used = 0;
    for (int column = 0; column < flex.size(); ++column) {
        // Integer division drops fractions, so the last column takes what is left and the widths
        // add up to the viewport. At width 1010 with all accounts the first five get 141, 181,
        // 242, 202 and 121, together 887, and the last gets 123.
        const int share = column + 1 == flex.size() ? width - used : width * flex[column] / sum;
        setColumnWidth(column, share);
        used += share;
    }
}

// Three rows give 42 + 3 * 48 + 2 = 188; an empty table keeps 44.
void JournalTableView::fitHeight()
{
    // The page scrolls, not the table: it is as high as its lines.
    setFixedHeight(kJournalHeaderHeight + kJournalRowHeight * m_model->rowCount() + 2);
}

}  // namespace kestrin::finance
