/*
 * Builds the fixed frame of the start page once and refills its body whenever the page state
 * changes. The body shows one of four things: a loading view, an error with retry, the definitions
 * grouped by category, or an empty note. Clicks flow the other way: a card hands its definition to
 * the page state, refresh and retry ask it to load again, and the back button runs the callback
 * given by the owner. The state is held by reference and must outlive the list and its cards.
 */
#include "app/approval/views/start/start_definition_list.h"

#include "app/approval/start/start_approval_page_state.h"
#include "app/approval/views/start/start_state_views.h"
#include "app/approval/views/approval_paint.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/surface_panel.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

namespace ui = kestrin::ui;
namespace colors = kestrin::ui::colors;

constexpr int kDefinitionCardGap = 12;
constexpr int kDefinitionThreeColumnWidth = 760;
constexpr int kStartContentMaxWidth = 1180;

// One launchable definition: icon tile, name, description, chevron; the whole card presses.
class DefinitionCard : public QWidget
{
public:
    DefinitionCard(const WorkflowDefinition &definition, std::function<void()> open)
        : m_open(std::move(open))
    {
        setObjectName(QStringLiteral("desktop-approval-definition-") + QString::number(definition.id));
        setMinimumHeight(82);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the card when the pointer enters or leaves, which the hover colours in
        // paintEvent depend on.
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto *tile = new QLabel;
        tile->setFixedSize(38, 38);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("background:#EAF2FC;border-radius:10px;"));
        tile->setPixmap(ui::materialPixmap(QStringLiteral("description"), ui::IconStyle::outlined,
                                           QColor(colors::kPrimary), 20, devicePixelRatioF()));
        row->addWidget(tile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *name = new ui::ElidedLabel(definition.name);
        setLabelStyle(name, 13, 600, QColor(kestrin::ui::colors::kTextPrimary));
        texts->addWidget(name);
        // A missing, empty or blank description all end as an empty string here. No second line is
        // added then, so the name does not sit above a gap.
        const QString description = definition.description.value_or(QString()).trimmed();
        if (!description.isEmpty()) {
            auto *line = new ui::ElidedLabel(description);
            setLabelStyle(line, 10.5, 400, QColor(colors::kTextTertiary));
            texts->addWidget(line);
        }
        row->addLayout(texts, 1);
        auto *chevron = new QLabel;
        chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined,
                                              QColor(colors::kTextTertiary), 20, devicePixelRatioF()));
        row->addWidget(chevron);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The hover state is read at paint time and not stored, so border and fill cannot disagree
        // about it.
        painter.setPen(QColor(underMouse() ? colors::kPrimary : colors::kOutlineVariant));
        painter.setBrush(QColor(underMouse() ? 0xFFF7FAFE : 0xFFFFFFFF));
        // A one-pixel pen is centred on its path, so the outline is moved in by half a pixel to
        // fall on whole pixels and not be cut off. A card 300 wide is outlined from 0.5 to 299.5,
        // and the stroke covers 0 to 300.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The card keeps the mouse from press to release, so a release can arrive from outside it.
        // Checking the position lets the user cancel by dragging off the card before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
    }

private:
    std::function<void()> m_open;
};

// Builds one category's panel: a heading with the number of definitions, then a grid that calls
// definitionColumnsForWidth to decide its columns. The panel comes back without a parent;
// rebuildBody's layout adopts it.
QWidget *newDefinitionCategoryCard(const WorkflowDefinitionGroup &group, StartApprovalPageState &state)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(approvalLabel(group.category, 15, 700, colors::kTextPrimary));
    heading->addWidget(approvalLabel(QString::number(group.definitions.size()) + QStringLiteral(" 个流程"), 11, 400, colors::kTextTertiary));
    heading->addStretch(1);
    column->addLayout(heading);
    auto *grid = new ui::ColumnGrid(definitionColumnsForWidth, kDefinitionCardGap, kDefinitionCardGap);
    // Each card captures its own copy of the definition, so a click does not depend on the group
    // list, which a reload may replace. The state is captured by reference.
    for (const WorkflowDefinition &definition : group.definitions)
        grid->addItem(new DefinitionCard(definition, [&state, definition] { state.chooseStartDefinition(definition); }));
    column->addWidget(grid);
    auto *panel = new ui::SurfacePanel(content);
    panel->setPadding(QMargins(20, 18, 20, 20));
    return panel;
}

}  // namespace

int definitionColumnsForWidth(int width)
{
    // A width of 759 still gives 2, and so does a width of 0, so the grid is never told to use
    // zero columns.
    return width >= kDefinitionThreeColumnWidth ? 3 : 2;
}

