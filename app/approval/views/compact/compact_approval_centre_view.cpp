/*
 * Shows the approval centre in its compact form: search, bucket tabs, filter chips, a task list
 * with skeleton, error and empty pages, and a detail page pushed over it. Input goes to
 * ApprovalCentreState or its current model; their change signals come back into syncFromState,
 * which sets the view from the model. Opening a task takes the same path: openRow tells the state,
 * whose compactDetailChanged leads syncDetailPage to push or pop the page. The model can be absent
 * or replaced, so handlers fetch it when they run and followModel connects to a new one.
 */
#include "app/approval/views/compact/compact_approval_centre_view.h"

#include "app/approval/approval_task_figures.h"
#include "app/approval/centre/approval_centre_state.h"
#include "app/approval/views/approval_list_filler.h"
#include "app/approval/views/approval_list_states.h"
#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/compact/compact_approval_detail_page.h"
#include "app/approval/views/compact/compact_card_skeleton.h"
#include "app/approval/views/compact/compact_filter_chip_bar.h"
#include "app/approval/views/compact/compact_task_card_delegate.h"
#include "app/approval/views/compact/compact_task_list_model.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/segmented_tab_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace cs = compact_style;
using kestrin::ui::ApprovalBucket;

namespace {

QToolButton *newHeaderButton(const QString &key, const QString &icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setIcon(kestrin::ui::materialIcon(icon, kestrin::ui::IconStyle::outlined, QColor(0xFF1F2937), 22));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    return button;
}

QWidget *padded(QWidget *child, int left, int top, int right, int bottom)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(child);
    return box;
}

}  // namespace

