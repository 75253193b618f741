/*
 * Supplies the shared pieces from which report pages are assembled: labels, cards, a responsive
 * card grid, dropdowns, filter bars and chips. Most are functions that style a fresh widget from
 * the values passed in and return it, leaving later changes to a rebuild by the caller. The
 * classes cover what a style sheet cannot do, namely cards that look different inside a
 * FinanceInsightScope, and layouts that react to the available width. Content widgets handed to a
 * card, grid or header bar are adopted by its layout, so callers may create them without a parent.
 */
#include "app/finance/reports/views/report_building_blocks.h"

#include "app/finance/reports/report_style.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/soft_shadow.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestrin::finance::reports {

namespace {

// Space kept free around a raised card for its shadow. applyPlacement reserves it in the margins
// and paintEvent insets the box by it, with half of it at the top in both, so the two must change
// together.
constexpr int kShadowRoom = 12;

}  // namespace

QLabel *reportLabel(const QString &text, const QString &css, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(css);
    return label;
}

QLabel *reportWrappedLabel(const QString &text, const QString &css, QWidget *parent)
{
    QLabel *label = reportLabel(text, css, parent);
    label->setWordWrap(true);
    return label;
}

// Adds no look of its own, since the margins are zero. It serves as a marker in the parent chain:
// isInsideFinanceTabs searches for this type, and cards found below it are drawn flat.
FinanceInsightScope::FinanceInsightScope(QWidget *content, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
}

// Walks from the widget itself up through its parents. It stops at the first window, so a dialog
// opened from inside a scope does not count as being in it, although its parent chain leads there.
// The scope test comes first, so a scope that is itself a window still counts. A null widget gives
// false.
bool isInsideFinanceTabs(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (qobject_cast<const FinanceInsightScope *>(at))
            return true;
        if (at->isWindow())
            return false;
    }
    return false;
}

// An empty subtitle adds no line, and a null content leaves a card with just its heading and
// divider. Content that is passed becomes a child of the card.
FinanceCard::FinanceCard(const QString &title, const QString &subtitle, QWidget *content, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("finance-card"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->addWidget(reportLabel(title, style::textCss(13, 800, style::kDark), this));
    if (!subtitle.isEmpty())
        column->addWidget(reportLabel(subtitle, style::textCss(11, style::kLightGrey), this));
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(style::fillCss(style::kDivider));
    column->addWidget(divider);
    if (content)
        column->addWidget(content);
    column->addStretch(1);  // a card stretched to its grid row keeps its content at the top
    applyPlacement();
}

// Cards are often built without a parent and placed in the page afterwards, so the check made in
// the constructor may have seen no ancestors. By the time the card is shown its parent chain is in
// place, and the look is decided again.
void FinanceCard::showEvent(QShowEvent *event)
{
    applyPlacement();
    QFrame::showEvent(event);
}

void FinanceCard::applyPlacement()
{
    m_flat = isInsideFinanceTabs(this);
    const int padding = m_flat ? 16 : 14;
    const int room = m_flat ? 0 : kShadowRoom;
    // A flat card gets 16 on all sides. A raised one gets 14 + 12 = 26 at the left, right and
    // bottom, and 14 + 6 = 20 at the top, which leaves 14 between the painted edge and the
    // content.
    layout()->setContentsMargins(padding + room, padding + room / 2, padding + room, padding + room);
    update();
}

void FinanceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_flat ? 12 : 20;
    // The half pixel inset keeps the one pixel border within the widget, where a line centred on
    // the outer edge would be cut in half.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!m_flat) {
        // A raised card paints smaller than its widget: 300 by 200 leaves a box of 276 by 182. The
        // shadow falls into the remaining strip and is painted first, so the white box covers its
        // inner part.
        box = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom / 2.0, -kShadowRoom, -kShadowRoom);
        ui::paintSoftShadow(painter, box, radius, style::kCardShadow, QPointF(0, 4), 10);
    }
    painter.setPen(QPen(style::kBorder, 1));
    painter.setBrush(style::kWhite);
    painter.drawRoundedRect(box, radius, radius);
}

