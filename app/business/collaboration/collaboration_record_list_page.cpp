/*
 * Shows the records of one collaboration kind as desktop rows or mobile cards, with status
 * filters, paging and a start button. The list state does the loading and signals changed, and the
 * page answers by rebuilding. For that, pageModel supplies the texts and controls around the list,
 * while syncRows brings the row model level with the loaded records. Loading begins at the first
 * show, not in the constructor, and a finished refresh or filter change may start the configured
 * task once. Callbacks and coroutines hold the page through a QPointer, because it can be closed
 * while they wait.
 */
#include "app/business/collaboration/collaboration_record_list_page.h"

#include "app/business/collaboration/collaboration_list_actions.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/ui/controls/after_first_paint.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/pull_to_refresh.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;

}  // namespace

CollaborationRecordListPage::CollaborationRecordListPage(CollaborationListConfig config, QWidget *parent)
    : QWidget(parent), m_state(std::move(config))
{
    const bool desktop = m_state.config().desktop;
    setObjectName(desktop ? QStringLiteral("desktop-business-collaboration-list-page") : QStringLiteral("mobile-business-collaboration-list-page"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector is built from the object name, so the name must be set first.
    // WA_StyledBackground is what makes a plain QWidget subclass paint a style sheet background.
    setStyleSheet(QStringLiteral("#%1{background:#F1F4F8;}").arg(objectName()));
    const QString prefix = desktop ? QStringLiteral("desktop-business-collaboration-row-") : QStringLiteral("mobile-business-collaboration-card-");
    m_model = new CollaborationRowModel(prefix, this);
    // Without a client the model is given null and has no changes to follow.
    m_model->followChanges(m_state.config().apiClient ? m_state.config().apiClient->changes() : nullptr);
    m_rows = new CollaborationRowListView(m_model, desktop ? CollaborationRowForm::desktopRow : CollaborationRowForm::card);
    connect(m_rows, &CollaborationRowListView::actionRefused, this, [this](const QString &reason) { showCollaborationSnack(this, reason); });
    m_rows->setObjectName(desktop ? QStringLiteral("desktop-business-collaboration-rows") : QStringLiteral("mobile-business-collaboration-cards"));
    // The view was made without a parent, so the page takes ownership here. It is in no layout yet
    // and stays hidden until it is placed.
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
    // Connected before the explicit rebuild, which draws the state as it is before any load has
    // signalled a change.
    connect(&m_state, &CollaborationListState::changed, this, &CollaborationRecordListPage::rebuild);
    rebuild();
}

// Qt sends a show event each time the page reappears, for instance after a page above it closes.
// The flag limits the load made here to the first one; later reloads come from the flows, the
// filters and the user.
void CollaborationRecordListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The returned task is dropped on purpose of no further use: QCoro starts it at once and it
    // runs on without being awaited.
    refresh();
}

void CollaborationRecordListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bar lies over the page outside the layout, so its width has to follow by hand. There may
    // be no bar at the time of a resize.
    if (m_progress)
        m_progress->setGeometry(0, 0, width(), m_progress->height());
}

// Loads through the state, then tries the automatic start. The page can be gone when the load
// ends, hence the test of self before the call.
QCoro::Task<> CollaborationRecordListPage::refresh()
{
    QPointer<CollaborationRecordListPage> self = this;
    co_await m_state.refresh();
    if (self)
        self->maybeAutoStartTask();
}

QCoro::Task<> CollaborationRecordListPage::selectStatusFilter(QString key)
{
    // Tapping the chip that is already selected sends no request.
    if (key == m_state.selectedFilterKey())
        co_return;
    QPointer<CollaborationRecordListPage> self = this;
    co_await m_state.selectFilter(key);
    if (self)
        self->maybeAutoStartTask();
}

// Starts the task without a tap if the config asks for it and a start is possible. A load that
// ends while the page is hidden returns before the mark is set, so a later load can still trigger
// the start.
void CollaborationRecordListPage::maybeAutoStartTask()
{
    const CollaborationListConfig &config = m_state.config();
    if (!isVisible() || m_state.autoStartDone() || !config.autoStart || !canStartCollaborationTask(config))
        return;
    // Marked before the start is scheduled, not when it runs: a second load finishing in between
    // would otherwise schedule another start.
    m_state.markAutoStartDone();
    QPointer<CollaborationRecordListPage> self = this;
    update();
    ui::runAfterFirstPaint(this, [self] {
        // Tested again because the page may have been closed or hidden since the call was
        // scheduled.
        if (self && self->isVisible())
            self->startCollaborationTask();
    });
}

// A title, say X, gives "已按 X 筛选" on mobile in any scope, but on desktop just in the all scope.
// The other cases, an empty title included, show the selected filter's own description.
QString CollaborationRecordListPage::filterText() const
{
    const QString title = m_state.config().title;
    if (!title.isEmpty() && (m_state.config().scope == CollabScope::all || !m_state.config().desktop))
        return QStringLiteral("已按 ") + title + QStringLiteral(" 筛选");
    return m_state.selectedFilter().description;
}

// Collects what the page frame shows from the config and the state at this moment; a later change
// needs a new model. The callbacks capture self, not this, so one that fires after the page is
// destroyed does nothing.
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
    // When no start is possible, onStart stays empty and the label and change key keep their
    // defaults.
    if (canStartCollaborationTask(config)) {
        model.startLabel = startTaskLabel(config);
        model.startChangeKey = startTaskChangeKey(config);
        model.changes = config.apiClient ? config.apiClient->changes() : nullptr;
        model.onStart = [self] {
            if (self)
                self->startCollaborationTask();
        };
    }
    return model;
}

// Turns a record into a row with its buttons wired to the flows of this page. The callbacks copy
// the record, so they still work after the state has replaced its list.
CollaborationRowItem CollaborationRecordListPage::rowItemOf(const Json &record)
{
    const CollabKind kind = m_state.config().kind;
    QPointer<CollaborationRecordListPage> self = this;
    QList<CollaborationRowAction> actions = recordActionsOf(kind, record);
    QList<QColor> grounds;
    for (CollaborationRowAction &action : actions) {
        // Gathered in the order of the actions, so the colour at an index belongs to the action at
        // that index.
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
    // Outbound and invoice rows with at least one action set this flag and get no tap of their
    // own. Rows of other kinds keep their tap beside the buttons if tapTargetOf finds a target.
    const bool onTop = (kind == CollabKind::outbound || kind == CollabKind::invoice) && !actions.isEmpty();
    std::function<void()> tap;
    if (!onTop && tapTargetOf(kind, record) != CollaborationTapTarget::nothing)
        tap = [self, record] {
            if (self)
                self->openRecordFromTap(record);
        };
    return {toCollaborationRecordRow(buildCollaborationSummary(kind, record), tap, actions), grounds, onTop};
}

// Brings the row model level with the state's records at the least cost. A new generation replaces
// all rows; within the same generation the list is taken to have grown at its end, so rows already
// shown are not compared. Code that alters or reorders loaded records must therefore raise the
// generation, or the old rows stay.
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
    // With 20 rows shown and 40 records loaded, the records at indexes 20 to 39 are appended and
    // the first 20 rows are left alone. With equal counts nothing happens.
    if (records.size() > m_model->rowCount()) {
        QList<CollaborationRowItem> added;
        for (qsizetype i = m_model->rowCount(); i < records.size(); ++i)
            added.append(rowItemOf(records[i]));
        m_model->appendItems(std::move(added));
    }
}

}  // namespace kestrin::business
