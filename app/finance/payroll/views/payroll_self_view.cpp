/*
 * Shows an employee's own pay for a chosen month, with the trend and the earlier months below it.
 * The view holds no logic for changing data: buttons and rows call the functions in
 * PayrollSelfViewActions, and new content arrives only through showState. That method compares the
 * state with the copies of what it last showed, returns if they match, and otherwise deletes and
 * rebuilds the month bar, the month part and the history. The trend card is the exception: it is
 * created once and afterwards only given new points. The free functions build the composition card
 * and the history table, and read nothing from the view.
 */
#include "app/finance/payroll/views/payroll_self_view.h"

#include "app/finance/payroll/views/payroll_elements.h"
#include "app/finance/payroll/views/payroll_record_views.h"
#include "app/finance/payroll/views/payroll_style.h"
#include "app/finance/payroll/views/payroll_trend_views.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace ps = payroll_style;
using kestrin::ui::formatAmount;

namespace {

// A headline amount with a faint outline in its accent colour. The accessible name joins label and
// figure, so a screen reader can announce both together.
QWidget *amountTile(const QString &label, Money amount, const QColor &accent, const QColor &background,
                    QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("payrollAmountTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    // name() writes a colour without its alpha, so the 16 percent outline has to be spelled out as
    // rgba components, while the opaque background can use the short form.
    QColor outline = accent;
    outline.setAlphaF(0.16);
    tile->setStyleSheet(QStringLiteral("QFrame#payrollAmountTile{background:%1;border:1px solid rgba(%2,%3,%4,%5);"
                                       "border-radius:12px;}")
                            .arg(background.name())
                            .arg(outline.red())
                            .arg(outline.green())
                            .arg(outline.blue())
                            .arg(outline.alphaF()));
    tile->setFixedHeight(86);
    tile->setAccessibleName(label + QLatin1Char(' ') + formatAmount(amount));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(5);
    // This stretch and the matching one at the end centre the two labels in the fixed height.
    column->addStretch(1);
    column->addWidget(payrollLabel(label, 12, 400, ps::kSecondary, tile));
    QLabel *value = payrollLabel(QStringLiteral("¥ ") + formatAmount(amount), 21, 700, accent, tile);
    value->setObjectName(QStringLiteral("payroll-tile-amount"));
    column->addWidget(value);
    column->addStretch(1);
    return tile;
}

// A history row that opens its record on a click, Return or Space.
class PayrollHistoryRowWidget final : public QFrame
{
public:
    // An empty function makes an inert row, which is how the header row is built: it takes no
    // keyboard focus and keeps the normal cursor.
    PayrollHistoryRowWidget(std::function<void()> open, QWidget *parent) : QFrame(parent), m_open(std::move(open))
    {
        if (m_open) {
            setFocusPolicy(Qt::StrongFocus);
            setCursor(Qt::PointingHandCursor);
        }
    }

protected:
    // Qt sends the release to the widget that got the press, even when the pointer has left it.
    // The position check lets the user cancel by dragging off the row before letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_open && rect().contains(event->position().toPoint()))
            m_open();
    }
    // Return and the keypad's Enter are separate key codes, so both are tested. Other keys go to
    // the base class, which leaves them unaccepted for the parent widgets to handle.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_open && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space))
            m_open();
        else
            QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> m_open;
};

// Builds the header and the data rows alike. Each row has its own grid, so the columns line up
// only because the margins, the spacing, the four equal stretches and the fixed last column are
// the same in all of them. Change these for both kinds of row together.
QWidget *historyRow(const QStringList &texts, bool header, bool selected, std::function<void()> open, QWidget *parent)
{
    auto *row = new PayrollHistoryRowWidget(std::move(open), parent);
    row->setObjectName(QStringLiteral("payrollHistoryRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    const QColor background = header ? ps::kEmptyBox : selected ? ps::kHistorySelected : ps::kWhite;
    row->setStyleSheet(QStringLiteral("QFrame#payrollHistoryRow{background:%1;border-top:1px solid #DDE4ED;}")
                           .arg(background.name()));
    row->setFixedHeight(header ? 38 : 44);
    row->setAccessibleName(texts.join(QLatin1Char(' ')));
    auto *layout = new QGridLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setHorizontalSpacing(8);
    const int weight = header ? 600 : 400;
    for (int i = 0; i < 4; ++i) {
        // value() gives an empty string past the end of the list, so a short list leaves blank
        // cells instead of failing.
        QLabel *cell = payrollLabel(texts.value(i), 12, weight, ps::kDark, row);
        // The first column holds the month and is left-aligned; the other three hold amounts,
        // right-aligned so that their digits line up.
        cell->setAlignment((i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        layout->addWidget(cell, 0, i);
        layout->setColumnStretch(i, 1);
    }
    // The link-coloured text is a plain label, not a button: the row as a whole is the click
    // target.
    QLabel *action = header ? payrollLabel(QStringLiteral("操作"), 12, 600, ps::kDark, row)
                            : payrollLabel(QStringLiteral("查看明细"), 12, 400, ps::kLink, row);
    action->setAlignment(Qt::AlignCenter);
    action->setFixedWidth(72);
    layout->addWidget(action, 0, 4);
    return row;
}

}  // namespace

// Splits the items by type, pairs them with the record's values through compositionLines, and
// leaves the arrangement to PayrollCompositionSections. The totals shown there are the record's
// stored ones.
QWidget *payrollCompositionCard(const PayrollRecord &record, const QList<PayrollItem> &items,
                                std::function<void()> openDetail, QWidget *parent)
{
    QFrame *card = payrollCard(parent);
    card->setObjectName(QStringLiteral("desktop-payroll-composition-card"));
    // Restricted to this card's object name, so the border isn't drawn around the labels and boxes
    // inside it, which are QFrames too.
    card->setStyleSheet(QStringLiteral("QFrame#desktop-payroll-composition-card{background:#FFFFFF;border:1px solid "
                                       "#DDE4ED;border-radius:12px;}"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(payrollLabel(QStringLiteral("工资构成"), 15, 700, ps::kDark, card), 1);
    auto *detail = new QPushButton(QStringLiteral("查看完整明细"), card);
    detail->setObjectName(QStringLiteral("desktop-payroll-open-detail"));
    detail->setIcon(kestrin::ui::materialIcon(QStringLiteral("open_in_new"), kestrin::ui::IconStyle::outlined, ps::kLink, 16));
    kestrin::ui::setButtonKind(detail, kestrin::ui::ButtonKind::text);
    // The function is captured by value, since the parameter is gone by the time of a click. The
    // test is needed because calling an empty std::function throws.
    QObject::connect(detail, &QPushButton::clicked, card, [openDetail] {
        if (openDetail)
            openDetail();
    });
    header->addWidget(detail);
    column->addLayout(header);
    column->addWidget(new PayrollCompositionSections(
        record, compositionLines(items, PayrollItemType::gross, record.grossValues),
        compositionLines(items, PayrollItemType::deduction, record.deductionValues), card));
    const QString remark = record.remark.value_or(QString());
    // Whitespace alone adds no label, so the card has no empty line under the sections.
    if (!remark.trimmed().isEmpty()) {
        QLabel *label = payrollLabel(QStringLiteral("备注：") + remark, 12, 400, ps::kSecondary, card);
        label->setObjectName(QStringLiteral("desktop-payroll-remark"));
        label->setWordWrap(true);
        column->addWidget(label);
    }
    return card;
}

// The header row is built even when there are no records; the caller decides whether an empty
// table is shown at all. payrollHistoryRows picks the rows and their order.
QWidget *payrollHistoryTable(const QList<PayrollRecord> &history, const QString &selectedMonth,
                             std::function<void(const PayrollRecord &)> open, QWidget *parent)
{
    QFrame *card = payrollCard(parent);
    card->setObjectName(QStringLiteral("desktop-payroll-history"));
    card->setStyleSheet(QStringLiteral("QFrame#desktop-payroll-history{background:#FFFFFF;border:1px solid "
                                       "#DDE4ED;border-radius:12px;}"));
    auto *column = new QVBoxLayout(card);
    // One pixel on each side keeps the rows from painting over the card's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    QLabel *title = payrollLabel(QStringLiteral("工资历史"), 15, 700, ps::kDark, card);
    title->setContentsMargins(15, 15, 15, 15);
    column->addWidget(title);
    column->addWidget(historyRow({QStringLiteral("发放月份"), QStringLiteral("应付工资"), QStringLiteral("扣除合计"),
                                  QStringLiteral("实发工资")},
                                 true, false, {}, card));
    for (const PayrollRecord &record : payrollHistoryRows(history)) {
        // The lambda keeps its own copy of the record, because the list being looped over ends
        // with the loop while the row stays clickable. It is never empty itself, so data rows take
        // focus even when no open function was given.
        QWidget *row = historyRow({record.payrollMonth, formatAmount(record.grossTotal),
                                   formatAmount(record.deductionTotal), formatAmount(record.netSalary)},
                                  false, record.payrollMonth == selectedMonth,
                                  [open, record] {
                                      if (open)
                                          open(record);
                                  },
                                  card);
        row->setObjectName(QStringLiteral("desktop-payroll-history-row-") + record.payrollMonth);
        // Stores on the row whether it is the selected month, readable from outside without
        // looking at its colours.
        row->setProperty("selectedMonth", record.payrollMonth == selectedMonth);
        column->addWidget(row);
    }
    return card;
}

// Sets up only the empty column. Nothing is visible until the first showState call, which fills
// it.
PayrollSelfView::PayrollSelfView(PayrollSelfViewActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("desktop-payroll-self-view"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
}

// The date matters only through whether a next month can be reached, so a later day that leaves
// this unchanged causes no rebuild.
void PayrollSelfView::showState(const PayrollPageState &state, QDate today)
{
    const bool nextShown = payrollNextMonthAvailable(state.selectedMonth(), today);
    // m_built is needed for the first call: an empty state with no month, no history and no items
    // equals the members' initial values and would otherwise be taken as already shown.
    if (m_built && m_shownMonth == state.selectedMonth() && m_nextShown == nextShown
        && m_shownHistory == state.myHistory() && m_shownItems == state.items())
        return;
    m_built = true;
    // The copies are taken before anything is built, because the code below reads them instead of
    // the state. They are also what the next call compares against.
    m_shownMonth = state.selectedMonth();
    m_nextShown = nextShown;
    m_shownHistory = state.myHistory();
    m_shownItems = state.items();
    // Deleting a widget also takes it out of the layout, which the fixed positions used below
    // depend on. After this only the trend card can be left, at position 0; inserting the bar at 0
    // and the month part at 1 moves it back to 2, and the history follows at 3. On the first call
    // the pointers are null and delete does nothing.
    delete m_monthBar;
    delete m_month;
    delete m_history;
    // The bar and the month part are always assigned again below, but the history is skipped when
    // there are no records. Without this reset the next call would delete the old table a second
    // time.
    m_history = nullptr;

    QFrame *bar = payrollCard(this);
    bar->setObjectName(QStringLiteral("desktop-payroll-month-bar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 12, 16, 12);
    // An empty function stands for a next month that isn't available, so the selector is told by
    // the missing action and not by a separate flag.
    PayrollMonthSelectorActions monthActions{m_actions.previousMonth, nextShown ? m_actions.nextMonth : nullptr,
                                             m_actions.pickMonth};
    barRow->addWidget(payrollMonthSelector(QStringLiteral("工资发放月份"), m_shownMonth, monthActions, bar));
    barRow->addStretch(1);
    auto *refresh = new QPushButton(QStringLiteral("刷新"), bar);
    refresh->setObjectName(QStringLiteral("desktop-payroll-self-refresh"));
    refresh->setIcon(kestrin::ui::materialIcon(QStringLiteral("refresh"), kestrin::ui::IconStyle::outlined, ps::kLink, 16));
    kestrin::ui::setButtonKind(refresh, kestrin::ui::ButtonKind::outlined);
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (m_actions.reload)
            m_actions.reload();
    });
    barRow->addWidget(refresh);
    m_monthBar = bar;
    m_column->insertWidget(0, bar);

    // Empty when the history has no record for the shown month; the empty state then takes the
    // place of the tiles and the composition card, in the same layout position.
    const std::optional<PayrollRecord> record = currentMonthRecord(m_shownHistory, m_shownMonth);
    if (!record) {
        m_month = payrollEmptyState(QStringLiteral("当前月份暂无工资记录"),
                                    QStringLiteral("工资表生成并完成发放后，可在这里查看工资构成和历史趋势。"), {}, {}, this);
    } else {
        m_month = new QWidget(this);
        auto *column = new QVBoxLayout(m_month);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(12);
        tiles->addWidget(amountTile(QStringLiteral("应付工资"), record->grossTotal, ps::kGross, ps::kGrossBackground, m_month), 1);
        tiles->addWidget(
            amountTile(QStringLiteral("扣除合计"), record->deductionTotal, ps::kDeduction, ps::kDeductionBackground, m_month), 1);
        tiles->addWidget(amountTile(QStringLiteral("实发工资"), record->netSalary, ps::kNet, ps::kNetBackground, m_month), 1);
        column->addLayout(tiles);
        // The record is copied into the lambda, since the optional it comes from ends with this
        // call. The items come from the copy kept in the view.
        column->addWidget(payrollCompositionCard(*record, m_shownItems,
                                                 [open = m_actions.openDetail, record = *record] {
                                                     if (open)
                                                         open(record);
                                                 },
                                                 m_month));
    }
    m_column->insertWidget(1, m_month);

    const QList<PayrollTrendPoint> points = payrollTrendPoints(m_shownHistory);
    // Kept across rebuilds and only given new points, so callers may hold on to the pointer from
    // trendCard(), which is null before the first showState.
    if (!m_trend) {
        m_trend = new PayrollTrendCard(points, true, this);
        m_column->insertWidget(2, m_trend);
    } else {
        m_trend->setPoints(points);
    }
    // Hidden rather than deleted when there is nothing to plot, so the card is still there when
    // points arrive later.
    m_trend->setVisible(!points.isEmpty());

    // Tests the whole history, not the month's record: a month without pay still shows the table
    // of the other months.
    if (!m_shownHistory.isEmpty()) {
        m_history = payrollHistoryTable(m_shownHistory, m_shownMonth, m_actions.openDetail, this);
        m_column->insertWidget(3, m_history);
    }
}

}  // namespace kestrin::finance
