/*
 * Builds the detail of one approval for the wide page: a header with a back button, a scrolled
 * body of cards, and a held text or action bar fixed below it. Constructors read the data once, so
 * another item needs another panel; the busy state is what can be changed later, passed from the
 * panel to its bar. Clicks leave through the callbacks in ApprovalDetailActions, or through a
 * signal in the loading view. The layout follows the width: the field grids choose their column
 * count, and ApprovalDetailContent puts the process card beside or below the main column.
 */
#include "app/approval/views/approval_detail_panel.h"

#include "app/approval/views/approval_field_grid.h"
#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/business_sections_card.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::approval {

using kestrin::ui::IconStyle;
using kestrin::ui::materialIcon;
using kestrin::ui::valueOrEmDash;

namespace {

// Shared by the loading view and the panel, so the button looks the same when one replaces the
// other. Callers set the object name and the click handler.
QPushButton *detailBackButton(QWidget *parent)
{
    auto *button = new QPushButton(materialIcon(QStringLiteral("arrow_back"), IconStyle::outlined, QColor(style::kAccent), 16),
                                   QStringLiteral("返回列表"), parent);
    kestrin::ui::setButtonKind(button, kestrin::ui::ButtonKind::outlined);
    button->setMinimumSize(112, 38);
    return button;
}

// The half pixel inset keeps a 1 px border whole and inside the widget: at a width of 100 the
// outline runs from 0.5 to 99.5, so the pen covers 0 to 1 and 99 to 100. Without a border colour
// only the fill is painted.
void paintDetailBox(QWidget *widget, qreal radius, QRgb fill, std::optional<QRgb> border)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border ? QPen(QColor(*border), 1) : QPen(Qt::NoPen));
    painter.setBrush(QColor(fill));
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// A widget that paints a rounded box behind its layout.
class DetailBoxWidget : public QWidget
{
public:
    DetailBoxWidget(qreal radius, QRgb fill, std::optional<QRgb> border, QWidget *parent = nullptr)
        : QWidget(parent), m_radius(radius), m_fill(fill), m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { paintDetailBox(this, m_radius, m_fill, m_border); }

private:
    qreal m_radius;
    QRgb m_fill;
    std::optional<QRgb> m_border;
};

