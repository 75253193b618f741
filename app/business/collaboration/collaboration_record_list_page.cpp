#include "app/business/collaboration/collaboration_record_list_page.h"

#include "app/business/collaboration/collaboration_list_actions.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/collaboration/views/collaboration_views.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/after_first_paint.h"
#include "app/ui/controls/biz_dialog.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;

QString listRgba(const QColor &colour, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(int(alpha * 255));
}

QProgressBar *thinProgress(int height, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("collaboration-list-progress"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    bar->setStyleSheet(QStringLiteral("QProgressBar{border:none;background:#E4ECF7;border-radius:%1px;}"
                                      "QProgressBar::chunk{background:#245493;border-radius:%1px;}")
                           .arg(height / 2));
    return bar;
}

// The load-more footer of both presentations.
QPushButton *loadMoreButton(const QString &key, qint64 total, bool hasMore, bool loadingMore, const QColor &colour,
                            std::function<void()> onLoadMore)
{
    auto *button = new QPushButton(hasMore ? QStringLiteral("加载更多") : QStringLiteral("已加载全部 %1 条").arg(total));
    button->setObjectName(key);
    button->setEnabled(hasMore && !loadingMore);
    button->setMinimumHeight(38);
    button->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %2;border-radius:10px;padding:0 18px;}"
                                         "QPushButton:disabled{color:#98A2B3;border-color:#E4E7EC;}"
                                         "QPushButton:focus{border:2px solid %1;}")
                              .arg(colour.name(), listRgba(colour, 0.24)));
    if (loadingMore) {
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(12, 0, 0, 0);
        row->addWidget(new ui::ProgressRing(14, button));
        row->addStretch(1);
    } else {
        button->setIcon(ui::materialIcon(hasMore ? QStringLiteral("expand_more") : QStringLiteral("check"), ui::IconStyle::outlined,
                                         hasMore ? colour : QColor(0x98A2B3), 18));
    }
    QObject::connect(button, &QPushButton::clicked, button, [onLoadMore] {
        if (onLoadMore)
            onLoadMore();
    });
    return button;
}

// A status filter of the compact chip grid: a dot in the kind colour and the label.
QPushButton *filterChip(const QString &label, const QColor &colour, bool selected, std::function<void()> onTap)
{
    auto *chip = new QPushButton;
    chip->setObjectName(QStringLiteral("mobile-business-collaboration-filter-") + label.section(QLatin1Char(' '), 0, 0));
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setAccessibleName(label);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:12px;}")
                                       .arg(listRgba(colour, 0.08), listRgba(colour, 0.22))
                                 : QStringLiteral("QPushButton{background:white;border:1px solid #E4E7EC;border-radius:12px;}"
                                                  "QPushButton:focus{border:2px solid #245493;}"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(8);
    auto *dot = new QWidget(chip);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(colour.name()));
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(dot);
    auto *text = bizLine(label, QStringLiteral("font-size:12px;font-weight:700;color:#1D2939;border:none;background:transparent;"), chip);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    QObject::connect(chip, &QPushButton::clicked, chip, [chip, selected, onTap] {
        chip->setChecked(selected);
        if (onTap)
            onTap();
    });
    return chip;
}

QLabel *summaryPill(const QString &text, const QString &ground, const QString &colour)
{
    auto *pill = bizText(text, QStringLiteral("font-size:12px;font-weight:600;color:%1;background:%2;border-radius:12px;padding:4px 12px;")
                                   .arg(colour, ground));
    pill->setObjectName(QStringLiteral("mobile-business-collaboration-pill"));
    return pill;
}

