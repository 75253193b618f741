#include "app/business/analysis/analysis_page.h"
#include "app/business/analysis/analysis_views.h"
#include "app/business/shared/business_view_parts.h"

#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/biz_dialog.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::business {

int analysisMetricColumns(int width) { return width >= 880 ? 4 : 2; }


BusinessAnalysisPage::BusinessAnalysisPage(BusinessAnalysisKind kind, BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_session(session), m_state(kind)
{
    setObjectName(QStringLiteral("desktop-business-analysis-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-business-analysis-page{background:#F1F4F8;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new QWidget(this);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("background:white;border-bottom:1px solid #DDE4ED;"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 20, 10);
    auto *back = new QPushButton(header);
    back->setObjectName(QStringLiteral("desktop-business-analysis-back"));
    back->setToolTip(QStringLiteral("返回分析"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 20));
    ui::setButtonKind(back, ui::ButtonKind::icon);
    connect(back, &QPushButton::clicked, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    headerRow->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->addWidget(bizText(analysisKindInfo(kind).title, QStringLiteral("font-size:17px;font-weight:700;color:#1D2939;")));
    m_subtitle = bizLine(QString(), QStringLiteral("font-size:12px;color:#667085;"));
    m_subtitle->setObjectName(QStringLiteral("desktop-business-analysis-subtitle"));
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    m_refresh = new QPushButton(QStringLiteral("刷新"), header);
    m_refresh->setObjectName(QStringLiteral("desktop-business-analysis-refresh"));
    m_refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, QColor("#245493"), 18));
    ui::setButtonKind(m_refresh, ui::ButtonKind::outlined);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_state.load(); });
    headerRow->addWidget(m_refresh);
    outer->addWidget(header);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    outer->addWidget(m_progress);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("desktop-business-analysis-detail"));
    body->setStyleSheet(QStringLiteral("#desktop-business-analysis-detail{background:#F1F4F8;}"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 20, 20, 20);
    bodyColumn->setSpacing(16);
    auto *filterCard = bizCard(QStringLiteral("desktop-business-analysis-filter"), body);
    buildFilters(filterCard);
    bodyColumn->addWidget(filterCard);
    auto *sections = new QWidget(body);
    m_sections = new QVBoxLayout(sections);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(16);
    bodyColumn->addWidget(sections);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    connect(&m_state, &BusinessAnalysisState::changed, this, &BusinessAnalysisPage::render);
    if (m_session) {
        m_state.setApiClient(m_session->newClient());
        connect(m_session, &BusinessSession::scopeKeyChanged, this, [this] {
            m_state.setApiClient(m_session->newClient());
            m_state.load();
        });
    }
    render();
    m_state.load();
}