// Wraps long values over several lines instead of cutting them, and lets the mouse select them for
// copying. The label gets its parent when the caller adds it to a layout.
QLabel *selectableValue(const QString &text, qreal size, int weight, QRgb colour)
{
    QLabel *label = approvalLabel(text, size, weight, colour);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *detailIconBox(const QString &icon, int boxSize, int radius)
{
    auto *box = new DetailBoxWidget(radius, style::kAccentFill, std::nullopt);
    box->setFixedSize(boxSize, boxSize);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(kestrin::ui::materialPixmap(icon, IconStyle::outlined, QColor(style::kAccent), 20, box->devicePixelRatioF()));
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    return box;
}

// The index serves only the object name. The value stays on one line and is elided when too long,
// so a long department name does not make its cell taller than its neighbours; an empty value
// shows as a dash.
QWidget *overviewCell(int index, const QString &label, const QString &value)
{
    auto *cell = new DetailBoxWidget(8, style::kSoftFill, std::nullopt);
    cell->setObjectName(QStringLiteral("desktop-approval-overview-") + QString::number(index));
    cell->setMinimumHeight(54);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(11, 9, 11, 9);
    column->setSpacing(4);
    column->addWidget(approvalLabel(label, 10.5, 400, style::kTextFaint, cell));
    auto *text = new kestrin::ui::ElidedLabel(valueOrEmDash(value), cell);
    text->setObjectName(QStringLiteral("desktop-approval-overview-value"));
    setLabelStyle(text, 12.5, 500, QColor(style::kTextStrong));
    column->addWidget(text);
    return cell;
}

QWidget *overviewCard(const ApprovalDetail &detail)
{
    auto *card = new DetailBoxWidget(12, style::kCardBackground, style::kCardBorder);
    card->setObjectName(QStringLiteral("desktop-approval-overview-summary"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(detailIconBox(QStringLiteral("fact_check"), 36, 10));
    auto *name = new kestrin::ui::ElidedLabel(detailFlowName(detail), card);
    name->setObjectName(QStringLiteral("desktop-approval-overview-flow-name"));
    setLabelStyle(name, 14, 700, QColor(style::kTextStrong));
    top->addWidget(name, 1);
    top->addWidget(newApprovalStatusPill(detail.statusLabel, card));
    column->addLayout(top);
    // The column count depends on the width handed to the callback: four cells in one row from
    // kOverviewFourCellWidth on, two rows of two below it.
    auto *grid = new ApprovalFieldGrid([](int width) { return width >= style::kOverviewFourCellWidth ? 4 : 2; }, 12, 12, card);
    grid->setObjectName(QStringLiteral("desktop-approval-overview-grid"));
    grid->addCell(overviewCell(0, QStringLiteral("发起人"), detail.initiatorName));
    grid->addCell(overviewCell(1, QStringLiteral("所属部门"), detail.initiatorDeptName));
    // An invalid time becomes an empty string, which the cell then shows as a dash.
    grid->addCell(overviewCell(2, QStringLiteral("提交时间"),
                               detail.startTime.isValid() ? kestrin::ui::formatDateTimeMinutes(detail.startTime) : QString()));
    grid->addCell(overviewCell(3, QStringLiteral("当前节点"), detail.currentNodeName));
    column->addWidget(grid);
    return card;
}

// A cell with a bottom border, label column and selectable value.
class DetailBorderedCell : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills the last pixel row, y = 43 in a cell 44 px high. A filled rectangle gives a sharp line
    // without the half pixel shift that a pen needs.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(style::kCardBorder));
    }
};

// Makes one cell for each row, in the given order, in two columns from kFormGridTwoColumnWidth on
// and in one below that. An empty list gives an empty grid; the panel does not ask for one.
QWidget *formDataGrid(const TextRows &values)
{
    auto *grid = new ApprovalFieldGrid([](int width) { return width >= style::kFormGridTwoColumnWidth ? 2 : 1; }, 16, 0);
    grid->setObjectName(QStringLiteral("desktop-approval-form-grid"));
    for (const TextRow &row : values) {
        auto *cell = new DetailBorderedCell;
        cell->setMinimumHeight(44);
        auto *line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(8);
        QLabel *label = approvalLabel(row.first, 12, 400, style::kTextFaint, cell);
        // The fixed width lines the values up below each other. Label and value can both wrap, so
        // both are aligned to the top and their first lines stay level.
        label->setFixedWidth(96);
        label->setWordWrap(true);
        line->addWidget(label, 0, Qt::AlignTop);
        line->addWidget(selectableValue(row.second, 12.5, 400, style::kTextStrong), 1, Qt::AlignTop);
        grid->addCell(cell);
    }
    return grid;
}

// Marker and rail of one timeline entry.
class TimelineRail : public QWidget
{
public:
    // An entry without a valid colour falls back to the accent colour. timelineEntryView applies
    // the same rule to its status pill, so marker and pill match.
    TimelineRail(const ApprovalTimelineEntry &entry, bool last, QWidget *parent = nullptr)
        : QWidget(parent), m_colour(entry.accentColor.isValid() ? entry.accentColor : QColor(style::kAccent)),
          m_projected(entry.isProjected), m_last(last)
    {
        // Only the width is fixed. The row stretches the rail to the height of the entry's
        // content, which the connecting line relies on.
        setFixedWidth(14);
        setMinimumHeight(14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF marker(0, 2, 14, 14);
        // A projected entry gets a hollow ring with a dot, any other a filled disc with a tick.
        // The ring's ellipse is inset by 1 because its 2 px pen reaches 1 px outwards: radius 6
        // plus 1 gives the same 14 px across as the disc.
        if (m_projected) {
            painter.setPen(QPen(m_colour, 2));
            painter.setBrush(Qt::white);
            painter.drawEllipse(marker.adjusted(1, 1, -1, -1));
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colour);
            painter.drawEllipse(QRectF(marker.center() - QPointF(2, 2), QSizeF(4, 4)));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colour);
            painter.drawEllipse(marker);
            painter.drawPixmap(QRect(int(marker.left()) + 2, int(marker.top()) + 2, 10, 10),
                               kestrin::ui::materialPixmap(QStringLiteral("check"), IconStyle::round, Qt::white, 10,
                                                           devicePixelRatioF()));
        }
        // Joins this marker to the next entry, centred at x 6 to 8 of 14. The marker ends at y =
        // 16, so the line starts at 20 and, in a rail 60 px high, runs 40 px down to the bottom
        // edge. The last entry has nothing to join.
        if (!m_last)
            painter.fillRect(QRectF(6, marker.bottom() + 4, 2, height() - marker.bottom() - 4), QColor(style::kCardBorder));
    }

private:
    QColor m_colour;
    bool m_projected;
    bool m_last;
};