QWidget *financeErrorBanner(const QString &text, QWidget *parent)
{
    auto *banner = reportLabel(text,
                               style::textCss(12, style::kAlertRed) + style::fillCss(style::kErrorSurface, 16) +
                                   style::borderCss(style::kErrorBorder) + QStringLiteral("padding:14px;"),
                               parent);
    banner->setObjectName(QStringLiteral("desktop-finance-error-banner"));
    banner->setWordWrap(true);
    return banner;
}

QWidget *financeNoteText(const QString &text, QWidget *parent)
{
    QLabel *note = reportLabel(text, style::textCss(12, style::kLightGrey), parent);
    note->setWordWrap(true);
    return note;
}

// arrange() works on the plain rectangle and does not look at contents margins, so they are set to
// zero here. Space around the grid has to come from the surrounding layout.
FinanceCardGridLayout::FinanceCardGridLayout(double minimumItemWidth, int maximumColumns, QWidget *parent, int gap)
    : QLayout(parent), m_minimumItemWidth(minimumItemWidth), m_maximumColumns(maximumColumns), m_gap(gap)
{
    setContentsMargins(0, 0, 0, 0);
}

// Frees the layout items, which Qt leaves to the layout subclass. The widgets behind them belong
// to their parent widget and are not deleted here.
FinanceCardGridLayout::~FinanceCardGridLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FinanceCardGridLayout::addItem(QLayoutItem *item) { m_items.append(item); }

// An index out of range gives null, which is what ends the loop in the destructor once the list is
// empty.
QLayoutItem *FinanceCardGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// Runs the same arithmetic as the real placement without moving anything, so the height promised
// to the parent layout matches what setGeometry later uses.
int FinanceCardGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FinanceCardGridLayout::sizeHint() const { return minimumSize(); }

// Describes a single column as high as the tallest item's minimum, not the full grid. The height
// of all rows depends on the width and comes from heightForWidth.
QSize FinanceCardGridLayout::minimumSize() const
{
    int height = 0;
    for (const QLayoutItem *item : m_items)
        height = std::max(height, item->minimumSize().height());
    return {int(m_minimumItemWidth), height};
}

void FinanceCardGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Measures the rows and, when place is true, also positions the items; returns the total height.
// Five items in two columns with row heights 100, 120 and 80 and a gap of 10 move y by 330, and
// the trailing gap comes off for a result of 320.
int FinanceCardGridLayout::arrange(const QRect &rect, bool place) const
{
    const CardGridLayout grid = cardGridLayout(rect.width(), m_minimumItemWidth, m_maximumColumns, m_gap);
    const int gap = m_gap;
    int y = rect.y();
    // Steps one row at a time, so the column count has to be at least 1 for the loop to advance.
    // The inner bound covers a last row that is not full.
    for (qsizetype start = 0; start < m_items.size(); start += grid.columns) {
        int rowHeight = 0;
        for (qsizetype i = start; i < std::min(start + grid.columns, m_items.size()); ++i) {
            const QLayoutItem *item = m_items[i];
            // Rounded down exactly as in the placement below, so a wrapping item is measured at
            // the width it will really get.
            const int width = int(std::floor(grid.itemWidth));
            rowHeight = std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
        }
        if (place) {
            for (qsizetype i = start; i < std::min(start + grid.columns, m_items.size()); ++i) {
                // The position uses the unrounded width and is rounded at the end, so fractions do
                // not add up across a row. An item width of 333.33 with a gap of 10 puts three
                // columns at 0, 343 and 687.
                const double x = rect.x() + double(i - start) * (grid.itemWidth + gap);
                m_items[i]->setGeometry(QRect(int(std::round(x)), y, int(std::floor(grid.itemWidth)), rowHeight));
            }
        }
        y += rowHeight + gap;
    }
    // Each row adds a gap after itself, so the last one is taken off again. Without the empty case
    // the result would be minus one gap.
    return m_items.isEmpty() ? 0 : y - gap - rect.y();
}

