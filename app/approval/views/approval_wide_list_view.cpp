/*
 * Builds the wide approval page once, then copies the centre state into its widgets on each
 * refresh(). Bucket, filter, reload, open and scroll events go to ApprovalCentreState or its
 * model, and what they change there shows when refresh() runs again. Clearing the search is the
 * exception: it also empties the field and jumps to the top at once. Scrolling runs both ways,
 * since the bar reports its position to the state and the state can ask for an offset to be
 * restored.
 */
#include "app/approval/views/approval_wide_list_view.h"

#include "app/approval/approval_task_figures.h"
#include "app/approval/centre/approval_centre_state.h"
#include "app/approval/views/approval_bucket_bar.h"
#include "app/approval/views/approval_list_filler.h"
#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/approval_task_table.h"
#include "app/ui/app_enums.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/surface_panel.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrin::approval {

using kestrin::ui::IconStyle;
using kestrin::ui::materialIcon;

// The state is kept by reference and used by the handlers below, so it must outlive the view. Most
// child pointers have no initialiser and are set here, which is why refresh() comes last.
ApprovalWideListView::ApprovalWideListView(ApprovalCentreState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("desktop-approval-list"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_refresh = new QPushButton(QStringLiteral("刷新"));
    m_refresh->setObjectName(QStringLiteral("desktop-approval-refresh"));
    kestrin::ui::setButtonKind(m_refresh, kestrin::ui::ButtonKind::outlined);
    // The ring is a child of the button and sits at a fixed place outside any layout. refresh()
    // shows it where the button's own icon is taken away during loading.
    m_refreshRing = new kestrin::ui::ProgressRing(14, m_refresh);
    m_refreshRing->setObjectName(QStringLiteral("desktop-approval-refresh-spinner"));
    m_refreshRing->move(14, 12);
    m_refreshRing->hide();
    auto *start = new QPushButton(materialIcon(QStringLiteral("add"), IconStyle::outlined, Qt::white, 18),
                                  QStringLiteral("发起审批"));
    start->setObjectName(QStringLiteral("desktop-approval-start"));
    kestrin::ui::setButtonKind(start, kestrin::ui::ButtonKind::filled);
    m_header = new kestrin::ui::PageHeaderBar(QStringLiteral("审批中心"), QString(), {m_refresh, start}, this);
    column->addWidget(m_header);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_state.model()->refreshCurrentBucket(); });
    connect(start, &QPushButton::clicked, this, [this] { m_state.openStartWorkspace(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("desktop-approval-scroll-view"));
    // The content follows the viewport's width and grows only downwards. With the horizontal bar
    // off there is no way to reach anything wider than the viewport.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-approval-scroll-content"));
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, QColor(style::kWidePageBackground));
    content->setPalette(palette);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->setSpacing(0);

    m_buckets = new ApprovalBucketBar(content);
    inner->addWidget(m_buckets);
    connect(m_buckets, &ApprovalBucketBar::bucketSelected, this,
            [this](ApprovalBucket bucket) {
                // Focus leaves the field before the bucket changes, so later keystrokes do not run
                // on into the search text.
                m_search->lineEdit()->clearFocus();
                m_state.switchApprovalBucket(bucket);
            });
    inner->addSpacing(20);

    auto *filterRow = new QWidget;
    auto *filterLayout = new QHBoxLayout(filterRow);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(16);
    m_search = new kestrin::ui::SearchBox(QString(), filterRow);
    m_search->setObjectName(QStringLiteral("desktop-approval-search"));
    filterLayout->addWidget(m_search, 1);
    // Typing only hands the text to the state. This view sets the model's keyword itself in one
    // case, when the field is cleared.
    connect(m_search, &kestrin::ui::SearchBox::changed, this, [this](const QString &text) { m_state.setSearchText(text); });
    // The field and the state's text are emptied together, because refresh() compares the two and
    // would write the old text back if only the field were cleared. The jump to the top comes
    // before the keyword is reset, so the unfiltered list is seen from its start.
    connect(m_search, &kestrin::ui::SearchBox::clearRequested, this, [this] {
        m_search->setText(QString());
        m_search->lineEdit()->clearFocus();
        m_state.setSearchText(QString());
        scrollToOffset(0);
        m_state.model()->setKeyword(QString());
    });
    m_statusBox = new QWidget(filterRow);
    m_statusBox->setObjectName(QStringLiteral("desktop-approval-status-filter"));
    m_statusBox->setFixedSize(150, 44);
    auto *statusLayout = new QHBoxLayout(m_statusBox);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(6);
    statusLayout->addWidget(approvalLabel(QStringLiteral("状态"), 12, 500, style::kTextMuted, m_statusBox));
    m_status = new QComboBox(m_statusBox);
    m_status->setAccessibleName(QStringLiteral("状态"));
    m_status->setMinimumHeight(40);
    statusLayout->addWidget(m_status, 1);
    filterLayout->addWidget(m_statusBox);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so showing
    // the model's filter does not set it again. Each item's data is the filter's integer value,
    // cast back here.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        m_state.model()->setApprovalFilter(ApprovalFilter(m_status->itemData(index).toInt()));
    });
    auto *filterPanel = new kestrin::ui::SurfacePanel(filterRow, content);
    filterPanel->setObjectName(QStringLiteral("desktop-approval-filter-panel"));
    filterPanel->setPadding(QMargins(16, 16, 16, 16));
    inner->addWidget(filterPanel);
    inner->addSpacing(20);

    m_table = new ApprovalTaskTable(content);
    inner->addWidget(m_table);
    // The stretch takes up spare height, keeping a short table at the top instead of spreading the
    // parts apart.
    inner->addStretch(1);
    connect(m_table, &ApprovalTaskTable::retryRequested, this, [this] { m_state.model()->refreshCurrentBucket(); });
    connect(m_table, &ApprovalTaskTable::taskOpened, this, [this](const ApprovalTask &task) { m_state.openApprovalDetail(task); });

    // The layout is in place before setWidget(), as QScrollArea requires. The content had no
    // parent until now; from here the scroll area owns it.
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const auto reportScroll = [this, bar] { m_state.onApprovalListScrolled(bar->value(), bar->maximum()); };
    connect(bar, &QScrollBar::valueChanged, this, reportScroll);
    // The scroll range follows the content's layout a few turns late; its size hint is current.
    const auto settledExtent = [this] {
        // Content 1400 high in a viewport of 900 gives an extent of 500; content shorter than the
        // viewport gives 0, not a negative number.
        return std::max(0, m_scroll->widget()->sizeHint().height() - m_scroll->viewport()->height());
    };
    // The filler must exist before the first refresh(), which schedules it. It is given the
    // size-hint extent above in addition to the bar, whose maximum may still be that of the
    // previous rows.
    m_filler = new ApprovalListFiller(this, bar, [this](double offset, double maxExtent) {
        m_state.onApprovalListSettled(offset, maxExtent);
    }, this, settledExtent);
    // The offset is copied into the queued call. Qt drops that call if the view is destroyed
    // before it runs.
    connect(&m_state, &ApprovalCentreState::scrollRestoreRequested, this, [this](double offset) {
        // After the next frame: the rows of the bucket are laid out by then.
        QMetaObject::invokeMethod(this, [this, offset] { scrollToOffset(offset); }, Qt::QueuedConnection);
    });
    refresh();
}

