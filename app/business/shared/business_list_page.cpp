/*
 * Draws a business list as a header, optional filters, an error banner and a table with a pager,
 * and also supplies the filter bar and date field that go above it. The page fetches nothing: user
 * actions leave as signals, and the owner answers by passing a complete BusinessListView to
 * setState(). That view is kept, so rebuildBody() can draw it again when the table crosses the
 * compact width and the set of columns changes. pagedListView() makes such a view from a
 * PagedListState and rows that are already formatted.
 */
#include "app/business/shared/business_list_page.h"
#include "app/business/shared/business_view_parts.h"

#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/wrapping_row_layout.h"

#include "app/ui/controls/list_pager.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// The key becomes the object name, by which the button can be found.
QPushButton *iconButton(const QString &icon, const QString &tooltip, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor("#344054"), 20));
    ui::setButtonKind(button, ui::ButtonKind::icon);
    return button;
}

// Turns the sign of a column's alignment into a Qt flag: 1 gives right, -1 left and 0 centre, with
// the text centred vertically in each case.
Qt::Alignment cellAlignment(int alignment)
{
    if (alignment > 0)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (alignment < 0)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignCenter;
}

// One clickable table row.
class ListRowView : public QWidget {
public:
    // The callback is called without a null test, so it must hold a function.
    ListRowView(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The click counts on release and only inside the row, so dragging off the row before
        // letting go cancels it. The view button inside the row handles its own click, so one
        // press does not activate the row twice.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

// Takes rows by value so that a caller can move its list in.
BusinessListView pagedListView(const PagedListState &state, QList<BusinessListRow> rows)
{
    BusinessListView view;
    // Without an API client the rows and the total keep their defaults, so rows left from an
    // earlier session are not shown, while page, loading and error are still passed on.
    if (state.apiClient()) {
        view.rows = std::move(rows);
        view.total = state.total();
    }
    view.page = state.page();
    view.pageCount = state.pageCount();
    view.loading = state.loading();
    // No error becomes an empty string, which setState() reads as a reason to hide the banner.
    view.errorText = state.errorText().value_or(QString());
    return view;
}

QList<BusinessListColumn> visibleListColumns(const QList<BusinessListColumn> &columns, int tableWidth)
{
    QList<BusinessListColumn> visible;
    // The comparison is strict, so a table exactly kBusinessListCompactWidth wide still shows the
    // full set. eventFilter() uses the same test, and the two must stay alike or a resize would
    // not redraw the columns at the right width.
    const bool compact = tableWidth < kBusinessListCompactWidth;
    for (const BusinessListColumn &column : columns)
        if (!(compact && column.hideWhenNarrow))
            visible.append(column);
    return visible;
}

BusinessListPage::BusinessListPage(BusinessListConfig config, QWidget *filters, QWidget *parent)
    : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("desktop-business-list-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-business-list-page{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setAttribute(Qt::WA_StyledBackground);
    // Scoped to the header itself: the create button keeps its filled look.
    header->setObjectName(QStringLiteral("desktop-business-list-header-bar"));
    header->setStyleSheet(QStringLiteral("#desktop-business-list-header-bar{background:white;border-bottom:1px solid #DDE4ED;}"));
    header->setMinimumHeight(62);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 20, 8);
    auto *back = iconButton(QStringLiteral("arrow_back"), QStringLiteral("返回业务工作台"),
                            QStringLiteral("desktop-business-list-back"), header);
    connect(back, &QPushButton::clicked, this, &BusinessListPage::backRequested);
    headerRow->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(bizText(m_config.title, QStringLiteral("font-size:17px;font-weight:700;color:#1D2939;border:none;"), header));
    auto *subtitle = new ui::ElidedLabel(m_config.subtitle, header);
    subtitle->setObjectName(QStringLiteral("desktop-business-list-subtitle"));
    subtitle->setStyleSheet(QStringLiteral("font-size:12px;color:#667085;border:none;"));
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    // A list without a create action passes a blank label, and then no button is made at all.
    if (!m_config.createLabel.trimmed().isEmpty()) {
        auto *create = new QPushButton(m_config.createLabel, header);
        create->setObjectName(QStringLiteral("desktop-business-list-create"));
        create->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, Qt::white, 18));
        ui::setButtonKind(create, ui::ButtonKind::filled);
        connect(create, &QPushButton::clicked, this, &BusinessListPage::createRequested);
        headerRow->addWidget(create);
    }
    column->addWidget(header);

    m_topProgress = new QProgressBar(this);
    m_topProgress->setObjectName(QStringLiteral("desktop-business-list-progress"));
    // An equal minimum and maximum puts QProgressBar in its busy look, since how far a load has
    // come is not known.
    m_topProgress->setRange(0, 0);
    m_topProgress->setTextVisible(false);
    m_topProgress->setFixedHeight(2);
    m_topProgress->hide();
    column->addWidget(m_topProgress);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-business-list-content"));
    content->setStyleSheet(QStringLiteral("#desktop-business-list-content{background:#F1F4F8;}"));
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(20, 20, 20, 8);
    contentColumn->setSpacing(0);
    if (filters) {
        contentColumn->addWidget(filters);
        contentColumn->addSpacing(20);
    }
    m_error = new ui::ListErrorBanner(content);
    m_error->hide();
    // Retry in the banner and the refresh button below emit the same signal, so the owner needs a
    // single reload path.
    connect(m_error, &ui::ListErrorBanner::retryRequested, this, &BusinessListPage::refreshRequested);
    contentColumn->addWidget(m_error);

    m_table = new QWidget(content);
    m_table->setObjectName(QStringLiteral("desktop-business-list-table"));
    // The table is watched rather than the page, because the columns depend on the width left
    // after the scroll area and its margins.
    m_table->installEventFilter(this);
    m_table->setAttribute(Qt::WA_StyledBackground);
    m_table->setStyleSheet(QStringLiteral("#desktop-business-list-table{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *tableColumn = new QVBoxLayout(m_table);
    tableColumn->setContentsMargins(1, 1, 1, 1);
    tableColumn->setSpacing(0);
    auto *bar = new QWidget(m_table);
    bar->setMinimumHeight(52);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 12, 8);
    auto *accent = new QWidget(bar);
    accent->setFixedSize(4, 18);
    accent->setStyleSheet(QStringLiteral("background:#245493;border-radius:2px;"));
    barRow->addWidget(accent);
    barRow->addWidget(bizText(m_config.tableTitle, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;"), bar));
    m_count = bizText(QString(), QStringLiteral("background:#EEF3FA;color:#245493;border-radius:10px;padding:2px 8px;font-size:12px;"), bar);
    m_count->setObjectName(QStringLiteral("desktop-business-list-count"));
    barRow->addWidget(m_count);
    barRow->addStretch(1);
    m_refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("刷新"), QStringLiteral("desktop-business-list-refresh"), bar);
    connect(m_refresh, &QPushButton::clicked, this, &BusinessListPage::refreshRequested);
    barRow->addWidget(m_refresh);
    tableColumn->addWidget(bar);
    auto *rule = new QWidget(m_table);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background:#E4EAF2;"));
    tableColumn->addWidget(rule);
    auto *body = new QWidget(m_table);
    // This layout holds just the part that rebuildBody() replaces; the title bar above it and the
    // pager below it live as long as the page.
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    tableColumn->addWidget(body);
    m_pager = new ui::ListPager(m_table);
    m_pager->setObjectName(QStringLiteral("desktop-business-list-pager"));
    connect(m_pager, &ui::ListPager::pageChanged, this, &BusinessListPage::pageRequested);
    tableColumn->addWidget(m_pager);
    contentColumn->addWidget(m_table);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // Comes last because setState() touches the progress bar, banner, count, refresh button, pager
    // and body, which must exist by now.
    setState(m_view);
}

// Replaces the whole view, with nothing merged from the one before, so an owner that wants old
// rows to stay visible during a reload has to pass them again with loading set.
void BusinessListPage::setState(const BusinessListView &view)
{
    m_view = view;
    // The thin bar is for a reload over rows already on screen. A first load has no rows and gets
    // the skeleton from rebuildBody() instead, so the two do not appear together.
    m_topProgress->setVisible(view.loading && !view.rows.isEmpty());
    const bool hasError = !view.errorText.trimmed().isEmpty();
    m_error->setVisible(hasError);
    m_error->setText(view.errorText);
    if (auto *layout = m_error->parentWidget()->layout(); layout && hasError)
        layout->setSpacing(0);
    m_count->setText(QString::number(view.total) + QStringLiteral(" 条"));
    // Locked during a load so that repeated presses do not ask for further reloads.
    m_refresh->setEnabled(!view.loading);
    m_refresh->setIcon(ui::materialIcon(view.loading ? QStringLiteral("system_update") : QStringLiteral("refresh"),
                                        ui::IconStyle::outlined, QColor("#344054"), 20));
    // Hidden without rows, so the skeleton and the empty state stand without page controls.
    m_pager->setVisible(!view.rows.isEmpty());
    m_pager->setState(view.page, view.pageCount, view.total, int(view.rows.size()), view.rowsPerPage);
    rebuildBody();
}

bool BusinessListPage::eventFilter(QObject *watched, QEvent *event)
{
    // The filter returns false on each path, so the table still handles its own events, including
    // the resize seen here.
    if (watched != m_table || event->type() != QEvent::Resize)
        return false;
    const bool compact = m_table->width() < kBusinessListCompactWidth;
    // Rebuilding only when the threshold is crossed keeps a window drag cheap. It also prevents a
    // loop, since new content can change the table's height and cause another resize, which then
    // finds the width class unchanged. The new value is stored before the rebuild for the same
    // reason.
    if (compact != m_compact) {
        m_compact = compact;
        rebuildBody();
    }
    return false;
}

// Draws one of three bodies from m_view: a skeleton while loading without rows, an empty message
// when there is nothing to show, or the header and rows. The early returns keep them exclusive.
void BusinessListPage::rebuildBody()
{
    while (QLayoutItem *item = m_body->takeAt(0)) {
        // The widgets go through deleteLater() because a rebuild can start inside a row's own
        // click, when rowActivated leads the owner straight to setState(); deleting the row at
        // once would destroy it while its handler is running. The layout item takes no part in
        // events and can go immediately.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QWidget *bodyParent = m_body->parentWidget();
    if (m_view.loading && m_view.rows.isEmpty()) {
        auto *skeleton = new QWidget(bodyParent);
        skeleton->setObjectName(QStringLiteral("desktop-business-list-skeleton"));
        auto *bars = new QVBoxLayout(skeleton);
        bars->setContentsMargins(16, 16, 16, 16);
        bars->setSpacing(8);
        // Six bars of 42 with five gaps of 8 and margins of 16 above and below make the
        // placeholder 324 pixels high.
        for (int i = 0; i < 6; ++i) {
            auto *bar = new QWidget(skeleton);
            bar->setFixedHeight(42);
            bar->setStyleSheet(QStringLiteral("background:#F2F5F9;border-radius:8px;"));
            bars->addWidget(bar);
        }
        m_body->addWidget(skeleton);
        return;
    }
    // A failed load without rows also ends here, so the banner then stands above this message.
    if (m_view.rows.isEmpty()) {
        auto *empty = new QWidget(bodyParent);
        empty->setObjectName(QStringLiteral("desktop-business-list-empty"));
        empty->setFixedHeight(180);
        auto *col = new QVBoxLayout(empty);
        col->setAlignment(Qt::AlignCenter);
        auto *icon = new QLabel(empty);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("inbox"), ui::IconStyle::outlined, QColor("#98A2B3"), 36, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        auto *title = bizText(m_config.emptyTitle, QStringLiteral("font-size:14px;font-weight:600;color:#344054;"), empty);
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        auto *desc = bizText(m_config.emptyDescription, QStringLiteral("font-size:12px;color:#8B98A9;"), empty);
        desc->setAlignment(Qt::AlignCenter);
        col->addWidget(desc);
        m_body->addWidget(empty);
        return;
    }
    // Computed once and used for both the header and the rows, so they cannot differ in their
    // columns.
    const QList<BusinessListColumn> columns = visibleListColumns(m_config.columns, m_table->width());
    auto *headerRow = new QWidget(bodyParent);
    headerRow->setObjectName(QStringLiteral("desktop-business-list-header"));
    headerRow->setMinimumHeight(42);
    headerRow->setAttribute(Qt::WA_StyledBackground);
    headerRow->setStyleSheet(QStringLiteral("background:#F7F9FC;"));
    auto *headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(16, 0, 16, 0);
    for (const BusinessListColumn &c : columns) {
        auto *label = new ui::ElidedLabel(c.label, headerRow);
        label->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:#5F6C7B;"));
        label->setAlignment(cellAlignment(c.alignment));
        // Header and rows line up because both use the same side margins, the same stretch for a
        // column and a fixed 72 pixels for the action column. A change to one has to be made in
        // the other.
        headerLayout->addWidget(label, c.flex);
    }
    auto *actionHeader = bizText(QStringLiteral("操作"), QStringLiteral("font-size:12px;font-weight:600;color:#5F6C7B;"), headerRow);
    actionHeader->setFixedWidth(72);
    actionHeader->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(actionHeader);
    m_body->addWidget(headerRow);
    for (int r = 0; r < m_view.rows.size(); ++r) {
        const BusinessListRow &row = m_view.rows[r];
        // The lambda keeps the index rather than the row. The number sent is therefore a position
        // in the rows last given to setState(), and the owner must look it up in that same list.
        auto *rowView = new ListRowView([this, r] { Q_EMIT rowActivated(r); }, bodyParent);
        rowView->setObjectName(QStringLiteral("desktop-business-list-row-%1").arg(r));
        rowView->setMinimumHeight(50);
        // Rows 0, 2 and 4 are white, and rows 1 and 3 take the slightly darker shade.
        rowView->setStyleSheet(QStringLiteral("background:%1;").arg(r % 2 == 1 ? QStringLiteral("#FBFCFE") : QStringLiteral("white")));
        auto *cells = new QHBoxLayout(rowView);
        cells->setContentsMargins(16, 0, 16, 0);
        for (const BusinessListColumn &c : columns) {
            // The dash stands in only for a missing key; a cell that is present but empty stays
            // blank.
            const QString text = row.cells.value(c.key, QStringLiteral("-"));
            if (c.isStatus) {
                // The chip sits in a holder that takes the column's stretch, so it can be aligned
                // inside the column without being stretched to its full width.
                auto *holder = new QWidget(rowView);
                auto *h = new QHBoxLayout(holder);
                h->setContentsMargins(0, 0, 0, 0);
                h->setAlignment(cellAlignment(c.alignment));
                // A row without a valid colour falls back to green.
                h->addWidget(new ui::StatusChip(text, row.colour.isValid() ? row.colour : QColor("#16845B"), holder));
                cells->addWidget(holder, c.flex);
            } else {
                auto *label = new ui::ElidedLabel(text, rowView);
                label->setStyleSheet(QStringLiteral("font-size:13px;color:#243042;"));
                label->setAlignment(c.alignment > 0.5 ? Qt::AlignRight | Qt::AlignVCenter
                                    : c.alignment < -0.5 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
                cells->addWidget(label, c.flex);
            }
        }
        auto *view = new QPushButton(QStringLiteral("查看"), rowView);
        view->setObjectName(QStringLiteral("desktop-business-list-view-%1").arg(r));
        ui::setButtonKind(view, ui::ButtonKind::text);
        view->setFixedWidth(72);
        connect(view, &QPushButton::clicked, this, [this, r] { Q_EMIT rowActivated(r); });
        cells->addWidget(view);
        m_body->addWidget(rowView);
        // Dividers go between rows only, so 20 rows get 19 and the last one meets the pager
        // without a line.
        if (r + 1 < m_view.rows.size()) {
            auto *divider = new QWidget(bodyParent);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
            m_body->addWidget(divider);
        }
    }
}

BusinessListFilterBar::BusinessListFilterBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-business-list-filter"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-business-list-filter{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    m_fields = new ui::WrappingRowLayout(12, this);
    m_fields->setContentsMargins(16, 14, 16, 14);
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("desktop-business-list-query"));
    ui::setButtonKind(query, ui::ButtonKind::filled);
    query->setFixedHeight(38);
    auto *reset = new QPushButton(QStringLiteral("重置"), this);
    reset->setObjectName(QStringLiteral("desktop-business-list-reset"));
    ui::setButtonKind(reset, ui::ButtonKind::outlined);
    reset->setFixedHeight(38);
    // The two buttons are added first and stay last; addField() counts on exactly these two items
    // being at the end.
    m_fields->addWidget(query);
    m_fields->addWidget(reset);
    connect(query, &QPushButton::clicked, this, &BusinessListFilterBar::queryRequested);
    connect(reset, &QPushButton::clicked, this, &BusinessListFilterBar::resetRequested);
}

// Fields appear in the order of the calls. The first call finds 2 items and inserts at 0, the
// second finds 3 and inserts at 1, so each new field lands after the earlier ones.
void BusinessListFilterBar::addField(const QString &label, QWidget *control, int width)
{
    auto *field = new QWidget(this);
    field->setFixedWidth(width);
    auto *col = new QVBoxLayout(field);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(bizText(label, QStringLiteral("font-size:12px;color:#5F6C7B;border:none;"), field));
    // Matches the height of the query and reset buttons, and overrides any height the caller gave
    // the control.
    control->setFixedHeight(38);
    col->addWidget(control);
    m_fields->insertWidget(m_fields->count() - 2, field);  // before 查询 and 重置
}

// Shows a date as text but holds no date value: picking and clearing are only requested by signal,
// and the owner then calls setValueText() with the result.
BusinessListDateField::BusinessListDateField(const QString &placeholder, QWidget *parent)
    : QWidget(parent), m_placeholder(placeholder)
{
    setAttribute(Qt::WA_StyledBackground);
    setProperty("bizCard", true);
    setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #D8E0EA;border-radius:8px;}"));
    setFixedHeight(38);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 4, 0);
    auto *icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("calendar_today"), ui::IconStyle::outlined, QColor("#8B98A9"), 16, devicePixelRatioF()));
    row->addWidget(icon);
    m_text = bizText(placeholder, QStringLiteral("color:#8B98A9;border:none;"), this);
    row->addWidget(m_text, 1);
    m_clear = new QPushButton(this);
    m_clear->setToolTip(QStringLiteral("清除日期"));
    m_clear->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor("#8B98A9"), 14));
    ui::setButtonKind(m_clear, ui::ButtonKind::icon);
    // Starts hidden because there is nothing to clear until a value is shown.
    m_clear->hide();
    row->addWidget(m_clear);
    connect(m_clear, &QPushButton::clicked, this, &BusinessListDateField::clearRequested);
}

// An empty text brings back the placeholder in its paler colour and hides the clear button. No
// signal is emitted, so an owner can call this from its pick or clear handler without starting a
// loop.
void BusinessListDateField::setValueText(const QString &text)
{
    m_text->setText(text.isEmpty() ? m_placeholder : text);
    m_text->setStyleSheet(text.isEmpty() ? QStringLiteral("color:#8B98A9;border:none;") : QStringLiteral("color:#243042;border:none;"));
    m_clear->setVisible(!text.isEmpty());
}

void BusinessListDateField::mouseReleaseEvent(QMouseEvent *event)
{
    // The clear button handles its own left click, so clearing a date does not also ask for the
    // picker.
    if (event->button() == Qt::LeftButton)
        Q_EMIT pickRequested();
}

}  // namespace kestrin::business