// Lays out one entry as the rail on the left and title, status and optional comment on the right.
// The last entry drops both the gap below it and the connecting line.
QWidget *timelineEntryView(const ApprovalTimelineEntry &entry, bool last)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("desktop-approval-timeline-entry-") + entry.id);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, last ? 0 : 16);
    row->setSpacing(12);
    row->addWidget(new TimelineRail(entry, last, view));
    auto *content = new QVBoxLayout;
    content->setSpacing(0);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    QLabel *title = approvalLabel(entry.title, 12.5, 700, style::kTextStrong, view);
    title->setWordWrap(true);
    titleLine->addWidget(title, 1);
    // A blank time adds no label, so the title gets the full width.
    if (!entry.timeText.trimmed().isEmpty())
        titleLine->addWidget(approvalLabel(entry.timeText, 10, 400, style::kTextFaint, view), 0, Qt::AlignTop);
    content->addLayout(titleLine);
    content->addSpacing(5);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    QColor fill = entry.accentColor.isValid() ? entry.accentColor : QColor(style::kAccent);
    // Copied before the alpha is lowered: the pill's text keeps the full colour while its
    // background drops to 10 percent of it.
    const QColor accent = fill;
    fill.setAlphaF(0.10f);
    auto *status = new ApprovalPill(valueOrEmDash(entry.actionLabel), approvalFont(10, 700), accent, fill, 7, 2, view);
    status->setObjectName(QStringLiteral("desktop-approval-timeline-status-") + entry.id);
    chips->addWidget(status);
    QLabel *actor = approvalLabel(valueOrEmDash(entry.actorText), 11, 400, style::kTextBody, view);
    actor->setWordWrap(true);
    chips->addWidget(actor, 1);
    content->addLayout(chips);
    // No caption means the comment has nothing to add, and the entry then has no comment box.
    if (const std::optional<QString> caption = timelineCommentCaption(entry)) {
        content->addSpacing(7);
        auto *box = new DetailBoxWidget(7, style::kSoftFill, style::kCardBorder, view);
        box->setObjectName(QStringLiteral("desktop-approval-timeline-comment-") + entry.id);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(9, 7, 9, 7);
        auto *text = new QLabel(box);
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setFont(approvalFont(11.5));
        // Rich text allows two colours in one wrapping label. The caption and comment are escaped,
        // so "a<b" appears as typed and is not read as markup. Passing the four values in one arg
        // call replaces them in a single pass, so a "%1" inside a comment stays as it is.
        text->setText(QStringLiteral("<span style=\"font-weight:500;color:%1\">%2：</span><span style=\"color:%3\">%4</span>")
                          .arg(QColor(style::kTextFaint).name(), caption->toHtmlEscaped(), QColor(style::kTextBody).name(),
                               valueOrEmDash(entry.comment).toHtmlEscaped()));
        boxLayout->addWidget(text);
        content->addWidget(box);
    }
    row->addLayout(content, 1);
    return view;
}

