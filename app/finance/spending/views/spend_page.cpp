/*
 * Shows the spend page: create buttons, four summary figures, scene chips, a filter bar and the
 * document table. The widgets are built once in the constructor, and render() then puts the whole
 * state into them. Role, documents and filters come in through setters that store the value and
 * call render(). Each filter control copies the applied filters, changes its one field and hands
 * the copy to setFilters(), so no control updates the table by itself. Work beyond the page, such
 * as loading or opening a form, goes out through the callbacks in the actions.
 */
#include "app/finance/spending/views/spend_page.h"

#include "app/finance/shared/text_limits.h"
#include "app/finance/spending/views/spend_document_table.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

struct ActionTone
{
    QString background;
    QString border;
    QString text;
};

// advance blue, expense green, payment orange, payroll violet; no tone: white and slate.
QString actionButtonStyle(std::optional<ActionTone> tone)
{
    // The three-text form of arg() fills all places in one pass. %3 stands twice, for the text and
    // the border under the pointer: the advance button's border turns from #B6CCF5 to #2F6FDB.
    const ActionTone look = tone.value_or(ActionTone{QStringLiteral("#FFFFFF"), QStringLiteral("#CBD5E1"), QStringLiteral("#475467")});
    return QStringLiteral("QPushButton{background:%1;border:1px solid %2;color:%3;border-radius:8px;padding:6px 14px;}"
                          "QPushButton:hover{border-color:%3;}QPushButton:disabled{color:#98A2B3;}")
        .arg(look.background, look.border, look.text);
}

QPushButton *actionButton(const QString &label, const QString &key, const QString &icon, std::optional<ActionTone> tone)
{
    auto *button = new QPushButton(label);
    button->setObjectName(key);
    // The same fallback as the text colour in actionButtonStyle; the two must agree or the icon
    // and label of a plain button differ.
    const QColor colour(tone ? tone->text : QStringLiteral("#475467"));
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, colour, 18));
    button->setStyleSheet(actionButtonStyle(tone));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString sceneChipKey(std::optional<FinanceSpendScene> scene)
{
    return QStringLiteral("desktop-spend-scene-") + (scene ? spendSceneValueName(*scene) : QStringLiteral("all"));
}

const QList<std::optional<FinanceSpendScene>> &chipScenes()
{
    // render() pairs these with the chips by index, so both have to follow this one order. The
    // empty entry stands for all scenes.
    static const QList<std::optional<FinanceSpendScene>> scenes{
        std::nullopt, FinanceSpendScene::personalAdvance, FinanceSpendScene::expenseReimbursement,
        FinanceSpendScene::paymentRequest};
    return scenes;
}

QWidget *summaryCard(int index)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("desktop-spend-summary-card-") + QString::number(index));
    // The rule is tied to the card's own object name, which must be set first, and so does not
    // spread the border to the labels inside.
    card->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #E6EAF2;border-radius:12px;}")
                            .arg(card->objectName()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *icon = new QLabel(card);
    // render() finds the parts of a card by these object names and uses the result without a null
    // check, so a renamed part must be renamed there too.
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:#EEF4FC;border-radius:10px;"));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *label = new QLabel(card);
    label->setObjectName(QStringLiteral("desktop-spend-summary-label"));
    label->setStyleSheet(QStringLiteral("color:#667085;"));
    auto *value = new QLabel(card);
    value->setObjectName(QStringLiteral("desktop-spend-summary-value"));
    value->setStyleSheet(QStringLiteral("color:#1D2939;font-size:18px;font-weight:700;"));
    // Takes the place of label and value while the first load runs; render() shows either the bar
    // or the two texts.
    auto *placeholder = new QFrame(card);
    placeholder->setObjectName(QStringLiteral("desktop-spend-summary-placeholder"));
    placeholder->setFixedSize(96, 16);
    placeholder->setStyleSheet(QStringLiteral("background:#E9EEF5;border-radius:8px;"));
    texts->addWidget(label);
    texts->addWidget(value);
    texts->addWidget(placeholder);
    row->addLayout(texts, 1);
    return card;
}

}  // namespace

