/*
 * Builds the visual pieces of the cashier page from plain records and keeps no business data
 * beyond the copies its click handlers hold. The two panel functions lay out one row per record
 * through the row helpers in the unnamed namespace, and are meant to be called again with new
 * records, since nothing here updates a built panel. Only the toolbar changes in place, through
 * setState(). User actions leave as signals from the toolbar and as std::function callbacks from
 * the panels. The accounts panel takes its height from its row count, while the recent panel is
 * given a height and fits its rows into it.
 */
#include "app/finance/cashier/views/cashier_workbench_parts.h"

#include "app/finance/cashier/cashier_workbench_state.h"
#include "app/finance/cashier/views/cashier_views.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/format/date_format.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace colors = kestrin::ui::colors;

namespace {

// A minimum, not a fixed height: the account rows share what the panel's fixed height leaves them,
// each with a stretch of 1.
constexpr int kAccountRowHeight = 70;
// Rows are fixed to this height. visibleRecentRows() receives the body height and the journal
// count but not this value, so check it against that function before changing it.
constexpr int kRecentRowHeight = 63;
constexpr int kPanelChromeHeight = 58;  // header band 56 and the card's two border lines

QFrame *cashierDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#DDE4ED;border:none;"));
    return line;
}

// The Ignored horizontal policy takes the text's own width out of the layout's reckoning. Without
// it a long name or amount could widen the row and the panel around it; with it the label takes
// the width it is given and cuts the text there.
kestrin::ui::ElidedLabel *cashierElided(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new kestrin::ui::ElidedLabel(text, parent);
    label->setStyleSheet(style);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The comparison is exact and case-sensitive, so an empty or unknown type gets the same icon as
// the remaining accounts.
QString cashierAccountIcon(const QString &type)
{
    if (type == QLatin1String("CASH"))
        return QStringLiteral("payments");
    if (type == QLatin1String("PLATFORM"))
        return QStringLiteral("devices");
    return QStringLiteral("account_balance");
}

// The row's own name and those of its two buttons end in the account id, while the labels inside
// carry the same name in each row. Look a label up from its row, not from the panel.
QWidget *cashierAccountRow(const FundBalanceRow &balance, const CashierAccountActions &actions, QWidget *parent)
{
    const FundAccount &account = balance.account;
    const QString id = QString::number(account.id);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("desktop-cashier-account-row-") + id);
    row->setMinimumHeight(kAccountRowHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 12, 8);
    line->setSpacing(12);
    line->addWidget(cashierIconTile(cashierAccountIcon(account.accountType), QColor(colors::kPrimary), QColor(colors::kPrimaryContainer), 40, row));

    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *name = cashierElided(accountDisplayName(account), QStringLiteral("font-weight:700;color:#1D2939;"), row);
    name->setObjectName(QStringLiteral("desktop-cashier-account-name"));
    // The name has the stretch and the tag has none, so when the row is narrow the name is cut and
    // the tag keeps its width.
    nameLine->addWidget(name, 1);
    auto *tag = new CashierAccountTypeTag(accountTypeLabel(account.accountType), row);
    tag->setObjectName(QStringLiteral("desktop-cashier-account-type"));
    nameLine->addWidget(tag);
    names->addLayout(nameLine);
    auto *subtitle = cashierElided(accountSubtitle(account), QStringLiteral("color:#8B98A9;font-size:11px;"), row);
    subtitle->setObjectName(QStringLiteral("desktop-cashier-account-subtitle"));
    names->addWidget(subtitle);
    // The names and the figures share the width left by the icon and buttons 5 : 4. Of 270 pixels,
    // the names get 150 and the figures 120, as long as the type tag fits in its part.
    line->addLayout(names, 5);

    auto *figures = new QVBoxLayout;
    figures->setSpacing(4);
    auto *ending = cashierElided(kestrin::ui::formatAmount(balance.periodEndingBalance), QStringLiteral("font-weight:700;color:#1D2939;"), row);
    ending->setObjectName(QStringLiteral("desktop-cashier-account-balance"));
    ending->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *flows = cashierElided(QStringLiteral("流入 ") + kestrin::ui::formatAmount(balance.periodInAmount) + QStringLiteral("  流出 ") +
                             kestrin::ui::formatAmount(balance.periodOutAmount),
                         QStringLiteral("color:#8B98A9;font-size:10px;"), row);
    flows->setObjectName(QStringLiteral("desktop-cashier-account-flows"));
    flows->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(ending);
    figures->addWidget(flows);
    line->addLayout(figures, 4);

    QPushButton *record = cashierIconButton(QStringLiteral("add_card"), QStringLiteral("记一笔"),
                                            QStringLiteral("desktop-cashier-account-record-") + id, row);
    QPushButton *journal = cashierIconButton(QStringLiteral("receipt_long"), QStringLiteral("查看流水"),
                                             QStringLiteral("desktop-cashier-account-journal-") + id, row);
    line->addWidget(record);
    line->addWidget(journal);
    // The balance and the callbacks are captured by value because a click comes long after this
    // function has returned and its reference parameters may be gone. Whatever the callbacks
    // themselves refer to must live as long as the row. An empty callback is skipped, since
    // calling an empty std::function throws.
    QObject::connect(record, &QPushButton::clicked, row, [balance, actions] {
        if (actions.recordEntry)
            actions.recordEntry(balance);
    });
    QObject::connect(journal, &QPushButton::clicked, row, [balance, actions] {
        if (actions.viewJournal)
            actions.viewJournal(balance);
    });
    return row;
}