QWidget *listSkeleton()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("mobile-business-collaboration-skeleton"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString grey = QStringLiteral("background:#EEF1F5;border-radius:%1px;");
    for (int i = 0; i < 3; ++i) {
        auto *card = new QWidget(box);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("background:#FAFBFC;border:1px solid #EEF1F5;border-radius:12px;"));
        auto *grid = new QVBoxLayout(card);
        grid->setContentsMargins(12, 12, 12, 12);
        grid->setSpacing(8);
        auto bar = [&](int w, int h, int r) {
            auto *b = new QWidget(card);
            b->setStyleSheet(grey.arg(r));
            if (w > 0)
                b->setFixedWidth(w);
            b->setFixedHeight(h);
            return b;
        };
        auto *first = new QHBoxLayout;
        first->addWidget(bar(7, 7, 3));
        first->addWidget(bar(132, 16, 6));
        first->addStretch(1);
        first->addWidget(bar(58, 24, 12));
        grid->addLayout(first);
        grid->addWidget(bar(0, 13, 6));
        grid->addWidget(bar(190, 13, 6));
        auto *pills = new QHBoxLayout;
        pills->addWidget(bar(0, 24, 12));
        pills->addWidget(bar(0, 24, 12));
        grid->addLayout(pills);
        column->addWidget(card);
    }
    return box;
}

QWidget *processInfoPanel(const Json &record, bool inDialog)
{
    const QList<CollaborationMetric> pairs = processInfoPairs(record);
    if (inDialog) {
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("desktop-business-collaboration-process-info"));
        auto *cells = new QGridLayout(grid);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(12);
        cells->setColumnStretch(0, 1);
        cells->setColumnStretch(1, 1);
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            auto *tile = new QWidget(grid);
            tile->setAttribute(Qt::WA_StyledBackground);
            tile->setObjectName(QStringLiteral("collaboration-process-tile"));
            tile->setStyleSheet(QStringLiteral("#collaboration-process-tile{background:#F8FAFC;border:1px solid #E4E7EC;border-radius:8px;}"));
            tile->setMinimumHeight(66);
            auto *column = new QVBoxLayout(tile);
            column->setContentsMargins(12, 10, 12, 10);
            column->addWidget(bizText(pairs[i].label, QStringLiteral("font-size:11px;color:#8B98A9;border:none;"), tile));
            auto *value = bizText(pairs[i].value, QStringLiteral("font-size:13px;color:#1D2939;border:none;"), tile);
            value->setWordWrap(true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(value);
            cells->addWidget(tile, int(i / 2), int(i % 2));
        }
        return grid;
    }
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("mobile-business-collaboration-process-info"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 20);
    column->setSpacing(10);
    column->addWidget(bizText(QStringLiteral("流程信息"), QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"), panel));
    auto *rows = new QWidget;
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (i > 0) {
            auto *line = new QWidget(rows);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
            list->addWidget(line);
        }
        list->addWidget(collaborationLabelValueRow(pairs[i].label, pairs[i].value));
    }
    column->addWidget(collaborationSectionCard(QStringLiteral("审批流转"), rows));
    return panel;
}

}  // namespace

CollaborationRecordListPage::CollaborationRecordListPage(CollaborationListConfig config, QWidget *parent)
    : QWidget(parent), m_state(std::move(config))
{
    const bool desktop = m_state.config().desktop;
    setObjectName(desktop ? QStringLiteral("desktop-business-collaboration-list-page") : QStringLiteral("mobile-business-collaboration-list-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1{background:#F1F4F8;}").arg(objectName()));
    const QString prefix = desktop ? QStringLiteral("desktop-business-collaboration-row-") : QStringLiteral("mobile-business-collaboration-card-");
    m_model = new CollaborationRowModel(prefix, this);
    m_rows = new CollaborationRowListView(m_model, desktop ? CollaborationRowForm::desktopRow : CollaborationRowForm::card);
    m_rows->setObjectName(desktop ? QStringLiteral("desktop-business-collaboration-rows") : QStringLiteral("mobile-business-collaboration-cards"));
    m_rows->setParent(this);
    m_rows->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("collaboration-list-body"));
    body->setStyleSheet(QStringLiteral("#collaboration-list-body{background:#F1F4F8;}"));
    m_holder = new QVBoxLayout(body);
    m_holder->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidget(body);
    column->addWidget(new QWidget(this));  // the top bar's place, filled by rebuild
    column->addWidget(m_scroll, 1);
    if (!desktop) {
        auto *pull = new ui::PullToRefresh(m_scroll);
        connect(pull, &ui::PullToRefresh::refreshRequested, this, [this] { refresh(); });
    }
    connect(&m_state, &CollaborationListState::changed, this, &CollaborationRecordListPage::rebuild);
    rebuild();
}

void CollaborationRecordListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    refresh();
}

void CollaborationRecordListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_progress)
        m_progress->setGeometry(0, 0, width(), m_progress->height());
}

QCoro::Task<> CollaborationRecordListPage::refresh()
{
    QPointer<CollaborationRecordListPage> self = this;
    co_await m_state.refresh();
    if (self)
        self->maybeAutoStartTask();
}

QCoro::Task<> CollaborationRecordListPage::selectStatusFilter(QString key)
{
    if (key == m_state.selectedFilterKey())
        co_return;
    QPointer<CollaborationRecordListPage> self = this;
    co_await m_state.selectFilter(key);
    if (self)
        self->maybeAutoStartTask();
}

void CollaborationRecordListPage::maybeAutoStartTask()
{
    const CollaborationListConfig &config = m_state.config();
    if (!isVisible() || m_state.autoStartDone() || !config.autoStart || !canStartCollaborationTask(config))
        return;
    m_state.markAutoStartDone();
    QPointer<CollaborationRecordListPage> self = this;
    update();
    ui::runAfterFirstPaint(this, [self] {
        if (self && self->isVisible())
            self->startCollaborationTask();
    });
}

QString CollaborationRecordListPage::filterText() const
{
    const QString title = m_state.config().title;
    if (!title.isEmpty() && (m_state.config().scope == CollabScope::all || !m_state.config().desktop))
        return QStringLiteral("已按 ") + title + QStringLiteral(" 筛选");
    return m_state.selectedFilter().description;
}

CollaborationListPageModel CollaborationRecordListPage::pageModel()
{
    const CollaborationListConfig &config = m_state.config();
    QPointer<CollaborationRecordListPage> self = this;
    CollaborationListPageModel model;
    model.kindLabel = collaborationKindLabel(config.kind);
    model.filterText = filterText();
    model.total = m_state.total();
    model.busy = m_state.busy();
    model.loadingMore = m_state.loadingMore();
    model.hasMore = m_state.hasMore();
    model.errorText = m_state.errorText().value_or(QString());
    model.scopeLabel = config.scope == CollabScope::all ? QString() : collaborationScopeLabel(config.scope);
    for (const CollaborationStatusFilter &filter : m_state.filters()) {
        const QString key = filter.key;
        model.filterChips.append({filter.label + QLatin1Char(' ') + QString::number(m_state.filterCount(key)),
                                  key == m_state.selectedFilterKey(), [self, key] {
                                      if (self)
                                          self->selectStatusFilter(key);
                                  }});
    }
    model.kindColour = collaborationKindColor(config.kind);
    model.emptyTitle = collaborationEmptyTitle(config.scope, config.kind);
    model.emptyMessage = collaborationEmptyMessage(config.scope, config.kind);
    model.onBack = [self] {
        if (self)
            if (auto *stack = ui::PageStack::of(self))
                stack->pop(self);
    };
    model.onRefresh = [self] {
        if (self)
            self->refresh();
    };
    model.onLoadMore = [self] {
        if (self)
            self->m_state.loadMore();
    };
    if (canStartCollaborationTask(config)) {
        model.startLabel = startTaskLabel(config);
        model.onStart = [self] {
            if (self)
                self->startCollaborationTask();
        };
    }
    return model;
}

CollaborationRowItem CollaborationRecordListPage::rowItemOf(const Json &record)
{
    const CollabKind kind = m_state.config().kind;
    QPointer<CollaborationRecordListPage> self = this;
    QList<CollaborationRowAction> actions = recordActionsOf(kind, record);
    QList<QColor> grounds;
    for (CollaborationRowAction &action : actions) {
        grounds.append(action.background);
        const CollaborationActionTarget target = action.target;
        action.callback = [self, record, target] {
            if (!self)
                return;
            switch (target) {
            case CollaborationActionTarget::businessDetail:
                self->openBusinessDetail(record);
                break;
            case CollaborationActionTarget::processInfo:
                self->showProcessInfo(record);
                break;
            case CollaborationActionTarget::receiptFlow:
                self->openReceiptFlow(record);
                break;
            case CollaborationActionTarget::outboundTask:
                self->openOutboundTask(record);
                break;
            case CollaborationActionTarget::invoiceFlow:
            case CollaborationActionTarget::openRecord:
                self->openInvoiceFlow(record);
                break;
            }
        };
    }
    const bool onTop = (kind == CollabKind::outbound || kind == CollabKind::invoice) && !actions.isEmpty();
    std::function<void()> tap;
    if (!onTop && tapTargetOf(kind, record) != CollaborationTapTarget::nothing)
        tap = [self, record] {
            if (self)
                self->openRecordFromTap(record);
        };
    return {toCollaborationRecordRow(buildCollaborationSummary(kind, record), tap, actions), grounds, onTop};
}