StartDefinitionList::StartDefinitionList(StartApprovalPageState &state, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-approval-start-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *back = new QPushButton(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined,
                                                  QColor(colors::kPrimary), 18),
                                 QStringLiteral("返回审批中心"));
    back->setObjectName(QStringLiteral("desktop-approval-start-back"));
    connect(back, &QPushButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    auto *refresh = new QPushButton(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined,
                                                     QColor(colors::kPrimary), 18),
                                    QStringLiteral("刷新流程"));
    refresh->setObjectName(QStringLiteral("desktop-approval-start-refresh"));
    connect(refresh, &QPushButton::clicked, this, [this] { m_state.loadLaunchableDefinitions(); });
    // Kept for rebuildBody, which disables it during a load, so it must be set before the first
    // rebuildBody call at the end.
    m_refresh = refresh;
    outer->addWidget(new ui::PageHeaderBar(QStringLiteral("发起审批"), QStringLiteral("选择已经发布的审批流程，填写表单后提交。"),
                                           {back, refresh}));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("desktop-approval-start-scroll-view"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the canvas follow the viewport's width, so the card grids get a new width to choose
    // their columns by when the window is resized.
    scroll->setWidgetResizable(true);
    auto *canvas = new QWidget;
    auto *content = new QWidget;
    // The canvas takes the full width of the scroll area while the content inside stops growing at
    // this limit: in a 1400 wide viewport it is at most 1180.
    content->setMaximumWidth(kStartContentMaxWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto *infoRow = new QWidget;
    auto *info = new QHBoxLayout(infoRow);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(10);
    auto *infoIcon = new QLabel;
    infoIcon->setPixmap(ui::materialPixmap(QStringLiteral("info"), ui::IconStyle::outlined, QColor(colors::kPrimary), 18,
                                           devicePixelRatioF()));
    info->addWidget(infoIcon, 0, Qt::AlignTop);
    info->addWidget(wrappingLabel(approvalLabel(QStringLiteral("流程内容和审批规则与 PC 网页端保持一致；这里只调整 Windows 客户端的展示方式。"), 13, 400, colors::kTextSecondary)),
                    1);
    auto *infoPanel = new ui::SurfacePanel(infoRow);
    infoPanel->setPadding(QMargins(16, 14, 16, 14));
    column->addWidget(infoPanel);
    // Only this slot is emptied on a rebuild. The header, information panel and scroll area stay
    // the same widgets throughout.
    m_bodySlot = new QWidget;
    auto *slotLayout = new QVBoxLayout(m_bodySlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->setSpacing(20);
    column->addWidget(m_bodySlot);
    // Takes up the spare height, so a short body stays at the top instead of being spread over the
    // page.
    column->addStretch(1);
    centreInCanvas(canvas, content);
    scroll->setWidget(canvas);
    outer->addWidget(scroll, 1);

    connect(&m_state, &StartApprovalPageState::changed, this, &StartDefinitionList::rebuildBody);
    // Fills the slot from the current state, as the connection above reports only what changes
    // from now on.
    rebuildBody();
}

// Empties the slot and fills it with exactly one kind of content. Loading is tested first, so an
// error or groups from an earlier load do not show during a reload; an error in turn hides any
// groups.
void StartDefinitionList::rebuildBody()
{
    // Refresh is off during a load, so a second one cannot be started from this button.
    m_refresh->setEnabled(!m_state.loading());
    auto *layout = static_cast<QVBoxLayout *>(m_bodySlot->layout());
    // takeAt returns null once the layout is empty, which ends the loop. It also hands over the
    // layout item, which is deleted below; that does not delete the widget, so the widget needs
    // its own clean-up.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            // Detached at once, so a search for an object name under this page no longer finds the
            // old widget while it waits for deletion.
            old->setParent(nullptr);
            // The rebuild may have been started by a click on one of these widgets, such as a card
            // or the retry button, whose handler is still running. Deleting it directly would pull
            // it away under that handler.
            old->deleteLater();
        }
        delete item;
    }
    if (m_state.loading()) {
        auto *loading = new ui::LoadingStateView;
        loading->setObjectName(QStringLiteral("desktop-approval-start-loading"));
        loading->setFixedHeight(280);
        layout->addWidget(loading);
    } else if (m_state.errorText()) {
        // Retry makes the same call as the refresh button; the loading state it brings then comes
        // back here through the changed signal.
        layout->addWidget(newStartLoadErrorView(*m_state.errorText(), [this] { m_state.loadLaunchableDefinitions(); }));
    } else if (!m_state.groups().isEmpty()) {
        for (const WorkflowDefinitionGroup &group : m_state.groups())
            layout->addWidget(newDefinitionCategoryCard(group, m_state));
    } else {
        layout->addWidget(newStartEmptyView(QStringLiteral("暂无可发起流程"),
                                            QStringLiteral("当前企业还没有已发布的流程定义，请先在 PC 网页端发布流程。")));
    }
}

}  // namespace kestrin::approval
