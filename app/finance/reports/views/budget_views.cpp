/*
 * Builds the budget page's summary card and toggle button, and the detail box for one budget
 * category, as plain widget trees with inline styles. The builders read their data once, from a
 * look struct or a JSON payload, and keep no link to it, so new figures need a new widget. User
 * actions leave through std::function callbacks: the toggle takes an empty callback as a sign to
 * be disabled, while the detail view tests its callback at click time. Object names double as
 * stylesheet selectors, so a name and its style have to change together.
 */
#include "app/finance/reports/views/budget_views.h"

#include "app/finance/reports/report_style.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/finance/reports/views/report_page_scaffold.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace kestrin::finance::reports {

namespace {

// Stacks a small grey caption over a bold value on a tinted, rounded ground. The summary card
// calls it once per figure, with a different ground colour each time.
QWidget *figureBox(const QString &caption, const QString &value, const QColor &background, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("budget-figure-box"));
    // The id selector limits the fill to this frame. A bare declaration would also reach the two
    // labels inside, because Qt style sheets cascade to child widgets.
    box->setStyleSheet(QStringLiteral("#%1{%2}").arg(box->objectName(), style::fillCss(background, 10)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    column->addWidget(reportLabel(caption, style::textCss(10, style::kGrey), box));
    column->addWidget(reportLabel(value, style::textCss(11, 800, style::kDark), box));
    return box;
}

}  // namespace

// Lays out three rows: title with rate pill, the three figure boxes, then status text with its
// caption. The texts arrive ready formatted in the look, and nothing is computed here except the
// pill's tint. The caller owns the card when no parent is given.
QWidget *budgetSummaryCard(const BudgetSummaryLook &look, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("desktop-budget-summary-card"));
    card->setStyleSheet(style::cardCss(card->objectName(), 20));
    card->setAccessibleName(look.title);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 13, 14, 13);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->addWidget(reportLabel(look.title, style::textCss(12, 800, style::kDark), card), 1);
    // The tint is a copy, so dropping its alpha to 10 % leaves the status colour at its own
    // strength for the pill's text and the status line below.
    QColor tint = look.status.colour;
    tint.setAlphaF(0.10);
    top->addWidget(reportLabel(look.rate, style::pillCss(11, 800, look.status.colour, tint, 9, 8), card));
    column->addLayout(top);
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(8);
    // Equal stretch factors share the row's width between the three boxes, however long one amount
    // is, as long as their minimum widths fit.
    boxes->addWidget(figureBox(QStringLiteral("预算"), look.budget, style::kBudgetFigureSurface, card), 1);
    boxes->addWidget(figureBox(QStringLiteral("实际"), look.actual, style::kActualFigureSurface, card), 1);
    boxes->addWidget(figureBox(QStringLiteral("偏差"), look.variance, style::kVarianceFigureSurface, card), 1);
    column->addLayout(boxes);
    auto *bottom = new QHBoxLayout;
    QLabel *status = reportLabel(look.status.text, style::textCss(11, 800, look.status.colour), card);
    status->setObjectName(QStringLiteral("desktop-budget-summary-status"));
    bottom->addWidget(status, 1);
    bottom->addWidget(reportLabel(QStringLiteral("完成率"), style::textCss(11, 600, style::kGrey), card));
    column->addLayout(bottom);
    return card;
}

// The look is fixed at construction: `selected` is not stored and there is no setter, so a change
// of selection needs a new button or a new style sheet.
FinanceToggleButton::FinanceToggleButton(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent)
    : QPushButton(label, parent)
{
    const bool enabled = bool(onTap);
    setEnabled(enabled);
    setFlat(true);
    // Being disabled outranks being selected for the colour, but the weight below follows
    // `selected` alone. A selected button without an action is therefore light grey and still
    // bold.
    const QColor colour = !enabled ? style::kLightGrey : selected ? style::kBudgetAccent : style::kGrey;
    setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:8px;padding:4px 2px;%1}QPushButton:hover{%2}")
                      .arg(style::textCss(11, selected ? 800 : 600, colour), style::fillCss(style::kHoverSurface)));
    if (enabled)
        connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

// Takes the smaller of the window's share and the cap for each side, cutting fractions off. A 1024
// × 720 window gives 798 × 590; at 1440 × 900 the shares are 1123 and 738, so the caps give 900 ×
// 680.
QSize categoryDetailSize(QSize window)
{
    return {std::min(int(window.width() * 0.78), 900), std::min(int(window.height() * 0.82), 680)};
}

