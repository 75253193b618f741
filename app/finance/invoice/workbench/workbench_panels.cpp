/*
 * Builds the frame shared by the workbench's panels and its loading skeleton. A body from
 * panelMessageBody or panelCardList goes into workbenchPanel, which fixes its height and puts it
 * in a card; two such cards go into WorkbenchPanelsRow, which picks its direction from its own
 * width at each resize. The panel builders return widgets without a parent, so the caller has to
 * place them in a layout or under a parent.
 */
#include "app/finance/invoice/workbench/workbench_panels.h"

#include "app/finance/invoice/workbench/invoice_workbench_rules.h"
#include "app/finance/invoice/workbench/issuing_stats_panel.h"
#include "app/finance/spending/views/finance_cards.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

namespace kestrin::finance {

namespace {

}  // namespace

WorkbenchPanelsRow::WorkbenchPanelsRow(QWidget *pending, QWidget *results, QWidget *parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    setObjectName(QStringLiteral("desktop-invoice-workbench-panels"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    for (QWidget *panel : {pending, results}) {
        panel->setParent(this);
        // Widths come from the stretch factors alone, so the share is exactly 9 : 11.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Clears a minimum width the panel may have set itself, which would otherwise push the two
        // shares off their ratio in a narrow row.
        panel->setMinimumWidth(0);
        m_layout->addWidget(panel);
    }
    // This width is only a starting value; resizeEvent makes the choice again once the row gets
    // its real size.
    arrange(width());
}

// The layout's direction is the only record of the current mode, so there is no flag to keep in
// step with it.
bool WorkbenchPanelsRow::sideBySide() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

void WorkbenchPanelsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void WorkbenchPanelsRow::arrange(int width)
{
    const bool wide = workbenchPanelsSideBySide(width);
    const QBoxLayout::Direction direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Returning here is right only because direction and stretch factors change together. The
    // first layout, stacked with stretch 0, already equals the narrow state.
    if (m_layout->direction() == direction)
        return;
    m_layout->setDirection(direction);
    // At a width of 920, the 904 left beside the 16 gap splits into about 407 and 497. Stacked
    // panels go back to 0, since the factors would then share out height.
    m_layout->setStretch(0, wide ? 9 : 0);
    m_layout->setStretch(1, wide ? 11 : 0);
    m_layout->activate();  // the panels take their places within this resize
}

QWidget *workbenchPanel(const QString &title, const QString &key, QWidget *body, QWidget *trailing)
{
    auto *box = new QWidget;
    // The fixed height keeps both cards level whatever their bodies hold; a longer card list
    // scrolls inside it.
    box->setFixedHeight(kWorkbenchPanelBodyHeight);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    body->setParent(box);
    column->addWidget(body);
    auto *card = new FinanceSectionCard(title, box, trailing);
    card->setObjectName(key);
    return card;
}

QPushButton *panelViewAllButton(const QString &key)
{
    auto *button = new QPushButton(QStringLiteral("查看全部"));
    button->setObjectName(key);
    ui::setButtonKind(button, ui::ButtonKind::text);
    return button;
}

QWidget *panelMessageBody(QWidget *view)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below share the spare height, which centres the view.
    column->addStretch(1);
    view->setParent(body);
    column->addWidget(view);
    column->addStretch(1);
    return body;
}

QWidget *panelEmptyText(const QString &text)
{
    QLabel *label = ui::plainTextLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size:12px;color:#8B98A9;"));
    return label;
}

QWidget *panelCardList(const QList<QWidget *> &cards)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("desktop-invoice-panel-list"));
    // The id selector keeps the transparent background on the list itself; a rule without a
    // selector would also reach the cards inside.
    list->setStyleSheet(QStringLiteral("#desktop-invoice-panel-list{background:transparent;}"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A divider goes before each card but the first, so three cards get two lines and an empty
    // list gets none.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i > 0)
            column->addWidget(invoiceDividerLine(20));
        column->addWidget(cards[i]);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

QWidget *InvoiceWorkbenchSkeleton(QWidget *parent)
{
    auto *skeleton = new QWidget(parent);
    skeleton->setObjectName(QStringLiteral("desktop-invoice-workbench-loading-skeleton"));
    auto *column = new QVBoxLayout(skeleton);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new IssuingStatsPanel(IssuingStats{}, true, skeleton));
    column->addSpacing(16);
    // The skeleton uses the same row class, so it changes between stacked and side by side at the
    // same width as the real panels. The row's constructor adopts both cards.
    column->addWidget(new WorkbenchPanelsRow(workbenchPanel(QStringLiteral("待协同开票"), QStringLiteral("desktop-invoice-pending-skeleton"),
                                                            SkeletonRowList(3), SkeletonActionBar()),
                                             workbenchPanel(QStringLiteral("最近开票结果"), QStringLiteral("desktop-invoice-results-skeleton"),
                                                            SkeletonRowList(3), SkeletonActionBar()),
                                             skeleton));
    return skeleton;
}

}  // namespace kestrin::finance