void BusinessAnalysisPage::buildFilters(QWidget *card)
{
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto box = [&](const QString &label, QWidget *input) {
        auto *field = new QWidget(card);
        field->setFixedWidth(220);
        auto *col = new QVBoxLayout(field);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        col->addWidget(bizText(label, QStringLiteral("font-size:12px;color:#5F6C7B;")));
        input->setFixedHeight(36);
        col->addWidget(input);
        row->addWidget(field, 0, Qt::AlignBottom);
    };
    auto text = [&](const QString &label, const QString &hint, QString AnalysisFilters::*member) {
        auto *edit = new QLineEdit(card);
        edit->setObjectName(QStringLiteral("analysis-filter-") + label);
        edit->setPlaceholderText(hint);
        m_textFields.append({edit, member});
        box(label, edit);
    };
    auto choice = [&](const QString &label, const QString &all, const QList<QPair<int, QString>> &codes,
                      std::optional<int> AnalysisFilters::*member) {
        auto *combo = new QComboBox(card);
        combo->setObjectName(QStringLiteral("analysis-filter-") + label);
        combo->addItem(all, QVariant());
        for (const auto &[code, text] : codes)
            combo->addItem(text, code);
        connect(combo, &QComboBox::activated, this, [this, combo, member](int index) {
            const QVariant data = combo->itemData(index);
            m_state.filters().*member = data.isValid() ? std::optional<int>(data.toInt()) : std::nullopt;
            render();
        });
        m_refreshers.append([this, combo, member] {
            const auto value = m_state.filters().*member;
            combo->setCurrentIndex(value ? combo->findData(*value) : 0);
        });
        box(label, combo);
    };
    const bool users = true;
    switch (m_state.kind()) {
    case BusinessAnalysisKind::customer:
        text(QStringLiteral("客户名称"), QStringLiteral("输入客户名称"), &AnalysisFilters::partyName);
        choice(QStringLiteral("客户类型"), QStringLiteral("全部类型"), customerTypeChoices(), &AnalysisFilters::customerType);
        choice(QStringLiteral("合作状态"), QStringLiteral("全部状态"), partyStatusChoices(), &AnalysisFilters::partyStatus);
        break;
    case BusinessAnalysisKind::sales:
        text(QStringLiteral("订单编号"), QStringLiteral("输入订单编号"), &AnalysisFilters::orderNo);
        box(QStringLiteral("客户"), pickerField(QStringLiteral("选择客户"), &AnalysisFilters::partyId, &AnalysisFilters::partyLabel,
                                                QStringLiteral("选择客户"), QStringLiteral("输入客户名称搜索"), !users));
        box(QStringLiteral("销售负责人"), pickerField(QStringLiteral("选择负责人"), &AnalysisFilters::ownerId, &AnalysisFilters::ownerLabel,
                                                      QStringLiteral("选择销售负责人"), QStringLiteral("输入姓名搜索"), users));
        break;
    case BusinessAnalysisKind::project:
        text(QStringLiteral("项目编号"), QStringLiteral("输入项目编号"), &AnalysisFilters::projectNo);
        text(QStringLiteral("项目名称"), QStringLiteral("输入项目名称"), &AnalysisFilters::projectName);
        box(QStringLiteral("客户"), pickerField(QStringLiteral("选择客户"), &AnalysisFilters::partyId, &AnalysisFilters::partyLabel,
                                                QStringLiteral("选择客户"), QStringLiteral("输入客户名称搜索"), !users));
        box(QStringLiteral("项目经理"), pickerField(QStringLiteral("选择项目经理"), &AnalysisFilters::managerId, &AnalysisFilters::managerLabel,
                                                    QStringLiteral("选择项目经理"), QStringLiteral("输入姓名搜索"), users));
        break;
    case BusinessAnalysisKind::receivable:
        box(QStringLiteral("客户"), pickerField(QStringLiteral("选择客户"), &AnalysisFilters::partyId, &AnalysisFilters::partyLabel,
                                                QStringLiteral("选择客户"), QStringLiteral("输入客户名称搜索"), !users));
        choice(QStringLiteral("回款状态"), QStringLiteral("全部状态"), receivableStatusChoices(), &AnalysisFilters::receivableStatus);
        break;
    }
    m_query = new QPushButton(QStringLiteral("查询"), card);
    m_query->setObjectName(QStringLiteral("desktop-business-analysis-query"));
    ui::setButtonKind(m_query, ui::ButtonKind::filled);
    connect(m_query, &QPushButton::clicked, this, [this] {
        syncTextFilters();
        m_state.load();
    });
    m_reset = new QPushButton(QStringLiteral("重置"), card);
    m_reset->setObjectName(QStringLiteral("desktop-business-analysis-reset"));
    ui::setButtonKind(m_reset, ui::ButtonKind::outlined);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        for (const auto &[edit, member] : m_textFields)
            edit->clear();
        m_state.resetAndLoad();
    });
    row->addWidget(m_query, 0, Qt::AlignBottom);
    row->addWidget(m_reset, 0, Qt::AlignBottom);
    row->addStretch(1);
}

QWidget *BusinessAnalysisPage::pickerField(const QString &placeholder, std::optional<qint64> AnalysisFilters::*id,
                                           QString AnalysisFilters::*label, const QString &title, const QString &hint, bool users)
{
    auto *field = new TapArea([this, id, label, title, hint, users] { pick(id, label, title, hint, users); });
    field->setObjectName(QStringLiteral("analysis-picker-") + title);
    field->setAttribute(Qt::WA_StyledBackground);
    field->setProperty("bizCard", true);
    field->setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #D8E0EA;border-radius:8px;}"));
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(10, 0, 4, 0);
    auto *text = bizText(placeholder, QStringLiteral("color:#8B98A9;"));
    text->setMinimumWidth(1);
    row->addWidget(text, 1);
    auto *clear = new QPushButton(QStringLiteral("×"), field);
    clear->setObjectName(QStringLiteral("analysis-picker-clear"));
    clear->setFlat(true);
    clear->setFixedSize(22, 22);
    connect(clear, &QPushButton::clicked, this, [this, id, label] {
        m_state.filters().*id = std::nullopt;
        m_state.filters().*label = QString();
        render();
    });
    row->addWidget(clear);
    auto *arrow = bizText(QStringLiteral("▾"), QStringLiteral("color:#8B98A9;"));
    row->addWidget(arrow);
    m_refreshers.append([this, text, clear, id, label, placeholder] {
        const QString chosen = (m_state.filters().*label).trimmed();
        text->setText(chosen.isEmpty() ? placeholder : chosen);
        text->setStyleSheet(chosen.isEmpty() ? QStringLiteral("color:#8B98A9;border:none;") : QStringLiteral("color:#1D2939;border:none;"));
        clear->setVisible((m_state.filters().*id).has_value());
    });
    return field;
}