QWidget *financeCardGrid(const QList<QWidget *> &children, double minimumItemWidth, int maximumColumns,
                         const QString &viewKey, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(viewKey);
    auto *layout = new FinanceCardGridLayout(minimumItemWidth, maximumColumns, grid);
    for (QWidget *child : children)
        layout->addWidget(child);
    return grid;
}

// Shows the labels, stores the values as item data, and passes the stored value to onChange.
// Picking 应付 in the party list therefore reports "payable".
QComboBox *reportDropdown(const QString &current, const QList<FinanceSelectOption> &options,
                          std::function<void(const QString &)> onChange, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setStyleSheet(QStringLiteral("QComboBox{%1%2padding:4px 8px;font-size:12px;font-weight:600;}QComboBox:focus{border-color:%3;}")
                           .arg(style::fillCss(style::kWhite, 8), style::borderCss(style::kBorder), style::css(style::kFocusBorder)));
    int selected = -1;
    for (const FinanceSelectOption &option : options) {
        // count() is taken before the item is added, so it equals the index this option is about
        // to get. If two options share a value, the first one is selected.
        if (option.value == current && selected < 0)
            selected = box->count();
        box->addItem(option.label, option.value);
    }
    // Needed even for -1: Qt selects the first item when an empty box is filled, which would
    // present an unknown value as if that option were active.
    box->setCurrentIndex(selected);
    // activated is emitted for choices made by the user and not for setCurrentIndex, so building
    // the box with its current value does not call onChange and cannot start another reload.
    QObject::connect(box, &QComboBox::activated, box, [box, onChange = std::move(onChange)](int index) {
        if (index >= 0 && onChange)
            onChange(box->itemData(index).toString());
    });
    return box;
}

QWidget *reportHeaderCard(const QString &title, const QString &subtitle, const QColor &accent, const QStringList &chips,
                          QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("report-header-card"));
    // setAlphaF changes the colour in place, so the tint, the border and the tile background below
    // each start from their own copy of the accent.
    QColor tint = accent;
    tint.setAlphaF(0.14);
    QColor border = accent;
    border.setAlphaF(0.16);
    // The id selector limits border and gradient to the card. A bare rule would pass down to the
    // labels inside it.
    card->setStyleSheet(QStringLiteral("#report-header-card{%1border-radius:12px;"
                                       "background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %2,stop:1 %3);}")
                            .arg(style::borderCss(border), style::css(tint), style::css(style::kWhite)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    auto *row = new QHBoxLayout;
    auto *tile = new QLabel(card);
    tile->setFixedSize(38, 38);
    QColor tileBackground = accent;
    tileBackground.setAlphaF(0.12);
    tile->setStyleSheet(style::fillCss(tileBackground, 10));
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(ui::materialPixmap(QStringLiteral("bar_chart"), ui::IconStyle::outlined, accent, 22));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(reportLabel(title, style::textCss(16, 800, style::kDark), card));
    QLabel *subtitleLabel = reportLabel(subtitle, style::textCss(12, style::kHeaderSubtitle), card);
    subtitleLabel->setWordWrap(true);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    column->addLayout(row);
    // Without chips no row is created, so the card does not end in an empty strip. With many chips
    // the wrapping layout continues on further lines.
    if (!chips.isEmpty()) {
        auto *chipRow = new QWidget(card);
        auto *wrap = new ui::WrappingRowLayout(8, chipRow);
        for (const QString &chip : chips)
            wrap->addWidget(reportLabel(chip,
                                        style::pillCss(11, 700, style::kLabel, style::kHeaderChipSurface, 10, 10) +
                                            style::borderCss(style::kHeaderChipBorder),
                                        chipRow));
        column->addWidget(chipRow);
    }
    return card;
}

QWidget *reportFilterBar(const QList<ReportFilterItem> &items, QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("report-filter-bar"));
    bar->setStyleSheet(style::softBoxCss(bar->objectName(), 12));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    for (const ReportFilterItem &item : items) {
        auto *picker = new QWidget(bar);
        auto *column = new QVBoxLayout(picker);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(reportLabel(item.label, style::textCss(11, 800, style::kLabel), picker));
        QComboBox *dropdown = reportDropdown(item.current, item.options, item.onChange, picker);
        // The object name is formed from the visible label, so renaming a filter also changes the
        // name by which its dropdown can be looked up.
        dropdown->setObjectName(QStringLiteral("desktop-report-filter-") + item.label);
        column->addWidget(dropdown);
        row->addWidget(picker, item.flex);
    }
    return bar;
}