void CollaborationRecordListPage::syncRows()
{
    const QList<Json> &records = m_state.records();
    if (m_state.recordsGeneration() != m_shownGeneration) {
        m_shownGeneration = m_state.recordsGeneration();
        QList<CollaborationRowItem> items;
        items.reserve(records.size());
        for (const Json &record : records)
            items.append(rowItemOf(record));
        m_model->setItems(std::move(items));
        return;
    }
    if (records.size() > m_model->rowCount()) {
        QList<CollaborationRowItem> added;
        for (qsizetype i = m_model->rowCount(); i < records.size(); ++i)
            added.append(rowItemOf(records[i]));
        m_model->appendItems(std::move(added));
    }
}

void CollaborationRecordListPage::rebuild()
{
    syncRows();
    // The rows view outlives the content around it.
    m_rows->hide();
    m_rows->setParent(this);
    if (m_content) {
        m_content->hide();
        m_holder->removeWidget(m_content);
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = m_state.config().desktop ? desktopContent() : standaloneContent();
    m_holder->addWidget(m_content);

    auto *column = static_cast<QVBoxLayout *>(layout());
    QLayoutItem *old = column->takeAt(0);
    if (QWidget *bar = old->widget()) {
        bar->hide();
        bar->setParent(nullptr);
        bar->deleteLater();
    }
    delete old;
    const CollaborationListPageModel model = pageModel();
    if (m_state.config().desktop) {
        m_topBar = collaborationSubpageHeader({model.kindLabel, model.filterText, model.onBack, model.scopeLabel, model.startLabel, model.onStart});
    } else {
        auto *back = new QPushButton;
        back->setObjectName(QStringLiteral("mobile-business-collaboration-back"));
        back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(0x344054), 20));
        back->setToolTip(QStringLiteral("返回"));
        back->setAccessibleName(QStringLiteral("返回"));
        ui::setButtonKind(back, ui::ButtonKind::icon);
        connect(back, &QPushButton::clicked, this, model.onBack);
        m_topBar = new ui::CompactPageHeader(model.kindLabel, back);
    }
    column->insertWidget(0, m_topBar);
    if (m_progress) {
        m_progress->hide();
        m_progress->setParent(nullptr);
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    // A reload with rows shown keeps them and runs a thin bar across the top edge.
    if (m_state.config().desktop && model.busy && m_model->rowCount() > 0) {
        m_progress = thinProgress(2, this);
        m_progress->setObjectName(QStringLiteral("desktop-business-collaboration-list-progress"));
        m_progress->setGeometry(0, 0, width(), 2);
        m_progress->raise();
        m_progress->show();
    }
}

