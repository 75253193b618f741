/*
 * Shows the stages of a flow together with the action cards of the current one, either as a lane
 * of tiles side by side or as steps stacked along a rail. The constructor and resizeEvent pass a
 * width to rebuild, which chooses the layout, discards the old content and makes everything anew
 * from m_model. The panel, card and milestone-row builders then fill in the actions. m_lane,
 * m_sideBySide and m_built remember the outcome of the last width checks, so a resize rebuilds
 * only when one of them calls for it.
 */
#include "app/business/sales/stage_board_view.h"

#include "app/business/sales/milestone_rail.h"
#include "app/business/shared/business_view_parts.h"
#include "app/business/shared/detail_page.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/wrapping_row_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// Gives the colour as a stylesheet rgba() with alpha on the 0 to 255 scale. The integer division
// rounds down: 12 percent becomes 3060 / 100 = 30, and 7 percent becomes 1785 / 100 = 17.
QString boardTint(const QString &colour, int alphaPercent)
{
    QColor c(colour);
    c.setAlpha(alphaPercent * 255 / 100);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QLabel *boardChip(const QString &text, const QString &colour, QWidget *parent = nullptr)
{
    QLabel *chip = bizText(text,
                           QStringLiteral("color:%1;background:%2;border-radius:10px;padding:2px 10px;font-size:12px;font-weight:600;")
                               .arg(colour, boardTint(colour, 12)),
                           parent);
    // Maximum stops the chip from growing past its size hint, so the spare width of a row goes to
    // the stretched text beside it.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

QPushButton *boardButton(const ActionButton &button, const QString &colour, bool primary, QWidget *parent)
{
    auto *pushButton = new QPushButton(button.label, parent);
    // The name ends in the label, so a button that buildCard relabels is also found under the new
    // label.
    pushButton->setObjectName(QStringLiteral("stage-action-") + button.label);
    // A button with a label but no action is still shown, only greyed out, which is why both
    // styles below carry a disabled rule.
    pushButton->setEnabled(bool(button.action));
    pushButton->setCursor(Qt::PointingHandCursor);
    pushButton->setStyleSheet(primary ? QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:8px;padding:5px 10px;}"
                                                       "QPushButton:disabled{color:#98A2B3;background:#EEF1F5;}")
                                            .arg(colour, boardTint(colour, 14))
                                      : QStringLiteral("QPushButton{color:#334155;background:white;border:1px solid #CBD5E1;border-radius:8px;"
                                                       "padding:5px 10px;}QPushButton:disabled{color:#98A2B3;}"));
    // The handler keeps its own copy of the action, because button refers to data that is gone
    // when buildCard returns, long before a click.
    if (button.action)
        QObject::connect(pushButton, &QPushButton::clicked, pushButton, [action = button.action] { action(); });
    return pushButton;
}

}  // namespace

StageBoardView::StageBoardView(StageBoardModel model, QWidget *parent) : QWidget(parent), m_model(std::move(model))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // A child widget that has not been laid out yet reports Qt's default width of 100, so anything
    // up to that counts as unknown and is passed as 0. That leaves m_built false, and the next
    // resize event builds the board again with a real width.
    rebuild(width() > 100 ? width() : 0);
}

void StageBoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    // This check and the two below it repeat the ones in rebuild and must be kept equal to them.
    // If they drifted apart, a resize could miss a layout change, or rebuild at every step of a
    // drag.
    const bool lane = m_model.laneAllowed && w >= kStageLaneWidth;
    const int panelWidth = lane ? w : w - 32;
    const bool side = panelWidth >= kStagePanelSideBySideWidth && m_model.cards.size() > 1 && (lane || m_model.keyPrefix != QLatin1String("desktop-project"));
    // While the flags stay the same, the existing layouts just stretch or shrink what is there.
    // Rebuilding on each event would throw away and recreate all widgets during a drag.
    if (lane != m_lane || side != m_sideBySide || !m_built)
        rebuild(w);
}