// The scrolled body: 24 px padding, the content at most 1220 px wide and centred.
class DetailCentredBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Splits the spare width evenly but keeps at least 24 px a side. With the maximum of 1220,
        // a body 1500 px wide gets (1500 - 1220) / 2 = 140, while one of 1240 would get 10 and so
        // takes 24.
        const int side = qMax(24, (width() - style::kDetailContentMaxWidth) / 2);
        if (layout())
            layout()->setContentsMargins(side, 24, side, 24);
        QWidget::resizeEvent(event);
    }
};

}  // namespace

// Decides both whether a comment is shown and what it is called. Nothing is returned for an empty
// comment, a lone dash, or one that repeats the action label, such as "同意" under the action "同意".
// A title like "提交申请" gives "说明"; other comments are captioned "审批意见".
std::optional<QString> timelineCommentCaption(const ApprovalTimelineEntry &entry)
{
    const QString comment = valueOrEmDash(entry.comment);
    if (comment == QStringLiteral("—") || comment == entry.actionLabel.trimmed())
        return std::nullopt;
    if (entry.title.contains(QStringLiteral("提交")) || entry.actionLabel == QStringLiteral("提交"))
        return QStringLiteral("说明");
    return QStringLiteral("审批意见");
}

// Stands in until the detail has loaded, so its subtitle comes from the task's flow title. The
// view only signals the wish to go back, and its creator decides what happens. Equal stretches
// above and below keep the ring in the middle.
ApprovalDetailLoadingView::ApprovalDetailLoadingView(const ApprovalTask &task, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-approval-detail-loading"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPushButton *back = detailBackButton(this);
    back->setObjectName(QStringLiteral("desktop-approval-detail-back"));
    connect(back, &QPushButton::clicked, this, &ApprovalDetailLoadingView::backRequested);
    column->addWidget(new kestrin::ui::PageHeaderBar(QStringLiteral("审批详情"), task.flowTitle, {back}, this));
    column->addStretch(1);
    column->addWidget(new kestrin::ui::ProgressRing(24, this), 0, Qt::AlignCenter);
    column->addStretch(1);
}

// Takes over the content widget, which becomes a child of the card through the layout. A blank
// title leaves the heading out, so no empty line or spacing remains above the content.
ApprovalSectionCard::ApprovalSectionCard(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    if (!title.trimmed().isEmpty()) {
        QLabel *heading = approvalLabel(title, 14, 800, style::kTextTitle, this);
        heading->setObjectName(QStringLiteral("desktop-approval-section-title"));
        column->addWidget(heading);
    }
    column->addWidget(content);
}

void ApprovalSectionCard::paintEvent(QPaintEvent *)
{
    paintDetailBox(this, 18, style::kCardBackground, style::kSoftCardBorder);
}