SpendPage::SpendPage(UserRole role, SpendPageActions actions, QWidget *parent)
    : QWidget(parent), m_role(role), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("desktop-spend-workbench"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("desktop-spend-page-scroll-view"));
    m_scroll->verticalScrollBar()->setObjectName(QStringLiteral("desktop-spend-page-scrollbar"));
    // The content follows the width of the viewport, which is why the horizontal bar can stay off;
    // all rows scroll with the page.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);
    column->addWidget(buildActionBar());

    auto *summary = new QWidget;
    summary->setObjectName(QStringLiteral("desktop-spend-summary"));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(12);
    // One card for each item of spendSummaryItems; more cards than items would make render() read
    // past the end of that list.
    for (int index = 0; index < 4; ++index) {
        m_summaryCards.append(summaryCard(index));
        summaryRow->addWidget(m_summaryCards.last(), 1);
    }
    column->addWidget(summary);

    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("desktop-spend-list-panel"));
    panel->setStyleSheet(QStringLiteral("#desktop-spend-list-panel{background:white;border:1px solid #E6EAF2;border-radius:12px;}"));
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 12, 0, 0);
    panelColumn->setSpacing(12);
    panelColumn->addWidget(buildSceneTabs());
    panelColumn->addWidget(buildFilterBar());
    // The table gets copies of these callbacks, while the page keeps its own for the action bar.
    SpendTableActions tableActions{m_actions.reload, m_actions.view, m_actions.reopen};
    m_table = new SpendDocumentTable(std::move(tableActions), panel);
    panelColumn->addWidget(m_table);
    column->addWidget(panel);
    column->addStretch(1);
    m_scroll->setWidget(content);
    // Comes last because render() touches the cards, chips, filter controls and table, which must
    // all exist by then.
    render();
}

QWidget *SpendPage::buildActionBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("desktop-spend-action-bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const struct
    {
        const char *label;
        const char *key;
        const char *icon;
        ActionTone tone;
        FinanceSpendScene scene;
    } creates[] = {
        {"个人借支", "desktop-spend-create-advance", "wallet", {"#EEF4FF", "#B6CCF5", "#2F6FDB"}, FinanceSpendScene::personalAdvance},
        {"费用报销", "desktop-spend-create-expense", "receipt_long", {"#EDF8F2", "#B5E0C7", "#2E9D5B"}, FinanceSpendScene::expenseReimbursement},
        {"付款申请", "desktop-spend-create-payment", "payments", {"#FFF4EA", "#F5CFA8", "#D46B12"}, FinanceSpendScene::paymentRequest},
    };
    for (const auto &create : creates) {
        QPushButton *button = actionButton(QString::fromUtf8(create.label), QLatin1String(create.key),
                                           QLatin1String(create.icon), create.tone);
        // Copied out of the local array, which is gone by the time a click runs the lambda.
        const FinanceSpendScene scene = create.scene;
        connect(button, &QPushButton::clicked, this, [this, scene] {
            if (m_actions.create)
                m_actions.create(scene);
        });
        row->addWidget(button);
    }
    auto *separator = new QFrame;
    separator->setObjectName(QStringLiteral("desktop-spend-payroll-separator"));
    separator->setFixedSize(1, 24);
    separator->setStyleSheet(QStringLiteral("background:#D0D5DD;"));
    row->addWidget(separator);
    QPushButton *payroll = actionButton(QStringLiteral("工资薪金"), QStringLiteral("desktop-spend-payroll"),
                                        QStringLiteral("badge"), ActionTone{"#F4F0FF", "#D3C6F5", "#6E4BD8"});
    connect(payroll, &QPushButton::clicked, this, [this] {
        if (m_actions.payroll)
            m_actions.payroll();
    });
    row->addWidget(payroll);
    row->addStretch(1);
    m_refresh = actionButton(QStringLiteral("刷新"), QStringLiteral("desktop-spend-refresh"), QStringLiteral("refresh"), std::nullopt);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // The button is disabled during a load as well; this check keeps a second reload from
        // starting whatever the button shows.
        if (m_actions.reload && !m_loading)
            m_actions.reload();
    });
    row->addWidget(m_refresh);
    return bar;
}