QCoro::Task<> BusinessAnalysisPage::pick(std::optional<qint64> AnalysisFilters::*id, QString AnalysisFilters::*label, QString title,
                                         QString hint, bool users)
{
    QPointer<BusinessAnalysisPage> self = this;
    backend::ApiClientPtr client = m_state.apiClient();
    OptionSearch search = [client, users](QString keyword) {
        return users ? fetchUserOptions(client, keyword) : fetchAnalysisPartyOptions(client, keyword);
    };
    const std::optional<SelectOption> option = co_await openOptionPicker(this, title, hint, search);
    if (!option || !self)
        co_return;
    m_state.filters().*id = option->id;
    m_state.filters().*label = option->label;
    render();
}

void BusinessAnalysisPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sections column is laid out after this; its width is the page's less the body padding.
    const bool wide = width() - 40 >= kAnalysisTwoColumnWidth;
    if (auto *block = findChild<QWidget *>(QStringLiteral("analysis-two-column")))
        if (auto *layout = qobject_cast<QBoxLayout *>(block->layout()))
            layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void BusinessAnalysisPage::syncTextFilters()
{
    for (const auto &[edit, member] : m_textFields)
        m_state.filters().*member = edit->text();
}

void BusinessAnalysisPage::render()
{
    // The filter texts as typed so far count too.
    syncTextFilters();
    const bool loading = m_state.loading();
    const bool refreshing = loading && m_state.reply().has_value();
    m_progress->setVisible(refreshing);
    m_refresh->setEnabled(!refreshing);
    const QString refreshTime = m_state.reply() ? analysisRefreshTime(*m_state.reply()) : QString();
    m_subtitle->setFullText(refreshTime.isEmpty() ? QStringLiteral("查看经营结构与重点事项") : QStringLiteral("更新于 ") + refreshTime);
    const int active = countActiveAnalysisFilters(m_state.filters());
    m_query->setText(active == 0 ? QStringLiteral("查询") : QStringLiteral("查询 (%1)").arg(active));
    m_query->setEnabled(!loading);
    m_reset->setEnabled(!loading);
    for (const auto &refresh : m_refreshers)
        refresh();
    renderSections();
}