QWidget *cashierRecentRow(const FundJournalEntry &entry, QWidget *parent)
{
    const bool in = entry.direction == QLatin1String(kDirectionIn);
    const bool out = entry.direction == QLatin1String(kDirectionOut);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("desktop-cashier-recent-row-") + QString::number(entry.id));
    row->setFixedHeight(kRecentRowHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(12);
    // Only the incoming direction is tested here, so an unknown direction gets the outgoing arrow
    // and colours.
    line->addWidget(cashierIconTile(in ? QStringLiteral("south_west") : QStringLiteral("north_east"),
                                    QColor(in ? kCashierIncome : kCashierExpense),
                                    QColor(in ? kCashierIncomeGround : kCashierExpenseGround), 36, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *counterparty = cashierElided(entry.counterparty, QStringLiteral("font-weight:600;color:#1D2939;"), row);
    counterparty->setObjectName(QStringLiteral("desktop-cashier-recent-counterparty"));
    auto *when = cashierElided(formatJournalDateTime(entry.businessDate) + QStringLiteral(" · ") + entry.accountCode,
                        QStringLiteral("color:#8B98A9;font-size:11px;"), row);
    when->setObjectName(QStringLiteral("desktop-cashier-recent-date"));
    texts->addWidget(counterparty);
    texts->addWidget(when);
    line->addLayout(texts, 1);
    // The amount is a plain label without stretch, so it shows in full and the counterparty and
    // date column gives way.
    auto *amount = kestrin::ui::plainTextLabel(signedJournalAmount(entry), row);
    amount->setObjectName(QStringLiteral("desktop-cashier-recent-amount"));
    // "IN" green; "OUT" and anything else red.
    amount->setStyleSheet(QStringLiteral("font-weight:700;color:%1;").arg(QColor(in ? kCashierIncome : kCashierExpense).name()));
    // Keeps apart what the colour merges: an unknown direction is painted red like an outgoing one
    // but reads "other" here.
    amount->setProperty("direction", in ? "in" : (out ? "out" : "other"));
    line->addWidget(amount);
    return row;
}

}  // namespace

// Makes the date button without text, so setState() has to run once before the toolbar shows a
// cut-off date. The button signals are wired straight to the toolbar's own signals; the owner does
// the work and reports loading back through setState().
CashierToolbar::CashierToolbar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("desktop-cashier-toolbar"));
    // The selector names this one object, so the border and the rounded corners do not spread to
    // the labels and tiles inside.
    setStyleSheet(QStringLiteral("#desktop-cashier-toolbar{background:#FFFFFF;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(cashierIconTile(QStringLiteral("wallet"), QColor(colors::kPrimary), QColor(colors::kPrimaryContainer), 44, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("出纳工作台"), this);
    title->setStyleSheet(QStringLiteral("font-weight:700;font-size:16px;color:#1D2939;"));
    auto *subtitle = cashierElided(QStringLiteral("统一查看资金账户、收支流水与当前余额"), QStringLiteral("color:#8B98A9;font-size:12px;"), this);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    m_date = cashierButton(QString(), QStringLiteral("outlined"), QStringLiteral("calendar_month"),
                           QStringLiteral("desktop-cashier-balance-date"), this);
    m_refresh = cashierIconButton(QStringLiteral("refresh"), QStringLiteral("刷新"), QStringLiteral("desktop-cashier-refresh"), this);
    QPushButton *journal = cashierButton(QStringLiteral("日记账"), QStringLiteral("outlined"), QStringLiteral("receipt"),
                                         QStringLiteral("desktop-cashier-open-journal"), this);
    QPushButton *add = cashierButton(QStringLiteral("收支录入"), QStringLiteral("filled"), QStringLiteral("add"),
                                     QStringLiteral("desktop-cashier-add-entry"), this);
    for (QWidget *button : {static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_refresh), static_cast<QWidget *>(journal),
                            static_cast<QWidget *>(add)})
        row->addWidget(button);
    connect(m_date, &QPushButton::clicked, this, &CashierToolbar::pickCutoffDate);
    connect(m_refresh, &QPushButton::clicked, this, &CashierToolbar::refresh);
    connect(journal, &QPushButton::clicked, this, &CashierToolbar::openJournal);
    connect(add, &QPushButton::clicked, this, &CashierToolbar::addEntry);
}