void StageBoardView::rebuild(int width)
{
    m_lane = m_model.laneAllowed && width >= kStageLaneWidth;
    // In the stacked layout the panel is indented by 32, so it has that much less room: a board
    // 900 wide leaves it 868.
    const int panelWidth = m_lane ? width : width - 32;
    // Side by side needs at least two cards. A stacked board with the desktop-project prefix is
    // kept in one column however wide it is.
    m_sideBySide = panelWidth >= kStagePanelSideBySideWidth && m_model.cards.size() > 1
                   && (m_lane || m_model.keyPrefix != QLatin1String("desktop-project"));
    m_built = width > 0;
    if (m_content)
        m_content->deleteLater();
    // Must be replaced before the build methods run, since they make their widgets children of
    // m_content. The old content is only queued for deletion and goes when control is back in the
    // event loop.
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QWidget *header = bizCard(m_model.keyPrefix + QStringLiteral("-flow-header"), m_content);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(14, 12, 14, 12);
    auto *headlineRow = new QHBoxLayout;
    headlineRow->addWidget(bizText(m_model.headline, QStringLiteral("font-size:15px;font-weight:700;color:#0F172A;")), 1);
    QLabel *chip = boardChip(m_model.stageLabel, m_model.stageColour);
    chip->setObjectName(m_model.keyPrefix + QStringLiteral("-stage-chip"));
    headlineRow->addWidget(chip);
    headerColumn->addLayout(headlineRow);
    QLabel *description = bizText(m_model.description, QStringLiteral("color:#5B6678;font-size:13px;"));
    description->setWordWrap(true);
    headerColumn->addWidget(description);
    column->addWidget(header);

    if (m_lane) {
        column->addWidget(buildLane());
        // Without cards the lane stands alone; a connector would lead to nothing.
        if (!m_model.cards.isEmpty()) {
            auto *connector = new StageActionConnector(int(m_model.steps.size()), m_model.laneIndex,
                                                       m_model.keyPrefix + QStringLiteral("-stage-action-connector"), m_content);
            column->addWidget(connector);
            column->addWidget(buildPanel(width, true));
        }
    } else {
        column->addWidget(buildStackedSteps(width));
    }
    // Takes up spare height, so the header and steps stay at the top at their own size.
    column->addStretch();
    m_column->addWidget(m_content);
}

QWidget *StageBoardView::buildLane()
{
    auto *lane = new QWidget(m_content);
    lane->setObjectName(m_model.keyPrefix + QStringLiteral("-wide-stage-lane"));
    // The lane keeps the height that its tallest tile asks for, and the shorter tiles are
    // stretched to match it.
    lane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(lane);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < m_model.steps.size(); ++i) {
        const StageStep &step = m_model.steps[i];
        const QString colour = stageStepColour(step.state, true);
        // Only the current step gets the thicker border in its state colour; the other tiles have
        // a thin grey one.
        const bool current = i == m_model.laneIndex;
        auto *tile = new QWidget(lane);
        tile->setObjectName(m_model.keyPrefix + QStringLiteral("-stage-step-%1").arg(i));
        tile->setAttribute(Qt::WA_StyledBackground);
        // The object name doubles as the selector, so the border is not inherited by the labels
        // inside the tile. For this the key prefix has to be valid in a stylesheet id: letters,
        // digits and hyphens work, while a dot or a space would change what the rule matches.
        tile->setStyleSheet(QStringLiteral("#%1{background:white;border:%2px solid %3;border-radius:10px;}")
                                .arg(tile->objectName(), current ? QStringLiteral("2") : QStringLiteral("1"),
                                     current ? colour : QStringLiteral("#DDE4ED")));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(10, 8, 10, 8);
        tileColumn->setSpacing(3);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        titleRow->addWidget(bizText(QStringLiteral("●"), QStringLiteral("color:%1;font-size:10px;").arg(colour)));
        titleRow->addWidget(bizText(step.title, QStringLiteral("font-weight:700;color:#0F172A;")), 1);
        tileColumn->addLayout(titleRow);
        tileColumn->addWidget(bizText(step.statusLabel, QStringLiteral("color:%1;font-size:12px;font-weight:600;").arg(colour)));
        QLabel *text = bizText(step.description, QStringLiteral("color:#64748B;font-size:12px;"));
        text->setWordWrap(true);
        // Caps the text at two lines with 2 px to spare, for example 15 * 2 + 2 = 32 for a line
        // spacing of 15. A long description is cut off instead of making the whole lane taller.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
        tileColumn->addWidget(text);
        tileColumn->addStretch();
        // Equal stretch shares the width evenly among the tiles; the arrows between them keep
        // their fixed 30.
        row->addWidget(tile, 1);
        if (i + 1 < m_model.steps.size()) {
            // Arrow i leads from step i to step i + 1 and is green once the flow has passed it.
            // With laneIndex 2, arrows 0 and 1 are green and arrow 2 is grey.
            QLabel *arrow = bizText(QStringLiteral("→"), QStringLiteral("color:%1;font-size:16px;")
                                                             .arg(i < m_model.laneIndex ? QStringLiteral("#2E7D32") : QStringLiteral("#B8C3D3")));
            arrow->setAlignment(Qt::AlignCenter);
            arrow->setFixedWidth(30);
            row->addWidget(arrow);
        }
    }
    return lane;
}