// Starts stacked and lets the first resize decide on the direction. Side by side, the factors 5
// and 4 give the header about five ninths of the width, as far as the minimum sizes allow.
FinanceHeaderBar::FinanceHeaderBar(QWidget *header, QWidget *filters, QWidget *parent) : QWidget(parent)
{
    m_row = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(16);
    m_row->addWidget(header, 5, Qt::AlignTop);
    m_row->addWidget(filters, 4, Qt::AlignTop);
}

bool FinanceHeaderBar::isSideBySide() const { return m_row->direction() == QBoxLayout::LeftToRight; }

void FinanceHeaderBar::resizeEvent(QResizeEvent *event)
{
    // A width equal to the threshold already counts as side by side. The direction is set only
    // when it differs, so an ordinary resize does not invalidate the layout again.
    const QBoxLayout::Direction wanted = width() >= style::kHeaderBarSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_row->direction() != wanted)
        m_row->setDirection(wanted);
    QWidget::resizeEvent(event);
}

// The colours are chosen once from the selected flag, and a click just runs onTap without
// restyling the chip. A new selection becomes visible when the owner builds new chips.
ReportFilterChip::ReportFilterChip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent)
    : QPushButton(label, parent), m_selected(selected)
{
    setMinimumHeight(36);
    setCursor(Qt::PointingHandCursor);
    const QColor background = selected ? style::kChipSelectedSurface : style::kWhite;
    const QColor border = selected ? style::kChipSelectedBorder : style::kChipBorder;
    const QColor text = selected ? style::kChipSelectedText : style::kGrey;
    setStyleSheet(QStringLiteral("QPushButton{%1%2padding:0 14px;%3}")
                      .arg(style::fillCss(background, 18), style::borderCss(border), style::textCss(12, 600, text)));
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        // An empty std::function throws when called, so a chip without an action has to be caught
        // here.
        if (onTap)
            onTap();
    });
}

// Looks at nothing but the first character: "-3.2%" is red, while "+3.2%" and "0%" are green. An
// unsigned value thus counts as a gain.
QColor kpiDeltaColor(const QString &deltaRate) { return deltaRate.startsWith(QLatin1Char('-')) ? style::kRed : style::kGreen; }