// Works on the range as it is now: an offset of 812.6 rounds to 813, and becomes 600 if the bar's
// maximum is 600. A negative offset becomes 0.
void ApprovalWideListView::scrollToOffset(double offset)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Resizing the content to its size hint makes the scroll area work out its range now. Without
    // it the clamp could use a maximum from before the rows changed and stop short.
    if (m_scroll->widget())
        m_scroll->widget()->adjustSize();
    bar->setValue(std::clamp(qRound(offset), 0, bar->maximum()));
}

// Brings the combo box in line with the current bucket. The items are rebuilt only when their
// number or one of their values differs, so a refresh within the same bucket leaves them alone.
void ApprovalWideListView::fillStatusFilter()
{
    const ApprovalCentreModel &model = *m_state.model();
    const ApprovalBucket bucket = model.currentBucket();
    m_status->setObjectName(QStringLiteral("desktop-approval-status-filter-field-")
                            + approvalBucketKey(bucket));
    // While this flag is up the activated handler returns early, so filling the box cannot reach
    // the model as a filter choice.
    m_filling = true;
    const QList<ApprovalFilter> filters = approvalFiltersOf(bucket);
    bool same = m_status->count() == filters.size();
    for (int i = 0; same && i < filters.size(); ++i)
        same = m_status->itemData(i).toInt() == int(filters[i]);
    if (!same) {
        m_status->clear();
        for (ApprovalFilter filter : filters)
            m_status->addItem(approvalFilterLabel(filter), int(filter));
    }
    // findData() gives -1 for a filter this bucket does not offer, and the box then shows no
    // selection.
    m_status->setCurrentIndex(m_status->findData(int(model.currentBucketState().filter)));
    m_filling = false;
}

void ApprovalWideListView::refresh()
{
    const ApprovalCentreModel &model = *m_state.model();
    const ApprovalBucket bucket = model.currentBucket();
    const ApprovalBucketState &bucketState = model.currentBucketState();
    m_header->setSubtitle(approvalBucketWideSubtitle(bucket));
    // During loading the button is disabled and the ring replaces its icon; both come back with
    // the first refresh() after loading ends.
    m_refresh->setEnabled(!bucketState.loading);
    m_refreshRing->setVisible(bucketState.loading);
    m_refresh->setIcon(bucketState.loading ? QIcon()
                                           : materialIcon(QStringLiteral("refresh"), IconStyle::outlined,
                                                          QColor(style::kAccent), 16));
    m_buckets->setState(bucket, bucketState.counts.total);
    m_search->setHint(approvalBucketSearchHint(bucket));
    // The text is written only when it differs. Setting it on every refresh would move the cursor
    // while the user types; when it is replaced, the cursor goes to the end.
    if (m_search->text() != m_state.searchText()) {
        m_search->setText(m_state.searchText());
        m_search->lineEdit()->setCursorPosition(int(m_state.searchText().size()));
    }
    fillStatusFilter();
    m_table->setState(bucket, bucketState);
    // Scheduled after the table has its new state, since the rows decide how far the list can
    // scroll.
    m_filler->schedule();
}

}  // namespace kestrin::approval