QWidget *StageBoardView::buildStackedSteps(int width)
{
    auto *list = new QWidget(m_content);
    list->setObjectName(m_model.keyPrefix + QStringLiteral("-stacked-steps"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (int i = 0; i < m_model.steps.size(); ++i) {
        const StageStep &step = m_model.steps[i];
        const QString colour = stageStepColour(step.state, false);
        auto *row = new QHBoxLayout;
        auto *rail = new QVBoxLayout;
        rail->setSpacing(2);
        QLabel *dot = bizText(QStringLiteral("●"), QStringLiteral("color:%1;font-size:12px;").arg(colour));
        dot->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        dot->setFixedWidth(20);
        rail->addWidget(dot);
        // The line takes the stretch and so grows with the card beside it, down towards the next
        // dot. The last step has nothing to lead to; its stretch just holds the dot at the top.
        if (i + 1 < m_model.steps.size()) {
            auto *line = new QWidget(list);
            line->setFixedWidth(2);
            line->setStyleSheet(QStringLiteral("background:#D0D9E6;"));
            rail->addWidget(line, 1, Qt::AlignHCenter);
        } else {
            rail->addStretch(1);
        }
        row->addLayout(rail);
        QWidget *card = bizCard(m_model.keyPrefix + QStringLiteral("-stage-step-%1").arg(i), list);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 8, 12, 8);
        auto *titleRow = new QHBoxLayout;
        titleRow->addWidget(bizText(step.title, QStringLiteral("font-weight:700;color:#0F172A;")), 1);
        titleRow->addWidget(bizText(step.statusLabel, QStringLiteral("color:%1;font-size:12px;font-weight:600;").arg(colour)));
        cardColumn->addLayout(titleRow);
        QLabel *text = bizText(step.description, QStringLiteral("color:#64748B;font-size:12px;"));
        text->setWordWrap(true);
        cardColumn->addWidget(text);
        row->addWidget(card, 1);
        column->addLayout(row);
        // The panel comes directly below the current step and before the next one. If laneIndex
        // matches no step, the stacked board shows no panel at all.
        if (i == m_model.laneIndex && !m_model.cards.isEmpty()) {
            auto *indented = new QHBoxLayout;
            indented->setContentsMargins(32, 0, 0, 0);
            // The width passed on is reduced by the same 32 as the margin above; change both
            // together, along with the 32 in rebuild and resizeEvent. Wide mode is asked for only
            // where the model allows a lane and the prefix is not desktop-project.
            indented->addWidget(buildPanel(width - 32, m_model.laneAllowed && m_model.keyPrefix != QLatin1String("desktop-project")));
            column->addLayout(indented);
        }
    }
    return list;
}

// Lays the cards out in one of three forms: a plain column, a row of equal columns, or a split
// with compact cards on the left and a milestone timeline on the right. The plain column shows
// cards in full; the other two ask buildCard for the compact form. The caller has already taken
// any indent off panelWidth.
QWidget *StageBoardView::buildPanel(int panelWidth, bool wideMode)
{
    QWidget *panel = bizCard(m_model.keyPrefix + QStringLiteral("-action-panel"), m_content);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    column->addWidget(bizText(m_model.panelTitle, QStringLiteral("font-weight:700;color:#0F172A;")));
    QLabel *hint = bizText(m_model.panelHint, QStringLiteral("color:#64748B;font-size:12px;"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    // The width is tested again here because the stacked layout can pass a panel that is too
    // narrow although wide mode is allowed.
    const bool side = wideMode && panelWidth >= kStagePanelSideBySideWidth && m_model.cards.size() > 1;
    if (!side) {
        for (int i = 0; i < m_model.cards.size(); ++i)
            column->addWidget(buildCard(m_model.cards[i], i, false));
        return panel;
    }
    // The milestone card is recognised by its title, so that wording acts as a key, here and in
    // buildCard. With another title in the model the index stays -1 and the cards go into the
    // plain row. Should several cards match, the last one is used.
    int milestoneCard = -1;
    if (m_model.milestoneSplit)
        for (int i = 0; i < m_model.cards.size(); ++i)
            if (m_model.cards[i].title == QStringLiteral("里程碑推进"))
                milestoneCard = i;
    if (milestoneCard < 0) {
        auto *grid = new QWidget(panel);
        grid->setObjectName(m_model.keyPrefix + QStringLiteral("-action-grid"));
        auto *row = new QHBoxLayout(grid);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *rowWidget = grid;
        // The widget's object name is already taken by the grid key, so the row's key is kept in a
        // dynamic property.
        rowWidget->setProperty("row-key", m_model.keyPrefix + QStringLiteral("-main-action-row"));
        for (int i = 0; i < m_model.cards.size(); ++i)
            row->addWidget(buildCard(m_model.cards[i], i, true), 1);
        column->addWidget(grid);
        return panel;
    }
    auto *split = new QWidget(panel);
    split->setObjectName(m_model.keyPrefix + QStringLiteral("-delivery-split"));
    auto *row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *cardsColumn = new QWidget(split);
    cardsColumn->setObjectName(m_model.keyPrefix + QStringLiteral("-main-action-column"));
    auto *cards = new QVBoxLayout(cardsColumn);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    // The milestone card is built in this column as well. In compact form buildCard turns it into
    // a summary with counts, while its full list goes into the subsection on the right.
    for (int i = 0; i < m_model.cards.size(); ++i)
        cards->addWidget(buildCard(m_model.cards[i], i, true));
    cards->addStretch();
    // Stretch factors 35 and 65 divide the width left after the 12 px gap: of 1012 px, about 350
    // go to the cards and 650 to the milestones, as far as their minimum sizes allow.
    row->addWidget(cardsColumn, 35);

    // Refers to the card in the model, not to the summary made by buildCard, so its milestones and
    // empty text are still complete.
    const StageActionCard &card = m_model.cards[milestoneCard];
    auto *subsection = new QWidget(split);
    subsection->setObjectName(m_model.keyPrefix + QStringLiteral("-milestone-subsection"));
    subsection->setAttribute(Qt::WA_StyledBackground);
    subsection->setStyleSheet(QStringLiteral("#%1{background:#EAF1F8;border:1px solid #C3D2E4;border-radius:12px;}").arg(subsection->objectName()));
    subsection->setMinimumHeight(452);
    auto *subColumn = new QVBoxLayout(subsection);
    subColumn->setContentsMargins(14, 12, 14, 12);
    subColumn->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(bizText(QStringLiteral("里程碑推进"), QStringLiteral("font-weight:700;color:#0F172A;")));
    head->addWidget(boardChip(QStringLiteral("执行办理的下级任务"), card.colour));
    head->addStretch();
    head->addWidget(bizText(QString::number(card.milestones.size()) + QStringLiteral(" 个里程碑"), QStringLiteral("color:#5B6678;")));
    subColumn->addLayout(head);
    if (card.milestones.isEmpty()) {
        // The card's own empty text comes first; the fixed sentence stands in only when it has
        // none.
        subColumn->addWidget(detailNoticeText(card.emptyText.isEmpty() ? QStringLiteral("当前项目还没有里程碑记录。") : card.emptyText));
    } else {
        auto *timeline = new QWidget(subsection);
        timeline->setObjectName(m_model.keyPrefix + QStringLiteral("-milestone-timeline"));
        auto *lines = new QVBoxLayout(timeline);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);  // the rails meet; the 10 px between rows lie inside each row
        for (qsizetype i = 0; i < card.milestones.size(); ++i) {
            const MilestoneItem &item = card.milestones[i];
            const bool joinsNext = i + 1 < card.milestones.size();
            auto *line = new QHBoxLayout;
            line->setSpacing(8);
            // The two flags tell the rail whether a row lies above and below it. For three
            // milestones they are false and true, then true and true, then true and false, so a
            // single milestone gets false for both.
            line->addWidget(new MilestoneRail(QColor(item.statusColour), i > 0, joinsNext, timeline));
            auto *content = new QVBoxLayout;
            content->setContentsMargins(0, 0, 0, joinsNext ? 10 : 0);
            content->addWidget(buildMilestoneRow(item, true));
            line->addLayout(content, 1);
            lines->addLayout(line);
        }
        subColumn->addWidget(timeline);
    }
    subColumn->addStretch();
    row->addWidget(subsection, 65);
    column->addWidget(split);
    return panel;
}

// Builds one action card: a tinted header with the title and up to two buttons, then description,
// notice, figures and milestone rows as far as the card has them. The compact form first adapts
// the card's texts and lists, and the code after that draws whatever is left in it.
QWidget *StageBoardView::buildCard(const StageActionCard &source, int index, bool compactForm)
{
    // The compact form rewrites titles and empties lists, so it works on a copy. Changed in the
    // model, those would be missing at the next rebuild, and the timeline in buildPanel would have
    // no milestones.
    StageActionCard card = source;
    const bool summary = compactForm && card.title == QStringLiteral("里程碑推进");
    if (summary) {
        // Counted before the list is cleared. With milestones and empty text gone, the body below
        // shows only the figures, and the rows are not listed twice beside the timeline.
        const MilestoneSummaryCounts counts = milestoneSummaryCounts(card.milestones);
        card.title = QStringLiteral("执行办理");
        card.metrics = {{QStringLiteral("里程碑"), QString::number(counts.total) + QStringLiteral(" 个")},
                        {QStringLiteral("已完成"), QString::number(counts.done)},
                        {QStringLiteral("进行中"), QString::number(counts.running)},
                        {QStringLiteral("未开始"), QString::number(counts.notStarted)}};
        card.milestones.clear();
        card.emptyText.clear();
    }
    if (compactForm && card.title == QStringLiteral("收款"))
        card.description.clear();
    // Only the label changes and the action stays. A card whose primary button is not shown is
    // left alone, so the new label cannot bring a button into view.
    if (compactForm && card.title == QStringLiteral("开票申请") && card.primary.shown())
        card.primary.label = QStringLiteral("发起开票申请");

    QWidget *box = bizCard(m_model.keyPrefix + QStringLiteral("-action-card-%1").arg(index), m_content);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(8);
    auto *header = new QWidget(box);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setObjectName(QStringLiteral("stage-action-card-header"));
    header->setStyleSheet(QStringLiteral("#stage-action-card-header{background:%1;border-top-left-radius:12px;border-top-right-radius:12px;}")
                              .arg(boardTint(card.colour, 7)));
    if (compactForm)
        header->setMinimumHeight(48);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->addWidget(bizText(card.title, QStringLiteral("font-weight:700;color:%1;background:transparent;").arg(card.colour)), 1);
    // The buttons take at most 184 together: side by side when they fit, else one under the other.
    auto *buttons = new QWidget(header);
    auto *buttonFlow = new ui::WrappingRowLayout(6, buttons);
    buttonFlow->setContentsMargins(0, 0, 0, 0);
    int needed = 0;
    // The secondary button goes first, which puts the primary one at the right end, or underneath
    // when they wrap.
    for (const auto &[button, primary] : {std::pair{card.secondary, false}, std::pair{card.primary, true}}) {
        if (!button.shown())
            continue;
        QPushButton *pushButton = boardButton(button, card.colour, primary, buttons);
        // Adds up the width needed for one row, with a gap of 6 before the second button. Widths
        // of 80 and 90 need 176 and stay side by side; 100 and 90 need 196, so the box is held to
        // 184 and the layout wraps. The 6 must match the spacing given to the layout.
        needed += pushButton->sizeHint().width() + (needed > 0 ? 6 : 0);
        buttonFlow->addWidget(pushButton);
    }
    if (needed > 0) {
        buttons->setFixedWidth(std::min(needed, 184));
        headerRow->addWidget(buttons);
    } else {
        // With no button to show, the holder was never put into the row. It is deleted so that it
        // does not remain as a stray child of the header.
        delete buttons;
    }
    column->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->setSpacing(8);
    if (!card.description.isEmpty()) {
        QLabel *description = bizText(card.description, QStringLiteral("color:#64748B;font-size:12px;"));
        description->setWordWrap(true);
        body->addWidget(description);
    }
    // Shared by both branches below because the order differs: figures stand above milestone rows
    // but below an empty notice. With no figures it adds nothing, not even an empty grid.
    auto addMetrics = [&] {
        if (card.metrics.isEmpty())
            return;
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);
        // Two figures to a row: indexes 0 and 1 land in row 0, 2 and 3 in row 1. The four counts
        // of the milestone summary thus fill a square of two by two.
        for (int i = 0; i < card.metrics.size(); ++i)
            grid->addWidget(bizLine(card.metrics[i].label + QStringLiteral("：") + card.metrics[i].value, QStringLiteral("color:#334155;font-size:13px;")),
                            i / 2, i % 2);
        body->addLayout(grid);
    };
    if (!card.milestones.isEmpty()) {
        addMetrics();
        for (const MilestoneItem &item : card.milestones)
            body->addWidget(buildMilestoneRow(item, false));
    } else {
        if (!card.emptyText.isEmpty())
            body->addWidget(detailNoticeText(card.emptyText));
        addMetrics();
    }
    column->addLayout(body);
    return box;
}

// Used for both places where milestones are listed: with timeline set for the rows beside the
// rail, without it for the rows inside a plain action card. The flag changes the card's object
// name and the look of the update button; texts and click behaviour are the same.
QWidget *StageBoardView::buildMilestoneRow(const MilestoneItem &item, bool timeline)
{
    const QString name = item.name;
    QWidget *card = bizCard(timeline ? m_model.keyPrefix + QStringLiteral("-milestone-card-") + name : QString(), m_content);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->addWidget(bizLine(name, QStringLiteral("font-weight:700;color:#0F172A;")), 1);
    QLabel *status = boardChip(item.statusLabel, item.statusColour);
    status->setObjectName(m_model.keyPrefix + QStringLiteral("-milestone-status-") + name);
    top->addWidget(status);
    auto *log = new QPushButton(QStringLiteral("查看日志"), card);
    log->setObjectName(m_model.keyPrefix + QStringLiteral("-milestone-log-") + name);
    auto *update = new QPushButton(QStringLiteral("更新进度"), card);
    update->setObjectName(m_model.keyPrefix + QStringLiteral("-milestone-update-") + name);
    log->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #CBD5E1;border-radius:7px;padding:4px 10px;color:#334155;}"));
    // Beside the rail the button has a faint tint with coloured text; inside a card it is filled
    // with the status colour and has white text.
    update->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:7px;padding:4px 10px;color:%3;}")
                              .arg(timeline ? boardTint(item.statusColour, 4) : item.statusColour, item.statusColour,
                                   timeline ? item.statusColour : QStringLiteral("white")));
    // The click handlers run long after this call, so they hold a copy of the record instead of a
    // reference into item. The callbacks themselves are looked up in m_model at each click, and an
    // unset one makes the click do nothing.
    const Json record = item.record;
    connect(log, &QPushButton::clicked, this, [this, record] {
        if (m_model.onViewLog)
            m_model.onViewLog(record);
    });
    connect(update, &QPushButton::clicked, this, [this, record] {
        if (m_model.onUpdateProgress)
            m_model.onUpdateProgress(record);
    });
    top->addWidget(log);
    top->addWidget(update);
    column->addLayout(top);
    column->addWidget(bizLine(item.metaLine, QStringLiteral("color:#64748B;font-size:12px;")));
    column->addWidget(bizLine(item.progressLine, QStringLiteral("color:#64748B;font-size:12px;")));
    return card;
}

}  // namespace kestrin::business