QWidget *financeKpiCard(const FinanceKpi &kpi, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("finance-kpi-card"));
    card->setStyleSheet(style::cardCss(card->objectName(), 18));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(reportLabel(kpi.label, style::textCss(11, style::kGrey), card));
    column->addWidget(reportLabel(kpi.value, style::textCss(18, 800, style::kDark), card));
    // A comparison label or a rate is enough to open the box. A delta summary alone is not, so it
    // stays hidden when both of those are empty.
    if (!kpi.comparisonLabel.isEmpty() || !kpi.deltaRate.isEmpty()) {
        auto *box = new QFrame(card);
        box->setObjectName(QStringLiteral("finance-kpi-delta"));
        box->setStyleSheet(style::softBoxCss(box->objectName(), 12));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(10, 8, 10, 8);
        boxColumn->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->addWidget(reportLabel(kpi.comparisonLabel, style::textCss(10, 700, style::kGrey), box), 1);
        if (!kpi.deltaRate.isEmpty()) {
            QLabel *rate = reportLabel(kpi.deltaRate, style::textCss(11, 800, kpiDeltaColor(kpi.deltaRate)), box);
            rate->setObjectName(QStringLiteral("finance-kpi-rate"));
            line->addWidget(rate);
        }
        boxColumn->addLayout(line);
        if (!kpi.deltaSummary.isEmpty())
            boxColumn->addWidget(reportLabel(kpi.deltaSummary, style::textCss(10, style::kLightGrey), box));
        column->addWidget(box);
    }
    if (!kpi.hint.isEmpty())
        column->addWidget(reportLabel(kpi.hint, style::textCss(11, style::kLightGrey), card));
    column->addStretch(1);
    return card;
}

// Expects exactly "up" or "down" in lower case. Anything else, an empty string included, gets the
// neutral grey.
QColor summaryDirectionColor(const QString &direction)
{
    if (direction == QLatin1String("up"))
        return style::kUp;
    if (direction == QLatin1String("down"))
        return style::kDown;
    return style::kGrey;
}

// Joins just the parts that exist, so 较上期 and 5% give "较上期 5%", and a missing part leaves no stray
// space.
QString summaryComparisonText(const FinanceSummary &summary)
{
    QStringList parts;
    if (!summary.comparisonLabel.isEmpty())
        parts.append(summary.comparisonLabel);
    if (!summary.rateText.isEmpty())
        parts.append(summary.rateText);
    return parts.join(QLatin1Char(' '));
}

QWidget *financeSummaryCard(const FinanceSummary &summary, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("finance-summary-card"));
    card->setStyleSheet(style::cardCss(card->objectName(), 18));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 11, 12, 11);
    column->setSpacing(6);
    auto *accent = new QFrame(card);
    accent->setFixedSize(28, 3);
    // The bar at the top is coloured by the category of the key, independently of the direction
    // colour used for the comparison strip below.
    QColor accentColour = financeCategoryColor(summary.key);
    accentColour.setAlphaF(0.75);
    accent->setStyleSheet(style::fillCss(accentColour, 1));
    column->addWidget(accent);
    column->addWidget(reportLabel(summary.label, style::textCss(10, style::kGrey), card));
    QLabel *value = reportLabel(summary.value, style::textCss(summary.highlighted ? 20 : 17, 800, style::kDark), card);
    value->setObjectName(QStringLiteral("finance-summary-value"));
    column->addWidget(value);
    const QColor colour = summaryDirectionColor(summary.direction);
    QColor strip = colour;
    strip.setAlphaF(0.10);
    QLabel *comparison = reportLabel(summaryComparisonText(summary), style::pillCss(10, 700, colour, strip, 9, 8), card);
    comparison->setObjectName(QStringLiteral("finance-summary-comparison"));
    // The strip is added even when there is no comparison text. The minimum height keeps it from
    // collapsing, so cards with and without a comparison line up in a row.
    comparison->setMinimumHeight(18);
    column->addWidget(comparison);
    return card;
}

QWidget *financeMetricRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("finance-metric-row"));
    row->setStyleSheet(style::bottomRuleCss(row->objectName(), style::kMetricRule));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(12);
    QLabel *labelText = reportLabel(label, style::textCss(12, 700, style::kBody), row);
    QLabel *valueText = reportLabel(value, style::textCss(12, 800, style::kDark), row);
    valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Equal stretch gives label and value half the row each. The right-aligned amounts then end on
    // one edge down the column, however long the labels are.
    line->addWidget(labelText, 1);
    line->addWidget(valueText, 1);
    return row;
}

}  // namespace kestrin::finance::reports