// Makes its buttons once from the callbacks that are set; other actions need a new bar. The
// leading stretch pushes the buttons to the right, in the order of the add calls, with approval
// last.
ApprovalDetailActionBar::ApprovalDetailActionBar(const ApprovalDetailActions &actions, bool busy, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-approval-detail-actions"));
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(12);
    row->addStretch(1);
    // Returns null and adds nothing for an empty callback. Each button made is also kept in
    // m_buttons, through which setBusy reaches it.
    const auto add = [&](const std::function<void()> &run, const QString &text, const char *key, std::optional<QRgb> colour) {
        if (!run)
            return static_cast<QPushButton *>(nullptr);
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(key));
        kestrin::ui::setButtonKind(button, kestrin::ui::ButtonKind::outlined);
        if (colour)
            button->setStyleSheet(QStringLiteral("QPushButton{color:%1;}").arg(QColor(*colour).name()));
        // Captures a copy of the callback, because the actions parameter is only a reference and
        // the click comes long after the constructor has returned.
        connect(button, &QPushButton::clicked, this, [run] { run(); });
        row->addWidget(button);
        m_buttons.append(button);
        return button;
    };
    add(actions.revoke, QStringLiteral("撤回"), "desktop-approval-action-revoke", std::nullopt);
    add(actions.returnTo, QStringLiteral("退回"), "desktop-approval-action-return", style::kReturnAction);
    add(actions.reject, QStringLiteral("拒绝"), "desktop-approval-action-reject", style::kRejectAction);
    // Tested here as well as in add, because the lines below use the returned button without a
    // null check.
    if (actions.approve) {
        m_approve = add(actions.approve, QStringLiteral("同意"), "desktop-approval-action-approve", std::nullopt);
        kestrin::ui::setButtonKind(m_approve, kestrin::ui::ButtonKind::filled);
        m_approveRing = new kestrin::ui::ProgressRing(14, m_approve);
        m_approveRing->setObjectName(QStringLiteral("desktop-approval-action-approve-ring"));
        // Placed by hand, as the button has no layout for it; the ring appears on the left of the
        // button while the tick icon is removed.
        m_approveRing->move(14, 12);
    }
    // Comes last, as it needs the finished buttons. It also sets the first icon and hides or shows
    // the ring.
    setBusy(busy);
}

// Disables all the buttons, not just the one pressed, so no second action can be clicked while one
// runs. The approve button swaps its tick for the ring. The ring is made together with that
// button, so one null test covers both.
void ApprovalDetailActionBar::setBusy(bool busy)
{
    for (QPushButton *button : std::as_const(m_buttons))
        button->setEnabled(!busy);
    if (m_approve) {
        m_approve->setIcon(busy ? QIcon() : materialIcon(QStringLiteral("check"), IconStyle::round, Qt::white, 16));
        m_approveRing->setVisible(busy);
    }
}

void ApprovalDetailActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background goes first, as it covers the whole bar and would hide the top line if painted
    // after it.
    painter.fillRect(rect(), QColor(style::kCardBackground));
    painter.fillRect(QRect(0, 0, width(), 1), QColor(style::kCardBorder));
}

ApprovalTimelineView::ApprovalTimelineView(const QList<ApprovalTimelineEntry> &entries, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-approval-timeline"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An empty list still shows a line of text, so the process card is not left blank.
    if (entries.isEmpty()) {
        column->addWidget(approvalLabel(QStringLiteral("暂无审批流转记录"), 12, 400, style::kTextFaint, this));
        return;
    }
    // The index test marks the final entry as last; a single entry is last at once and so has no
    // connecting line.
    for (int i = 0; i < entries.size(); ++i)
        column->addWidget(timelineEntryView(entries[i], i + 1 == entries.size()));
}

// Starts with the two parts stacked; applyWidth turns the layout once the width is known. The
// alignment to the top lets each part keep its own height when they stand side by side.
ApprovalDetailContent::ApprovalDetailContent(QWidget *mainColumn, QWidget *processCard, QWidget *parent)
    : QWidget(parent)
    , m_processCard(processCard)
{
    setObjectName(QStringLiteral("desktop-approval-detail-content"));
    setMaximumWidth(style::kDetailContentMaxWidth);
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    m_layout->addWidget(mainColumn, 7, Qt::AlignTop);
    m_layout->addWidget(processCard, 0, Qt::AlignTop);
}

// Switches between stacked and side by side at kDetailTwoColumnWidth. The early return avoids a
// new layout on each resize step, which requires m_sideBySide to agree with the layout's
// direction.
void ApprovalDetailContent::applyWidth(int width)
{
    const bool side = width >= style::kDetailTwoColumnWidth;
    if (side == m_sideBySide)
        return;
    m_sideBySide = side;
    m_layout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // A fixed width sets both minimum and maximum, so both have to be released when stacking, or
    // the card would keep its narrow width below the main column.
    if (side)
        m_processCard->setFixedWidth(style::kDetailProcessCardWidth);
    else
        m_processCard->setMaximumWidth(QWIDGETSIZE_MAX), m_processCard->setMinimumWidth(0);
}