void BusinessAnalysisPage::renderSections()
{
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const BusinessAnalysisKind kind = m_state.kind();
    const AnalysisKindInfo &info = analysisKindInfo(kind);
    const auto &reply = m_state.reply();
    QPointer<BusinessAnalysisPage> self = this;
    auto open = [self](QString path) {
        if (self)
            self->openAnalysisTarget(path);
    };
    if (m_state.loading() && !reply) {
        auto *skeleton = new QWidget;
        skeleton->setObjectName(QStringLiteral("desktop-business-analysis-skeleton"));
        auto *col = new QVBoxLayout(skeleton);
        col->setContentsMargins(0, 0, 0, 0);
        auto *tiles = new ui::ColumnGrid([](int w) { return w >= 880 ? 4 : 2; }, 10, 10);
        for (int i = 0; i < 4; ++i) {
            auto *tile = bizCard(QStringLiteral("analysis-skeleton-tile"));
            tile->setFixedHeight(96);
            tiles->addItem(tile);
        }
        col->addWidget(tiles);
        auto *blocks = new QHBoxLayout;
        blocks->setSpacing(16);
        for (const QString &title : {QStringLiteral("阶段分布"), QStringLiteral("排行与重点事项")}) {
            auto *bars = new QWidget;
            auto *barCol = new QVBoxLayout(bars);
            for (int i = 0; i < 4; ++i) {
                auto *bar = new QWidget;
                bar->setFixedHeight(14);
                bar->setStyleSheet(QStringLiteral("background:#EEF1F5;border-radius:4px;"));
                barCol->addWidget(bar);
            }
            blocks->addWidget(analysisSectionCard(QStringLiteral("analysis-skeleton-block"), title, bars), 1);
        }
        col->addLayout(blocks);
        m_sections->addWidget(skeleton);
        return;
    }
    if (m_state.errorText() && !reply) {
        auto *card = bizCard(QStringLiteral("desktop-business-analysis-error"));
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(20, 28, 20, 28);
        col->setAlignment(Qt::AlignCenter);
        auto *icon = new QLabel(card);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("cloud_off"), ui::IconStyle::outlined, QColor("#98A2B3"), 36, 2.0));
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        auto *text = bizText(*m_state.errorText(), QStringLiteral("color:#5F6C7B;"));
        text->setObjectName(QStringLiteral("desktop-business-analysis-error-text"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        col->addWidget(text);
        auto *retry = new QPushButton(QStringLiteral("重新加载"), card);
        retry->setObjectName(QStringLiteral("desktop-business-analysis-retry"));
        ui::setButtonKind(retry, ui::ButtonKind::filled);
        connect(retry, &QPushButton::clicked, this, [this] { m_state.load(); });
        col->addWidget(retry, 0, Qt::AlignCenter);
        m_sections->addWidget(card);
        return;
    }
    const Json data = reply.value_or(Json::object());
    const QList<AnalysisMetric> metrics = analysisMetricCards(data);
    const QList<Json> stages = analysisList(data, "stageStats");
    const QList<Json> ranks = analysisList(data, "rankItems");
    const QList<Json> focus = analysisList(data, "focusItems");
    const QStringList insights = analysisInsights(data);
    if (!metrics.isEmpty()) {
        auto *grid = new ui::ColumnGrid(analysisMetricColumns, 12, 12);
        grid->setObjectName(QStringLiteral("desktop-business-analysis-metrics"));
        for (const AnalysisMetric &metric : metrics) {
            auto *card = bizCard(QStringLiteral("analysis-metric-card"));
            auto *col = new QVBoxLayout(card);
            col->setContentsMargins(16, 12, 16, 12);
            auto *top = new QHBoxLayout;
            auto *dot = new QWidget(card);
            dot->setFixedSize(8, 8);
            dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(metric.accent.name()));
            top->addWidget(dot);
            top->addWidget(bizLine(metric.label, QStringLiteral("font-size:12px;color:#667085;")), 1);
            col->addLayout(top);
            col->addWidget(bizLine(metric.value, QStringLiteral("font-size:22px;font-weight:800;color:#1D2939;")));
            if (!metric.subValue.trimmed().isEmpty())
                col->addWidget(bizLine(metric.subValue, QStringLiteral("font-size:12px;color:#8B98A9;")));
            grid->addItem(card);
        }
        m_sections->addWidget(grid);
    }
    if (!stages.isEmpty() || !ranks.isEmpty()) {
        qint64 total = 0;
        for (const Json &stage : stages)
            total += readIntOrZero(backend::jsonAt(stage, "count"));
        auto *totalLine = bizText(info.totalLabel + QLatin1Char(' ') + QString::number(total) + info.unit,
                                       QStringLiteral("font-size:12px;color:#245493;font-weight:600;"));
        totalLine->setObjectName(QStringLiteral("desktop-business-analysis-total"));
        auto *distribution = analysisSectionCard(QStringLiteral("analysis-distribution-card"), info.distributionTitle,
                                                 stages.isEmpty() ? analysisEmptyText(QStringLiteral("暂无阶段分布数据")) : analysisDistributionList(kind, stages),
                                                 totalLine);
        const QString rankTitle = textOr(backend::jsonAt(data, "rankTitle"), info.rankTitle);
        QPushButton *rankAll = nullptr;
        if (ranks.size() > 5) {
            rankAll = new QPushButton(QStringLiteral("查看全部"));
            rankAll->setObjectName(QStringLiteral("analysis-rank-view-all"));
            ui::setButtonKind(rankAll, ui::ButtonKind::text);
            connect(rankAll, &QPushButton::clicked, this, [this, kind, ranks, open, info] {
                showAnalysisFullList(this, info.rankDialogTitle, QStringLiteral("展示当前筛选范围内的全部排行记录"),
                                     [kind, ranks, open] { return analysisRankList(kind, ranks, open); }, 760);
            });
        }
        auto *rank = analysisSectionCard(QStringLiteral("analysis-rank-card"), rankTitle,
                                         ranks.isEmpty() ? analysisEmptyText(QStringLiteral("暂无排行数据")) : analysisRankList(kind, ranks.mid(0, 5), open),
                                         rankAll);
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("analysis-two-column"));
        auto *blockLayout = new QBoxLayout(m_sections->parentWidget()->width() >= kAnalysisTwoColumnWidth ? QBoxLayout::LeftToRight
                                                                                                           : QBoxLayout::TopToBottom,
                                           block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(16);
        blockLayout->addWidget(distribution, 1);
        blockLayout->addWidget(rank, 1);
        m_sections->addWidget(block);
    }
    if (!focus.isEmpty()) {
        const QString focusTitle = textOr(backend::jsonAt(data, "focusTitle"), info.focusTitle);
        QPushButton *focusAll = nullptr;
        if (focus.size() > 5) {
            focusAll = new QPushButton(QStringLiteral("查看全部"));
            focusAll->setObjectName(QStringLiteral("analysis-focus-view-all"));
            ui::setButtonKind(focusAll, ui::ButtonKind::text);
            connect(focusAll, &QPushButton::clicked, this, [this, kind, focus, open, focusTitle, info] {
                showAnalysisFullList(this, focusTitle, QStringLiteral("展示当前筛选范围内的全部重点事项"),
                                     [kind, focus, open] { return analysisFocusTable(kind, focus, open); }, info.focusDialogWidth);
            });
        }
        m_sections->addWidget(analysisSectionCard(QStringLiteral("analysis-focus-card"), focusTitle + QStringLiteral("（优先关注的前 5 项）"),
                                                  analysisFocusTable(kind, focus.mid(0, 5), open), focusAll));
    }
    if (!insights.isEmpty()) {
        auto *lines = new QWidget;
        auto *col = new QVBoxLayout(lines);
        for (const QString &insight : insights) {
            auto *line = new QHBoxLayout;
            auto *dot = new QWidget(lines);
            dot->setFixedSize(6, 6);
            dot->setStyleSheet(QStringLiteral("background:#245493;border-radius:3px;"));
            line->addWidget(dot);
            auto *text = bizText(insight, QStringLiteral("color:#344054;"));
            text->setWordWrap(true);
            line->addWidget(text, 1);
            col->addLayout(line);
        }
        m_sections->addWidget(analysisSectionCard(QStringLiteral("analysis-insights-card"), QStringLiteral("补充提醒"), lines));
    }
    if (metrics.isEmpty() && stages.isEmpty() && ranks.isEmpty() && focus.isEmpty()) {
        auto *card = bizCard(QStringLiteral("desktop-business-analysis-empty"));
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(20, 28, 20, 28);
        auto *icon = new QLabel(card);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("inbox"), ui::IconStyle::outlined, QColor("#98A2B3"), 36, 2.0));
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        auto *title = bizText(QStringLiteral("当前筛选下暂无分析结果"), QStringLiteral("font-weight:700;color:#344054;"));
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        auto *hint = bizText(QStringLiteral("可以调整筛选条件后重新查询。"), QStringLiteral("color:#8B98A9;"));
        hint->setAlignment(Qt::AlignCenter);
        col->addWidget(hint);
        m_sections->addWidget(card);
    }
}

QCoro::Task<> BusinessAnalysisPage::openAnalysisTarget(QString actionPath)
{
    const auto target = parseAnalysisTarget(actionPath);
    if (!target)
        co_return;
    BusinessPageRequest request{BusinessPageId::partyDetail, m_session, {}, target->id, {}, true};
    switch (target->kind) {
    case AnalysisTarget::Kind::customer:
        break;
    case AnalysisTarget::Kind::salesOrder:
        request = {BusinessPageId::businessDetail, m_session, ui::BusinessDetailKind::salesOrder, target->id,
                   QStringLiteral("销售订单详情"), true};
        break;
    case AnalysisTarget::Kind::project:
        request = {BusinessPageId::businessDetail, m_session, ui::BusinessDetailKind::project, target->id, QStringLiteral("项目详情"), true};
        break;
    case AnalysisTarget::Kind::unknown:
        ui::showSnackText(this, QStringLiteral("该分析跳转目标暂未在 APP 中接入。"), 4000);
        co_return;
    }
    co_await openBusinessPage(this, request);
}

}  // namespace kestrin::business