QWidget *SpendPage::buildSceneTabs()
{
    auto *tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("desktop-spend-scene-tabs"));
    auto *row = new QHBoxLayout(tabs);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("支出单据"), tabs);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"));
    row->addWidget(title);
    row->addSpacing(8);
    for (const std::optional<FinanceSpendScene> &scene : chipScenes()) {
        auto *chip = new QPushButton(tabs);
        chip->setObjectName(sceneChipKey(scene));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // Starts from the applied filters, so picking a scene keeps the status, date and keyword.
        // Text typed but not yet applied stays unapplied.
        connect(chip, &QPushButton::clicked, this, [this, scene] {
            SpendListFilters filters = m_filters;
            filters.scene = scene;
            setFilters(filters);
        });
        m_sceneChips.append(chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
    return tabs;
}

QWidget *SpendPage::buildFilterBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("desktop-spend-filters"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    // Built without a label: render() writes either the chosen range or "全部日期".
    m_dateButton = actionButton(QString(), QStringLiteral("desktop-spend-date-range"), QStringLiteral("calendar_today"), std::nullopt);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { pickSpendingSubmitDate(); });
    row->addWidget(m_dateButton);
    m_status = new QComboBox(bar);
    m_status->setFixedWidth(128);
    // The group key travels as item data, so filtering does not depend on the label shown.
    for (const SpendStatusGroup &group : spendStatusGroups())
        m_status->addItem(group.label, group.key);
    // activated comes only from a choice by the user. The setCurrentIndex call in render() does
    // not raise it, so drawing the state cannot set filters again.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        SpendListFilters filters = m_filters;
        filters.statusGroup = m_status->itemData(index).toString();
        setFilters(filters);
    });
    row->addWidget(m_status);
    m_keyword = new QLineEdit(bar);
    m_keyword->setMaxLength(kFinanceLineTextMax);
    m_keyword->setObjectName(QStringLiteral("desktop-spend-keyword"));
    m_keyword->setPlaceholderText(QStringLiteral("搜索编号 / 事项 / 申请人"));
    m_keyword->addAction(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, QColor("#98A2B3"), 18),
                         QLineEdit::LeadingPosition);
    connect(m_keyword, &QLineEdit::returnPressed, this, &SpendPage::applyKeyword);
    row->addWidget(m_keyword, 1);
    auto *search = new QPushButton(QStringLiteral("查询"), bar);
    search->setObjectName(QStringLiteral("desktop-spend-search"));
    ui::setButtonKind(search, ui::ButtonKind::filled);
    connect(search, &QPushButton::clicked, this, &SpendPage::applyKeyword);
    row->addWidget(search);
    QPushButton *reset = actionButton(QStringLiteral("重置"), QStringLiteral("desktop-spend-reset"), QStringLiteral("undo"), std::nullopt);
    // actionButton puts an icon on whatever it builds; this button shows only its text.
    reset->setIcon(QIcon());
    connect(reset, &QPushButton::clicked, this, &SpendPage::resetFilters);
    row->addWidget(reset);
    return bar;
}

void SpendPage::setRole(UserRole role)
{
    if (role == m_role)
        return;
    m_role = role;
    render();
}

void SpendPage::setDocuments(const QList<SpendDocument> &documents, bool loading, const std::optional<QString> &error)
{
    // The filters are left alone, so a reload keeps what the user had chosen. Unlike the other
    // setters this one draws every time, without comparing old and new.
    m_documents = documents;
    m_loading = loading;
    m_error = error;
    render();
}

void SpendPage::setFilters(const SpendListFilters &filters)
{
    // Equal filters end here, so pressing "查询" twice with the same text filters and draws once.
    if (filters == m_filters)
        return;
    m_filters = filters;
    render();
}

void SpendPage::applyKeyword()
{
    // Runs on Enter and on "查询", not on each keystroke. Trimming first makes " abc " and "abc" the
    // same filter.
    SpendListFilters filters = m_filters;
    filters.keyword = m_keyword->text().trimmed();
    setFilters(filters);
}

void SpendPage::resetFilters()
{
    // The field is cleared separately because its text may never have been applied: with default
    // filters, setFilters returns at once and would leave that text standing.
    m_keyword->clear();
    setFilters(SpendListFilters{});
}