QWidget *CollaborationRecordListPage::desktopContent()
{
    const CollaborationListPageModel model = pageModel();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    const bool filterBar = model.filterChips.size() >= 2;
    if (filterBar) {
        column->addWidget(collaborationStatusFilterBar(model.filterChips));
        column->addSpacing(12);
    }
    if (!model.errorText.trimmed().isEmpty()) {
        column->addWidget(collaborationLoadErrorBanner(model.errorText, model.onRefresh));
        column->addSpacing(12);
    }
    column->addSpacing(filterBar ? 8 : 12);
    CollaborationKindSection section;
    section.label = model.kindLabel;
    section.count = model.total;
    section.colour = model.kindColour;
    section.loading = model.busy && m_model->rowCount() == 0;
    section.emptyTitle = model.emptyTitle;
    section.emptyMessage = model.emptyMessage;
    column->addWidget(collaborationKindSectionCard(section, model.onRefresh, m_rows));
    if (m_model->rowCount() > 0) {
        column->addSpacing(16);
        column->addWidget(loadMoreButton(QStringLiteral("desktop-business-collaboration-load-more"), model.total, model.hasMore,
                                         model.loadingMore, QColor(0x245493), model.onLoadMore),
                          0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return content;
}

QWidget *CollaborationRecordListPage::standaloneContent()
{
    const CollaborationListConfig &config = m_state.config();
    const CollaborationListPageModel model = pageModel();
    const QColor colour = model.kindColour;
    QPointer<CollaborationRecordListPage> self = this;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 20);
    column->setSpacing(0);
    auto *heading = bizText(config.title.isEmpty() ? model.kindLabel : config.title,
                            QStringLiteral("font-size:18px;font-weight:800;color:#1D2939;"), content);
    heading->setObjectName(QStringLiteral("mobile-business-collaboration-list-header"));
    column->addWidget(heading);
    column->addSpacing(10);
    auto *grid = new ui::ColumnGrid([](int) { return 2; }, 8, 8, content);
    grid->setObjectName(QStringLiteral("mobile-business-collaboration-chip-grid"));
    grid->setItemHeight(56);
    for (const CollaborationStatusFilter &filter : m_state.filters()) {
        const QString key = filter.key;
        grid->addItem(filterChip(filter.label + QLatin1Char(' ') + QString::number(m_state.filterCount(key)) + QStringLiteral("项"), colour,
                                 key == m_state.selectedFilterKey(), [self, key] {
                                     if (self)
                                         self->selectStatusFilter(key);
                                 }));
    }
    column->addWidget(grid);
    column->addSpacing(10);
    auto *pills = new QWidget(content);
    auto *pillFlow = new ui::WrappingRowLayout(8, pills);
    pillFlow->addWidget(summaryPill(QString::number(model.total) + QStringLiteral(" 条记录"), listRgba(colour, 0.12), colour.name()));
    pillFlow->addWidget(summaryPill(model.filterText, QStringLiteral("#EEF1F5"), QStringLiteral("#344054")));
    column->addWidget(pills);
    column->addSpacing(12);
    if (model.onStart) {
        auto *start = new QPushButton(model.startLabel, content);
        start->setObjectName(QStringLiteral("mobile-business-collaboration-start"));
        start->setMinimumHeight(40);
        start->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;font-weight:700;}"
                                            "QPushButton:focus{border:2px solid %2;}")
                                 .arg(listRgba(colour, 0.14), colour.name()));
        connect(start, &QPushButton::clicked, content, model.onStart);
        column->addWidget(start);
        column->addSpacing(12);
    }
    if (model.busy) {
        column->addWidget(thinProgress(3, content));
        column->addSpacing(10);
    }
    if (!model.errorText.isEmpty()) {
        column->addWidget(collaborationErrorBanner(model.errorText, QStringLiteral("重试"), model.onRefresh));
        column->addSpacing(10);
    }
    QWidget *body = nullptr;
    if (m_state.loading() && m_model->rowCount() == 0) {
        body = listSkeleton();
    } else if (m_model->rowCount() > 0) {
        body = m_rows;
    } else if (!model.errorText.isEmpty()) {
        body = new QWidget;
        body->setFixedHeight(0);
    } else {
        body = collaborationEmptyPanel(model.emptyTitle, model.emptyMessage);
    }
    column->addWidget(collaborationSectionCard(model.kindLabel, body));
    if (body == m_rows)
        m_rows->show();
    if (m_model->rowCount() > 0) {
        column->addSpacing(12);
        auto *more = loadMoreButton(QStringLiteral("mobile-business-collaboration-load-more"), model.total, model.hasMore, model.loadingMore,
                                    colour, model.onLoadMore);
        if (model.loadingMore)
            more->setText(QString());
        column->addWidget(more);
    }
    column->addStretch(1);
    return content;
}

QCoro::Task<bool> CollaborationRecordListPage::push(BusinessPageRequest request)
{
    request.session = m_state.config().session;
    request.desktop = m_state.config().desktop;
    if (!request.apiClient)
        request.apiClient = m_state.config().apiClient;
    const QVariant result = co_await openBusinessPage(this, std::move(request));
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}