// state is kept by reference and must outlive the view's use of it. The widgets are built first,
// then the signals are connected, and the first syncFromState at the end fills in titles, counts
// and the visible page.
CompactApprovalCentreView::CompactApprovalCentreView(ApprovalCentreState &state, std::function<void()> onCreate,
                                                     QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("mobile-approval-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content is one widget of its own, so detailStack can later move it into a stack in one
    // piece.
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, QColor(cs::kPageBackground));
    m_content->setPalette(palette);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_back = newHeaderButton(QStringLiteral("mobile-approval-back"), QStringLiteral("arrow_back"), QStringLiteral("返回"));
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (kestrin::ui::PageStack *stack = kestrin::ui::PageStack::of(this)) {
            // pop needs the page itself, which may be an ancestor of this view: the loop climbs
            // until it finds the widget directly under the stack.
            for (QWidget *page = this; page; page = page->parentWidget()) {
                if (page->parentWidget() == stack) {
                    stack->pop(page);
                    return;
                }
            }
        }
    });
    QToolButton *create = newHeaderButton(QStringLiteral("mobile-approval-create"), QStringLiteral("add"), QStringLiteral("发起审批"));
    connect(create, &QToolButton::clicked, this, [onCreate = std::move(onCreate)] {
        if (onCreate)
            onCreate();
    });
    column->addWidget(new kestrin::ui::CompactPageHeader(QStringLiteral("审批"), m_back, create));

    m_search = new kestrin::ui::SearchBox;
    m_search->setObjectName(QStringLiteral("mobile-approval-search"));
    column->addWidget(padded(m_search, cs::kPagePadding, 12, cs::kPagePadding, 0));
    QStringList labels;
    // Labels follow the order of the enum, which makes tab index and bucket index the same; the
    // selected handler and setSelectedIndex rely on that.
    for (ApprovalBucket bucket : kestrin::ui::enumValues<ApprovalBucket>())
        labels << approvalBucketLabel(bucket);
    m_tabs = new kestrin::ui::SegmentedTabBar(labels, 0);
    m_tabs->setObjectName(QStringLiteral("mobile-approval-tabs"));
    column->addWidget(padded(m_tabs, cs::kPagePadding, 12, cs::kPagePadding, 0));

    auto *listArea = new QWidget;
    auto *area = new QVBoxLayout(listArea);
    area->setContentsMargins(cs::kPagePadding, cs::kPagePadding, cs::kPagePadding, 0);
    area->setSpacing(0);
    m_chips = new CompactFilterChipBar;
    area->addWidget(m_chips);
    // A widget rather than layout spacing, so that syncFromState can hide the gap together with
    // the chips.
    m_chipGap = new QWidget;
    m_chipGap->setFixedHeight(12);
    area->addWidget(m_chipGap);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    m_listTitle = approvalLabel(QString(), 15, 700, cs::kListTitle);
    m_listTitle->setObjectName(QStringLiteral("mobile-approval-list-title"));
    titleLine->addWidget(m_listTitle, 1);
    m_todayNew = approvalLabel(QString(), 11.5, 600, cs::kTodayNew);
    m_todayNew->setObjectName(QStringLiteral("mobile-approval-today-new"));
    titleLine->addWidget(m_todayNew);
    m_refresh = newHeaderButton(QStringLiteral("mobile-approval-refresh"), QStringLiteral("refresh"), QStringLiteral("刷新审批列表"));
    m_refresh->setIconSize(QSize(20, 20));
    titleLine->addWidget(m_refresh);
    // Ring and refresh button share this end of the title line; syncFromState shows one of them at
    // a time.
    m_refreshRing = new kestrin::ui::ProgressRing(18);
    m_refreshRing->setObjectName(QStringLiteral("mobile-approval-refresh-spinner"));
    titleLine->addWidget(m_refreshRing);
    area->addLayout(titleLine);
    area->addSpacing(10);

    m_body = new QStackedWidget;
    m_skeleton = new CompactCardSkeletonList;
    m_error = new ApprovalListErrorView;
    m_empty = new ApprovalListEmptyView;
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("mobile-approval-task-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(false);
    // Long lists measure their cards a batch at a time, between events.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(50);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_list->viewport()->setAutoFillBackground(false);
    m_model = new CompactTaskListModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new CompactTaskCardDelegate(m_list));
    // Mouse events of a scroll area arrive at its viewport, so the filter for card taps sits there
    // and not on the list.
    m_list->viewport()->installEventFilter(this);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    // The skeleton, error and empty views sit in scroll areas of their own so that they can be pulled too.
    QList<QAbstractScrollArea *> pullable;
    // This order fixes the page numbers in m_body: skeleton 0, error 1, empty 2, and the list,
    // added after the loop, 3. syncFromState switches by these numbers.
    const QList<std::pair<QWidget *, QString>> states{{m_skeleton, QStringLiteral("mobile-approval-skeleton-area")},
                                                      {m_error, QStringLiteral("mobile-approval-error-area")},
                                                      {m_empty, QStringLiteral("mobile-approval-empty-area")}};
    for (const auto &[page, key] : states) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(key);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        scroll->viewport()->setAutoFillBackground(false);
        QWidget *holder = padded(page, 0, 0, 0, 0);
        holder->setAutoFillBackground(false);
        // The cast holds because padded builds a QVBoxLayout. The stretch keeps a short page at
        // the top of the area.
        static_cast<QVBoxLayout *>(holder->layout())->addStretch(1);
        scroll->setWidget(holder);
        m_body->addWidget(scroll);
        pullable.append(scroll);
    }
    m_body->addWidget(m_list);
    pullable.append(m_list);
    area->addWidget(m_body, 1);
    column->addWidget(listArea, 1);

    connect(m_search, &kestrin::ui::SearchBox::changed, this, [this](const QString &text) { m_state.setSearchText(text); });
    connect(m_search, &kestrin::ui::SearchBox::clearRequested, this, [this] {
        m_search->setText(QString());
        m_search->lineEdit()->clearFocus();
        m_list->verticalScrollBar()->setValue(0);
        m_state.setSearchText(QString());
        // Clearing searches at once; the debounced search that follows finds nothing to change.
        if (ApprovalCentreModel *current = m_state.model())
            current->setKeyword(QString());
    });
    connect(m_tabs, &kestrin::ui::SegmentedTabBar::selected, this, [this](int index) {
        m_state.switchApprovalBucket(kestrin::ui::enumValues<ApprovalBucket>()[index]);
    });
    connect(m_chips, &CompactFilterChipBar::filterChosen, this, [this](ApprovalFilter filter) {
        if (ApprovalCentreModel *current = m_state.model())
            current->setApprovalFilter(filter);
    });
    // Shared by the refresh button, the retry of the error page and the pull gesture of the four
    // pages. The model is looked up when this runs, so a replaced one isn't used.
    const auto refresh = [this] {
        if (ApprovalCentreModel *current = m_state.model())
            current->refreshCurrentBucket();
    };
    connect(m_refresh, &QToolButton::clicked, this, refresh);
    connect(m_error, &ApprovalListErrorView::retryRequested, this, refresh);
    for (QAbstractScrollArea *area : pullable)
        connect(new kestrin::ui::PullToRefresh(area), &kestrin::ui::PullToRefresh::refreshRequested, this, refresh);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_state.onApprovalListScrolled(value, m_list->verticalScrollBar()->maximum());
    });
    m_filler = new ApprovalListFiller(m_list, m_list->verticalScrollBar(), [this](double offset, double maxExtent) {
        m_state.onApprovalListSettled(offset, maxExtent);
    }, this);
    connect(&m_state, &ApprovalCentreState::scrollRestoreRequested, this, [this](double offset) {
        // Waits for the next turn of the event loop, since the list may not have its new scroll
        // range yet, then clamps: an offset of 900 with a maximum of 600 lands on 600.
        QTimer::singleShot(0, this, [this, offset] {
            QScrollBar *bar = m_list->verticalScrollBar();
            bar->setValue(qBound(0, int(offset), bar->maximum()));
        });
    });
    connect(&m_state, &ApprovalCentreState::changed, this, [this] {
        followModel();
        syncFromState();
    });
    followModel();
    connect(&m_state, &ApprovalCentreState::compactDetailChanged, this, &CompactApprovalCentreView::syncDetailPage);
    syncFromState();
}