void ApprovalDetailContent::resizeEvent(QResizeEvent *event)
{
    // Measures this widget's own width, after the body has taken its margins, so the switch
    // depends on the room for content and not on the window.
    applyWidth(width());
    QWidget::resizeEvent(event);
}

// Puts the page together from top to bottom. The header and the bottom row are outside the scroll
// area, so the way back and the actions stay in view however long the detail is.
ApprovalDetailPanel::ApprovalDetailPanel(const ApprovalDetail &detail, bool busy, const ApprovalDetailActions &actions,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-approval-detail-") + QString::number(detail.id));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(style::kWidePageBackground));
    setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("desktop-approval-detail-page"));
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    QPushButton *back = detailBackButton(page);
    back->setObjectName(QStringLiteral("desktop-approval-detail-back"));
    // The callback is copied into the handler and may be empty; a click then does nothing.
    connect(back, &QPushButton::clicked, this, [back = actions.back] {
        if (back)
            back();
    });
    pageColumn->addWidget(new kestrin::ui::PageHeaderBar(QStringLiteral("审批详情"), detail.title, {back}, page));

    auto *mainColumn = new QWidget;
    mainColumn->setObjectName(QStringLiteral("desktop-approval-detail-main"));
    auto *mainLayout = new QVBoxLayout(mainColumn);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(16);
    mainLayout->addWidget(overviewCard(detail));
    // A business card takes precedence, and plain form values are shown only without one. If there
    // is neither, the overview card stands alone in the main column.
    if (detail.businessCard) {
        mainLayout->addWidget(newBusinessSectionsCard(*detail.businessCard));
    } else if (!detail.formValues.isEmpty()) {
        auto *card = new ApprovalSectionCard(QStringLiteral("申请信息"), formDataGrid(detail.formValues));
        card->setObjectName(QStringLiteral("desktop-approval-form-card"));
        mainLayout->addWidget(card);
    }
    auto *processCard = new ApprovalSectionCard(QStringLiteral("审批流程"), new ApprovalTimelineView(detail.timeline));
    processCard->setObjectName(QStringLiteral("desktop-approval-process-card"));

    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("desktop-approval-detail-scroll-view"));
    // Makes the body follow the width of the viewport. The resulting resize events drive the
    // centring and the switch between one and two columns; a body of fixed size would trigger
    // neither.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new DetailCentredBody;
    body->setAutoFillBackground(true);
    body->setPalette(palette);
    auto *bodyColumn = new QVBoxLayout(body);
    // Starting margins only: DetailCentredBody replaces them on its first resize.
    bodyColumn->setContentsMargins(24, 24, 24, 24);
    bodyColumn->addWidget(new ApprovalDetailContent(mainColumn, processCard));
    // Takes up the height left over, so short content stays at the top of the viewport.
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    pageColumn->addWidget(scroll, 1);
    // A held text takes the place of the buttons even when actions are set, at the same height of
    // 64 as the bar. With no held text and no action there is no bottom row, and the scroll area
    // reaches the lower edge.
    if (!actions.heldText.isEmpty()) {
        QLabel *held = approvalLabel(actions.heldText, 14, 700, style::kTextMuted, page);
        held->setObjectName(QStringLiteral("desktop-approval-detail-held"));
        held->setAlignment(Qt::AlignCenter);
        held->setFixedHeight(64);
        pageColumn->addWidget(held);
    } else if (actions.any()) {
        m_actionBar = new ApprovalDetailActionBar(actions, busy, page);
        pageColumn->addWidget(m_actionBar);
    }
    column->addWidget(page);
}

// Does nothing when the panel shows a held text or no actions, since no bar was made then.
void ApprovalDetailPanel::setBusy(bool busy)
{
    if (m_actionBar)
        m_actionBar->setBusy(busy);
}

}  // namespace kestrin::approval