// Builds a fixed header over a scrolling body with the figure tiles and the ledger card. The box
// does not close itself: the close button just calls onClose, and the caller has to take the box
// down.
QWidget *budgetCategoryDetailView(const Json &detail, std::function<void()> onClose, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("desktop-budget-category-detail"));
    box->setStyleSheet(QStringLiteral("#%1{%2}").arg(box->objectName(), style::fillCss(style::kDialogSurface, 12)));
    auto *column = new QVBoxLayout(box);
    // No side margins here, so the scroll area reaches the box's edges; the header and the
    // scrolled body bring their own 14 pixels.
    column->setContentsMargins(0, 14, 0, 0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 0, 14, 0);
    auto *titles = new QVBoxLayout;
    titles->addWidget(reportLabel(trimmedOr(backend::jsonAt(detail, "categoryName"), QStringLiteral("科目")) + QStringLiteral(" · 明细"),
                                 style::textCss(16, 800, style::kDark), box));
    titles->addWidget(reportLabel(QStringLiteral("预算科目明细账与实时预算归集结果"), style::textCss(12, style::kGrey), box));
    header->addLayout(titles, 1);
    auto *close = new QToolButton(box);
    close->setObjectName(QStringLiteral("desktop-budget-category-detail-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, style::kGrey, 20));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, box, [onClose = std::move(onClose)] {
        // Calling an empty std::function throws, so a view built without onClose has a button that
        // does nothing.
        if (onClose)
            onClose();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-budget-category-detail-content"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(14, 10, 14, 20);
    body->setSpacing(12);
    // The tiles are created without a parent and get one when they are added to the grid's layout
    // below.
    QList<QWidget *> tiles;
    for (const CaptionedValue &tile : categoryDetailTiles(detail)) {
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("budget-category-tile"));
        frame->setStyleSheet(style::cardCss(frame->objectName(), 18));
        frame->setAccessibleName(tile.caption + QLatin1Char(' ') + tile.value);
        auto *tileColumn = new QVBoxLayout(frame);
        tileColumn->addWidget(reportLabel(tile.caption, style::textCss(11, style::kGrey), frame));
        tileColumn->addWidget(reportLabel(tile.value, style::textCss(13, 800, style::kDark), frame));
        tiles.append(frame);
    }
    // Four to a row: a grid whose minimum lets exactly four fit.
    auto *tileGrid = new QWidget(content);
    auto *tileLayout = new FinanceCardGridLayout(0, 4, tileGrid, 10);
    for (QWidget *tile : tiles)
        tileLayout->addWidget(tile);
    body->addWidget(tileGrid);

    auto *ledger = new QWidget;
    auto *ledgerColumn = new QVBoxLayout(ledger);
    ledgerColumn->setContentsMargins(0, 0, 0, 0);
    // An absent message falls back to an empty string, and then no note is added.
    const QString message = trimmedOr(backend::jsonAt(detail, "detailMessage"), QString());
    if (!message.isEmpty()) {
        QLabel *note = reportLabel(message,
                                   style::textCss(12, style::kGrey) + style::fillCss(style::kSoftSurface, 14) +
                                       style::borderCss(style::kBorder) + QStringLiteral("padding:12px;"),
                                   ledger);
        note->setWordWrap(true);
        ledgerColumn->addWidget(note);
    }
    const Json rows = listOfMaps(backend::jsonAt(detail, "detailRows"));
    if (!rows.empty()) {
        for (const Json &row : rows)
            ledgerColumn->addWidget(financeListRow(trimmedOr(backend::jsonAt(row, "summary"), QStringLiteral("—")), categoryLedgerBody(row),
                                                   formatAmountText(backend::jsonAt(row, "budgetAmount")), {}, {}, ledger));
        // The total is read from the payload's detailTotalAmount; the rows above are not added up
        // here.
        QLabel *total = reportLabel(QStringLiteral("合计 ") + formatAmountText(backend::jsonAt(detail, "detailTotalAmount")),
                                   style::textCss(12, 800, style::kDark), ledger);
        total->setAlignment(Qt::AlignRight);
        ledgerColumn->addWidget(total);
    } else {
        ledgerColumn->addWidget(financeNoteText(QStringLiteral("暂无科目明细账数据。"), ledger));
    }
    body->addWidget(new FinanceCard(QStringLiteral("科目明细账"), categorySyncSubtitle(detail), ledger));
    // The resizable scroll area stretches short content to the viewport's height. This stretch
    // takes up the spare space, so the tiles and the ledger card keep their height at the top.
    body->addStretch(1);
    // The content has its layout by now, which QScrollArea asks for before setWidget. The call
    // also hands the content over to the scroll area.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    return box;
}

}  // namespace kestrin::finance::reports