CompactApprovalCentreView::~CompactApprovalCentreView()
{
    // A detail still shown on a shared stack leaves it with this view.
    if (m_detailPage) {
        // On a stack the page is removed through pop; a page on none is deleted directly. Without
        // this it could outlive the view that fed it.
        if (kestrin::ui::PageStack *stack = kestrin::ui::PageStack::of(m_detailPage))
            stack->pop(m_detailPage);
        else
            delete m_detailPage;
    }
}

void CompactApprovalCentreView::followModel()
{
    // The guard is empty once the old model is gone, so a new one at the same address is followed.
    ApprovalCentreModel *current = m_state.model();
    // The same model comes by again when the state changes for other reasons; without this test it
    // would be connected twice and syncFromState would run twice per change.
    if (!current || m_followedModel == current)
        return;
    m_followedModel = current;
    connect(current, &ApprovalCentreModel::changed, this, &CompactApprovalCentreView::syncFromState);
}

void CompactApprovalCentreView::syncFromState()
{
    ApprovalCentreModel *model = m_state.model();
    if (!model)
        return;
    const ApprovalBucket bucket = model->currentBucket();
    const ApprovalBucketState &bucketState = model->currentBucketState();
    m_search->setHint(approvalBucketSearchHint(bucket));
    // While the user types, the texts are normally equal and the field is left alone; setting it
    // would disturb the cursor. A text changed elsewhere is taken over with the cursor at its end.
    if (m_search->text() != m_state.searchText()) {
        m_search->setText(m_state.searchText());
        m_search->lineEdit()->setCursorPosition(int(m_state.searchText().size()));
    }
    m_tabs->setSelectedIndex(kestrin::ui::enumIndex(bucket));
    m_tabs->setCounts({bucketState.counts.total, 0, 0, 0});
    const bool hideChips = bucket == ApprovalBucket::todo && bucketState.counts.total == 0;
    m_chips->setVisible(!hideChips);
    m_chipGap->setVisible(!hideChips);
    m_chips->setFilters(approvalFiltersOf(bucket), bucketState.filter);
    m_listTitle->setText(approvalBucketListTitle(bucket));
    const int todayNew = bucketState.counts.todayNew;
    m_todayNew->setVisible(bucket == ApprovalBucket::todo && todayNew > 0);
    m_todayNew->setText(QStringLiteral("今日新增 ") + QString::number(todayNew));
    m_refresh->setVisible(!bucketState.loading);
    m_refreshRing->setVisible(bucketState.loading);

    m_model->setTasks(bucket, bucketState.visibleTasks, bucketState.hasMore, bucketState.loadingMore);
    // The order of the tests matters. Loading with tasks in hand falls through, so a refresh
    // doesn't replace cards with the skeleton; an error then wins over tasks; the empty page is
    // reached only without an error and with no load running.
    if (bucketState.loading && bucketState.visibleTasks.isEmpty()) {
        m_body->setCurrentIndex(0);
    } else if (bucketState.errorText) {
        m_error->setMessage(*bucketState.errorText);
        m_body->setCurrentIndex(1);
    } else if (bucketState.visibleTasks.isEmpty()) {
        m_empty->setContent(bucketState.keyword, bucket);
        m_body->setCurrentIndex(2);
    } else {
        m_body->setCurrentIndex(3);
    }
    // Scheduled after the new tasks and page are set, so the filler looks at the list as it now
    // is.
    m_filler->schedule();
    if (m_detailPage)
        m_detailPage->setBusy(model->busy());
}

kestrin::ui::PageStack *CompactApprovalCentreView::detailStack()
{
    // Once made, the local stack is used from then on. It lies inside this view, not around it.
    if (m_localStack)
        return m_localStack;
    if (kestrin::ui::PageStack *shared = kestrin::ui::PageStack::of(this))
        return shared;
    // No stack around this view: the content becomes the first page of one of its own.
    m_localStack = new kestrin::ui::PageStack(this);
    // The content leaves the layout before the stack adopts it, and the stack then takes its place
    // there.
    layout()->removeWidget(m_content);
    m_localStack->setRootPage(m_content);
    layout()->addWidget(m_localStack);
    return m_localStack;
}