QCoro::Task<> SpendPage::pickSpendingSubmitDate()
{
    // The page may be destroyed while the picker is open, so after the wait members are reached
    // only through this checked pointer.
    QPointer<SpendPage> self = this;
    const int year = ui::currentDateTime().date().year();
    ui::DatePickerTexts texts{QStringLiteral("选择提交日期"), QStringLiteral("确定"), QStringLiteral("取消")};
    // In 2026 the picker spans 1 January 2021 to 31 December 2027 and starts from the range
    // applied now.
    const std::optional<ui::DateRange> range =
        co_await ui::pickDateRange(this, QDate(year - 5, 1, 1), m_filters.submitDateRange, QDate(year + 1, 12, 31), texts);
    if (!self || !range)
        co_return;
    // Read again after the wait, so a filter changed in the meantime is kept and only the range is
    // replaced. A cancelled picker never gets here and leaves the old range.
    SpendListFilters filters = self->m_filters;
    filters.submitDateRange = range;
    self->setFilters(filters);
}

// Safe to call repeatedly: it creates no widgets and derives everything shown from the role,
// documents, filters, loading flag and error.
void SpendPage::render()
{
    // Figures over all documents; placeholders while the first load runs.
    const bool placeholders = m_loading && m_documents.isEmpty();
    const QList<SpendSummaryItem> items = spendSummaryItems(m_role, m_documents);
    for (int index = 0; index < m_summaryCards.size(); ++index) {
        QWidget *card = m_summaryCards.at(index);
        card->findChild<QLabel *>(QStringLiteral("icon"))
            ->setPixmap(ui::materialPixmap(items.at(index).icon, ui::IconStyle::outlined, QColor("#245493"), 22));
        auto *label = card->findChild<QLabel *>(QStringLiteral("desktop-spend-summary-label"));
        auto *value = card->findChild<QLabel *>(QStringLiteral("desktop-spend-summary-value"));
        label->setText(items.at(index).label);
        value->setText(items.at(index).value);
        label->setVisible(!placeholders);
        value->setVisible(!placeholders);
        card->findChild<QWidget *>(QStringLiteral("desktop-spend-summary-placeholder"))->setVisible(placeholders);
    }
    m_refresh->setEnabled(!m_loading);
    m_refresh->setIcon(ui::materialIcon(m_loading ? QStringLiteral("hourglass_empty") : QStringLiteral("refresh"),
                                        ui::IconStyle::outlined, QColor("#475467"), 18));

    for (int index = 0; index < m_sceneChips.size(); ++index) {
        const std::optional<FinanceSpendScene> scene = chipScenes().at(index);
        const QString label = scene ? spendSceneTitle(*scene) : QStringLiteral("全部");
        // Chip counts ignore the filters: with five documents, two of them payment requests, the
        // chips read 5 and 2 whatever keyword is applied.
        const int count = scene ? countSpendScene(m_documents, *scene) : int(m_documents.size());
        QPushButton *chip = m_sceneChips.at(index);
        chip->setText(label + QLatin1Char(' ') + QString::number(count));
        // Two empty optionals compare equal, so "全部" is the selected chip when no scene is set.
        const bool selected = scene == m_filters.scene;
        chip->setChecked(selected);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton{color:#245493;font-weight:700;background:#EAF2FC;border:none;border-radius:14px;padding:4px 12px;}")
                                     : QStringLiteral("QPushButton{color:#5F6C7B;background:transparent;border:none;border-radius:14px;padding:4px 12px;}"));
    }

    const auto &range = m_filters.submitDateRange;
    m_dateButton->setText(range ? ui::formatDateYmd(range->start) + QStringLiteral(" 至 ") + ui::formatDateYmd(range->end)
                                : QStringLiteral("全部日期"));
    // Brings the box in line when the filters changed elsewhere, as on a reset. A group key not in
    // the list leaves the current choice as it is.
    for (int index = 0; index < m_status->count(); ++index)
        if (m_status->itemData(index).toString() == m_filters.statusGroup)
            m_status->setCurrentIndex(index);
    // The view key follows the applied group, such as "desktop-spend-status-pending", and ends at
    // the dash for all statuses. Code that looks the box up by name must allow for this.
    m_status->setObjectName(QStringLiteral("desktop-spend-status-") + m_filters.statusGroup);

    // The second argument looks at the unfiltered documents, which lets the table tell "no
    // documents at all" from "none for these filters" when the rows are empty.
    m_table->setContent(filterSpendDocuments(m_documents, m_filters), m_documents.isEmpty(), m_loading, m_error);
}

}  // namespace kestrin::finance