// Touches only the two controls that are locked during a load. The journal and entry buttons stay
// usable meanwhile.
void CashierToolbar::setState(bool loading, const QDateTime &cutoffDate)
{
    m_date->setText(QStringLiteral("截止 ") + kestrin::ui::formatDateYmd(cutoffDate));
    m_date->setEnabled(!loading);
    m_refresh->setEnabled(!loading);
}

// The card is returned without a parent, so the caller must put it into a layout or give it one.
// The key serves both as object name and as style selector: "desktop-cashier-metric-0" yields
// "#desktop-cashier-metric-0{...}". Keep it to letters, digits and hyphens, or the style will not
// match.
QFrame *cashierMetricCard(const CashierMetricLook &look, const QString &key)
{
    auto *card = new QFrame;
    card->setObjectName(key);
    card->setStyleSheet(QStringLiteral("#%1{background:#FFFFFF;border:1px solid #DDE4ED;border-radius:12px;}").arg(key));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(cashierIconTile(look.icon, QColor(look.accent), QColor(look.ground), 40, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Unlike the value and caption, the label is not cut, so its text sets the least width of the
    // column.
    auto *label = new QLabel(look.label, card);
    label->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:12px;"));
    auto *value = cashierElided(look.value, QStringLiteral("font-weight:700;font-size:20px;color:#1D2939;"), card);
    value->setObjectName(QStringLiteral("desktop-cashier-metric-value"));
    auto *caption = cashierElided(look.caption, QStringLiteral("color:#8B98A9;font-size:11px;"), card);
    caption->setObjectName(QStringLiteral("desktop-cashier-metric-caption"));
    texts->addWidget(label);
    texts->addWidget(value);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    return card;
}

// Like the card, the panel comes back without a parent. Its height is fixed from the row count
// before the empty case branches off, so cashierPanelHeight() must also give a usable height for 0
// rows.
CashierPanel *cashierAccountPanel(const QList<FundBalanceRow> &rows, const CashierAccountActions &actions)
{
    auto *panel = new CashierPanel(QStringLiteral("资金账户"));
    panel->setObjectName(QStringLiteral("desktop-cashier-account-panel"));
    panel->setSubtitle(QStringLiteral("当前账户余额与本期收支"));
    panel->setFixedHeight(cashierPanelHeight(int(rows.size())));
    if (rows.isEmpty()) {
        panel->body()->addWidget(new CashierEmptyState(QStringLiteral("当前暂无资金账户数据"), panel));
        return panel;
    }
    for (int index = 0; index < rows.size(); ++index) {
        // Dividers go between rows only: three rows get two.
        if (index > 0)
            panel->body()->addWidget(cashierDivider(panel));
        panel->body()->addWidget(cashierAccountRow(rows[index], actions, panel), 1);
    }
    return panel;
}

// The recent panel does not choose its own height, so the caller can match it to the panel beside
// it.
CashierPanel *cashierRecentPanel(const QList<FundJournalEntry> &journals, int panelHeight, std::function<void()> openAll)
{
    auto *all = cashierButton(QStringLiteral("查看全部"), QStringLiteral("text"), QString(),
                              QStringLiteral("desktop-cashier-recent-open-all"));
    auto *panel = new CashierPanel(QStringLiteral("最近流水"), all);
    panel->setObjectName(QStringLiteral("desktop-cashier-recent-panel"));
    // Counts the journals passed in, not the rows shown: with ten journals and room for five, it
    // still says 10.
    panel->setSubtitle(QStringLiteral("最近 %1 笔资金变动").arg(journals.size()));
    panel->setFixedHeight(panelHeight);
    // The callback is copied into the handler, which lives as long as the panel and the button,
    // and may be empty.
    QObject::connect(all, &QPushButton::clicked, panel, [openAll] {
        if (openAll)
            openAll();
    });
    if (journals.isEmpty()) {
        panel->body()->addWidget(new CashierEmptyState(QStringLiteral("当前暂无资金流水"), panel));
        return panel;
    }
    auto *list = new QWidget(panel);
    list->setObjectName(QStringLiteral("desktop-cashier-recent-visible-list"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A panel 400 high leaves 342 for rows. Five rows of 63 with four dividers of 1 take 319, and
    // a sixth would need 383. The result is used as an index limit below, so it must not exceed
    // the journal count; zero or less simply shows no row.
    const int shown = visibleRecentRows(panelHeight - kPanelChromeHeight, int(journals.size()));
    for (int index = 0; index < shown; ++index) {
        if (index > 0)
            column->addWidget(cashierDivider(list));
        column->addWidget(cashierRecentRow(journals[index], list));
    }
    // Takes up the height left below the last row, 23 pixels in the example above. Without it the
    // layout would spread the fixed-height rows apart.
    column->addStretch(1);
    panel->body()->addWidget(list, 1);
    return panel;
}

}  // namespace kestrin::finance