void CompactApprovalCentreView::syncDetailPage()
{
    const auto &shown = m_state.compactDetail();
    kestrin::ui::PageStack *stack = detailStack();
    if (m_detailPage) {
        // A new detail replaces the page shown; none closes it.
        CompactApprovalDetailPage *old = m_detailPage;
        // Cleared before the pop, because the coroutine waiting on the old page compares that page
        // with m_detailPage: on a match it would call closeCompactDetail and drop the new detail
        // from the state.
        m_detailPage = nullptr;
        stack->pop(old);
    }
    if (!shown)
        return;
    // Copies, since shown refers into the state and the action callbacks may run after it has
    // changed.
    const ApprovalTask task = shown->first;
    const ApprovalDetail detail = shown->second;
    CompactDetailActions actions;
    actions.heldText = m_state.heldText(m_state.model()->currentBucket(), task);
    QPointer<ApprovalCentreState> state(&m_state);
    // Works in two steps: the outer call fixes the type, and the inner function is what the page
    // runs later. The state is held by a guarded pointer, so an action after its end does nothing.
    const auto action = [state, task](ApprovalActionType type) {
        return [state, task, type] {
            if (state)
                state->startApprovalAction(task, type);
        };
    };
    // An action the state doesn't offer leaves its callback unset; types other than these four are
    // passed over.
    for (ApprovalActionType type : m_state.offeredActions(task, detail)) {
        switch (type) {
        case ApprovalActionType::approve:
            actions.onApprove = action(type);
            break;
        case ApprovalActionType::reject:
            actions.onReject = action(type);
            break;
        case ApprovalActionType::returnTo:
            actions.onReturn = action(type);
            break;
        case ApprovalActionType::revoke:
            actions.onRevoke = action(type);
            break;
        default:
            break;
        }
    }
    auto *page = new CompactApprovalDetailPage(detail, m_state.model()->busy(), actions);
    m_detailPage = page;
    // The page is captured plainly because it is the sender and so exists when this runs; the
    // stack is guarded, as it may be gone by then.
    connect(page, &CompactApprovalDetailPage::backRequested, this, [stack = QPointer(stack), page] {
        if (stack)
            stack->pop(page);
    });
    // The lambda must not capture: parameters are copied into the coroutine's frame, while
    // captures would die with this temporary after the first suspension. The guarded pointers tell
    // after the wait which of the objects are left.
    [](QPointer<kestrin::ui::PageStack> stack, QPointer<CompactApprovalDetailPage> page,
       QPointer<ApprovalCentreState> state, QPointer<CompactApprovalCentreView> view) -> QCoro::Task<> {
        co_await stack->push(page);
        // Closed by its back control or by the stack: the state lets the detail go.
        if (view && view->m_detailPage == page.data()) {
            // Cleared before the state is told, so a syncDetailPage started by closeCompactDetail
            // finds no page to pop a second time.
            view->m_detailPage = nullptr;
            if (state)
                state->closeCompactDetail();
        }
    }(stack, page, state, this);
}

void CompactApprovalCentreView::openRow(const QModelIndex &index)
{
    if (const auto task = m_model->taskAt(index))
        m_state.openApprovalDetail(*task);
}

bool CompactApprovalCentreView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = m_list->indexAt(at);
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            const QRect row = m_list->visualRect(index);
            // The delegate's rectangles are relative to the row's corner, while the tap is in
            // viewport coordinates: for a row at y 300, a card from 0 to 120 is tested as 300 to
            // 420.
            const CompactCardGeometry geometry = CompactTaskCardDelegate::geometry(index, row.width());
            // The "处理" button and the rest of the card both open the item; the gap below a card does not.
            if (geometry.action.translated(row.topLeft()).contains(at) || geometry.card.translated(row.topLeft()).contains(at))
                openRow(index);
        }
    }
    // The event is passed on, so the list still handles the release itself.
    return QWidget::eventFilter(watched, event);
}

// Worked out at each show, because in the constructor the view may not be on a stack yet. A root
// page, or a view with no stack around it, gets no arrow.
void CompactApprovalCentreView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A back arrow only when this page was pushed over another.
    kestrin::ui::PageStack *stack = kestrin::ui::PageStack::of(this);
    bool pushed = false;
    if (stack) {
        for (QWidget *page = this; page; page = page->parentWidget()) {
            if (page->parentWidget() == stack) {
                pushed = page != stack->rootPage();
                break;
            }
        }
    }
    m_back->setVisible(pushed);
}

void CompactApprovalCentreView::mousePressEvent(QMouseEvent *event)
{
    // A tap that no control takes lets go of the search field.
    m_search->lineEdit()->clearFocus();
    QWidget::mousePressEvent(event);
}

}  // namespace kestrin::approval