QCoro::Task<> CollaborationRecordListPage::openRecordFromTap(Json record)
{
    switch (tapTargetOf(m_state.config().kind, record)) {
    case CollaborationTapTarget::businessDetail:
        co_await openBusinessDetail(std::move(record));
        break;
    case CollaborationTapTarget::processInfo:
        co_await showProcessInfo(std::move(record));
        break;
    case CollaborationTapTarget::nothing:
        break;
    }
}

QCoro::Task<> CollaborationRecordListPage::openBusinessDetail(Json record)
{
    QString refusal;
    const std::optional<CollaborationDetailTarget> target = collaborationDetailTarget(record, &refusal);
    if (!target) {
        showCollaborationSnack(this, refusal);
        co_return;
    }
    BusinessPageRequest request;
    request.page = BusinessPageId::businessDetail;
    request.detailKind = target->kind;
    request.recordId = target->id;
    request.title = target->title;
    co_await push(std::move(request));
}

QCoro::Task<> CollaborationRecordListPage::showProcessInfo(Json record)
{
    if (m_state.config().desktop) {
        co_await showCollaborationInfoDialog(this, QStringLiteral("流程信息"), QStringLiteral("查看当前审批节点、处理人与流转时间"),
                                             [record] { return processInfoPanel(record, true); }, 720);
        co_return;
    }
    ui::BizDialogOptions options;
    options.centred = false;
    options.dialogKey = QStringLiteral("mobile-business-collaboration-sheet");
    co_await ui::showBizDialog(this, [record](ui::BizCloseAction) { return processInfoPanel(record, false); }, options);
}

QCoro::Task<> CollaborationRecordListPage::openReceiptFlow(Json map)
{
    QPointer<CollaborationRecordListPage> self = this;
    BusinessPageRequest request;
    const bool journal = toIntOrNull(backend::jsonAt(map, "fundJournalId")).has_value();
    request.page = journal ? BusinessPageId::cashierJournal : BusinessPageId::receiptRegistration;
    request.title = journal ? QString() : receiptActionLabel(map);
    request.payload = map;
    const bool done = co_await push(std::move(request));
    if (done && !journal && self && self->isVisible())
        co_await self->refresh();
}

QCoro::Task<> CollaborationRecordListPage::openOutboundTask(Json map)
{
    QPointer<CollaborationRecordListPage> self = this;
    BusinessPageRequest request;
    request.page = BusinessPageId::salesOutboundTask;
    request.title = outboundActionLabel(map);
    request.payload = map;
    const bool done = co_await push(std::move(request));
    if (done && self && self->isVisible())
        co_await self->refresh();
}

QCoro::Task<> CollaborationRecordListPage::openInvoiceFlow(Json record)
{
    QPointer<CollaborationRecordListPage> self = this;
    BusinessPageRequest request;
    const bool finished = hasInvoiceResult(record);
    if (finished) {
        request.page = BusinessPageId::invoiceRequest;
        request.title = QStringLiteral("查看开票");
        request.payload = record;
    } else {
        request.page = BusinessPageId::invoiceIssue;
        request.payload = invoicePrefillFromRecord(record);
    }
    const bool done = co_await push(std::move(request));
    if (done && !finished && self && self->isVisible())
        co_await self->refresh();
}

QCoro::Task<> CollaborationRecordListPage::startCollaborationTask()
{
    const CollaborationListConfig &config = m_state.config();
    const Json context = sourceContextOf(config);
    QPointer<CollaborationRecordListPage> self = this;
    switch (startTargetOf(config)) {
    case CollaborationStartTarget::none:
        co_return;
    case CollaborationStartTarget::receiptFlow:
        co_await openReceiptFlow(context);
        co_return;
    case CollaborationStartTarget::outboundTask:
        co_await openOutboundTask(context);
        co_return;
    case CollaborationStartTarget::receiptTask:
    case CollaborationStartTarget::invoiceTask:
        break;
    }
    BusinessPageRequest request;
    request.page = startTargetOf(config) == CollaborationStartTarget::receiptTask ? BusinessPageId::receiptTask : BusinessPageId::invoiceTask;
    request.payload = context;
    const bool done = co_await push(std::move(request));
    if (done && self && self->isVisible())
        co_await self->refresh();
}

}  // namespace kestrin::business
