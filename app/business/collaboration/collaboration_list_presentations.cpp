// The two presentations of CollaborationRecordListPage, rebuilt from its state on every change:
// the desktop sub-page (header, status filter bar, one section card of painted rows) and the
// standalone compact page (header, chip grid, pills, start button, cards).

#include "app/business/collaboration/collaboration_record_list_page.h"

#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/collaboration/views/collaboration_held_buttons.h"
#include "app/business/collaboration/views/collaboration_list_parts.h"
#include "app/business/collaboration/views/collaboration_views.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

// The content and the top bar are thrown away and built anew, so anything set directly on those
// widgets is lost at the next change. syncRows() runs before the builders because both of them
// choose their layout from m_model->rowCount().
void CollaborationRecordListPage::rebuild()
{
    syncRows();
    // The rows view outlives the content around it.
    m_rows->hide();
    // Taking the view back under the page removes it from the old content's children. Left there
    // it would be destroyed together with that content, as Qt deletes a widget's children with it.
    m_rows->setParent(this);
    if (m_content) {
        m_content->hide();
        m_holder->removeWidget(m_content);
        m_content->setParent(nullptr);
        // The deferred delete lets a button inside the old content finish its own click handler
        // when that click is what led here.
        m_content->deleteLater();
    }
    m_content = m_state.config().desktop ? desktopContent() : standaloneContent();
    m_holder->addWidget(m_content);

    // The cast and takeAt(0) rely on the page having a QVBoxLayout whose first item is the bar or
    // a placeholder for it. An empty layout would give a null item, which the next line
    // dereferences.
    auto *column = static_cast<QVBoxLayout *>(layout());
    QLayoutItem *old = column->takeAt(0);
    if (QWidget *bar = old->widget()) {
        bar->hide();
        bar->setParent(nullptr);
        bar->deleteLater();
    }
    // takeAt() hands the layout item to the caller. Deleting it frees the item and leaves the
    // widget, which is released separately above.
    delete old;
    const CollaborationListPageModel model = pageModel();
    if (m_state.config().desktop) {
        m_topBar = collaborationSubpageHeader({model.kindLabel, model.filterText, model.onBack, model.scopeLabel, model.startLabel, model.onStart});
        // The button is looked up by object name, so this name has to match the one the header
        // gives it. A header without the button yields null and is left as it is.
        if (auto *start = m_topBar->findChild<QPushButton *>(QStringLiteral("desktop-business-collaboration-start")))
            followHeldStart(start, model.startLabel, model.changes, model.startChangeKey);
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
        // The bar is a child of the page but sits in no layout, so its geometry is set by hand
        // from the page's current width, and raise() puts it above the top bar just inserted.
        m_progress = collaborationThinProgress(2, this);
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
    // The gap above the card adds up from these parts: with a filter bar and no error it is 12 + 8
    // = 20, and with neither it is 12. An error banner brings its own 12 below it.
    column->addSpacing(filterBar ? 8 : 12);
    CollaborationKindSection section;
    section.label = model.kindLabel;
    section.count = model.total;
    section.colour = model.kindColour;
    // The loading state of the card is for an empty list. With rows present they stay visible and
    // rebuild() shows the thin bar instead.
    section.loading = model.busy && m_model->rowCount() == 0;
    section.emptyTitle = model.emptyTitle;
    section.emptyMessage = model.emptyMessage;
    // m_rows is handed over even when it has no rows, unlike in standaloneContent(), which picks
    // the body itself.
    column->addWidget(collaborationKindSectionCard(section, model.onRefresh, m_rows));
    if (m_model->rowCount() > 0) {
        column->addSpacing(16);
        column->addWidget(collaborationLoadMoreButton(QStringLiteral("desktop-business-collaboration-load-more"), model.total,
                                                      model.hasMore, model.loadingMore, QColor(0x245493), model.onLoadMore),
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
    // The chip callbacks are stored in widgets and may run late, so they hold a guarded pointer
    // and do nothing once the page is gone.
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
    // The column function ignores the width it is given, so the chips stand in two columns however
    // wide the page is.
    auto *grid = new ui::ColumnGrid([](int) { return 2; }, 8, 8, content);
    grid->setObjectName(QStringLiteral("mobile-business-collaboration-chip-grid"));
    grid->setItemHeight(56);
    for (const CollaborationStatusFilter &filter : m_state.filters()) {
        // The key is copied because filters() returns a temporary list that ends with the loop,
        // while the callback below keeps using the key.
        const QString key = filter.key;
        // A filter with 3 records reads as its label, a space and "3项". Until the counts arrive
        // filterCount() gives 0, so the chip shows "0项" rather than a blank.
        const QString label = filter.label + QLatin1Char(' ') + QString::number(m_state.filterCount(key)) + QStringLiteral("项");
        grid->addItem(collaborationFilterChip(label, colour, key == m_state.selectedFilterKey(), [self, key] {
            if (self)
                self->selectStatusFilter(key);
        }));
    }
    column->addWidget(grid);
    column->addSpacing(10);
    auto *pills = new QWidget(content);
    auto *pillFlow = new ui::WrappingRowLayout(8, pills);
    pillFlow->addWidget(collaborationSummaryPill(QString::number(model.total) + QStringLiteral(" 条记录"),
                                                 collaborationRgba(colour, 0.12), colour.name()));
    pillFlow->addWidget(collaborationSummaryPill(model.filterText, QStringLiteral("#EEF1F5"), QStringLiteral("#344054")));
    column->addWidget(pills);
    column->addSpacing(12);
    // An empty onStart means there is nothing to start here, and then both the button and its
    // spacing are left out.
    if (model.onStart) {
        auto *start = new QPushButton(model.startLabel, content);
        start->setObjectName(QStringLiteral("mobile-business-collaboration-start"));
        start->setMinimumHeight(40);
        start->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;font-weight:700;}"
                                            "QPushButton:focus{border:2px solid %2;}")
                                 .arg(collaborationRgba(colour, 0.14), colour.name()));
        connect(start, &QPushButton::clicked, content, model.onStart);
        followHeldStart(start, model.startLabel, model.changes, model.startChangeKey);
        column->addWidget(start);
        column->addSpacing(12);
    }
    if (model.busy) {
        column->addWidget(collaborationThinProgress(3, content));
        column->addSpacing(10);
    }
    if (!model.errorText.isEmpty()) {
        column->addWidget(collaborationErrorBanner(model.errorText, QStringLiteral("重试"), model.onRefresh));
        column->addSpacing(10);
    }
    QWidget *body = nullptr;
    // This asks loading() and not the state's busy(), which is also true while just the counts are
    // being read. An empty list whose counts are reloading therefore keeps its panel instead of
    // turning into a skeleton.
    if (m_state.loading() && m_model->rowCount() == 0) {
        body = collaborationListSkeleton();
    } else if (m_model->rowCount() > 0) {
        body = m_rows;
    } else if (!model.errorText.isEmpty()) {
        body = new QWidget;
        // The banner above already tells why there are no rows. An empty panel would claim that no
        // records exist, so the card gets a body without height.
        body->setFixedHeight(0);
    } else {
        body = collaborationEmptyPanel(model.emptyTitle, model.emptyMessage);
    }
    column->addWidget(collaborationSectionCard(model.kindLabel, body));
    // rebuild() hid the view explicitly, and Qt does not show an explicitly hidden child along
    // with its parent. Without this call the card would stay blank.
    if (body == m_rows)
        m_rows->show();
    if (m_model->rowCount() > 0) {
        column->addSpacing(12);
        auto *more = collaborationLoadMoreButton(QStringLiteral("mobile-business-collaboration-load-more"), model.total,
                                                 model.hasMore, model.loadingMore, colour, model.onLoadMore);
        if (model.loadingMore)
            more->setText(QString());
        column->addWidget(more);
    }
    column->addStretch(1);
    return content;
}

}  // namespace kestrin::business
