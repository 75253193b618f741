/*
 * Builds the report pages' charts as plain widgets: a bar and line trend, a budget and actual
 * column chart, horizontal structure bars, a stacked gauge and a list of changes. The free
 * functions turn JSON rows or prepared items into labels, colours and numbers, then assemble child
 * widgets in layouts; the widget classes keep those values from construction and draw them in
 * paintEvent. Nothing here reloads or updates a chart, so new data means building a new widget.
 * Empty input yields a note, a bare widget or a heading alone, never a null pointer.
 */
#include "app/finance/reports/views/report_charts.h"

#include "app/finance/reports/report_display.h"
#include "app/finance/reports/report_style.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/wrapping_row_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace kestrin::finance::reports {

namespace {

// In pixels. The plot height sizes the trend plot alone; the other two belong to the budget chart,
// whose plot height is a separate constant.
constexpr double kPlotHeight = 220;
constexpr double kLabelRowHeight = 24;
constexpr double kMonthLabelGap = 8;

QWidget *swatch(const QColor &colour, bool round, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setFixedSize(10, 10);
    // On a 10 by 10 box a radius of 5 gives a full circle, while 3 gives a softened square.
    box->setStyleSheet(style::fillCss(colour, round ? 5 : 3));
    return box;
}

QWidget *legendEntry(const QString &label, const QColor &colour, bool round, QWidget *parent)
{
    auto *entry = new QWidget(parent);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(swatch(colour, round, entry));
    row->addWidget(reportLabel(label, style::textCss(11, 600, style::kGrey), entry));
    return entry;
}

}  // namespace

// Labels and series are moved into shared constant lists owned through the painter, and nothing
// here changes them afterwards. Only the height is fixed, so the width follows the layout and the
// plot is laid out afresh from rect() at each paint.
FinanceTrendPlot::FinanceTrendPlot(QStringList labels, QList<ui::FinanceChartSeries> series, QWidget *parent)
    : QWidget(parent),
      m_painter(std::make_shared<const QStringList>(std::move(labels)), std::make_shared<const QList<ui::FinanceChartSeries>>(std::move(series)))
{
    setObjectName(QStringLiteral("desktop-finance-trend-plot"));
    setFixedHeight(int(kPlotHeight));
}

// Insets the plot inside the rounded frame but lets it run to the bottom edge: a widget 400 wide
// and 220 high gives an area from (6, 8) that is 388 wide and 212 high.
QRectF FinanceTrendPlot::plotArea() const { return QRectF(rect()).adjusted(6, 8, -6, 0); }

void FinanceTrendPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style::kFaintBorder, 1));
    painter.setBrush(style::kSoftSurface);
    // The half pixel inset centres the 1 wide pen on whole pixels; drawn on the bare rect, half of
    // the border would fall outside the widget and be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    m_painter.paint(painter, plotArea());
}

// Without labels or without series the result is a text label instead of a chart, so callers must
// not count on the chart's object name or on finding a FinanceTrendPlot inside.
QWidget *financeTrendChart(const QStringList &labels, const QList<ui::FinanceChartSeries> &series, QWidget *parent)
{
    if (labels.isEmpty() || series.isEmpty())
        return reportLabel(QStringLiteral("当前周期暂无趋势点。"), style::textCss(12, style::kLightGrey), parent);
    auto *chart = new QWidget(parent);
    chart->setObjectName(QStringLiteral("desktop-finance-trend-chart"));
    auto *column = new QVBoxLayout(chart);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *legend = new QWidget(chart);
    auto *wrap = new ui::WrappingRowLayout(12, legend);
    // Line series get a round swatch and bar series a squared one, so the legend shows the kind of
    // drawing as well as the colour.
    for (const ui::FinanceChartSeries &entry : series)
        wrap->addWidget(legendEntry(entry.name, entry.colour, entry.render == ui::FinanceSeriesRender::line, legend));
    column->addWidget(legend);
    column->addWidget(new FinanceTrendPlot(labels, series, chart));
    return chart;
}

// Gives one label for each row that listOfMaps keeps, with "-" standing in for a missing period
// rather than dropping the row. trendCardSeries filters through the same function, so label i and
// value i describe the same point; change both together.
QStringList trendLabels(const Json &points)
{
    QStringList labels;
    for (const Json &point : listOfMaps(points))
        labels.append(trimmedOr(backend::jsonAt(point, "period"), QStringLiteral("-")));
    return labels;
}

// Makes one series per value key, in key order. The last key becomes the line and those before it
// bars: three keys give bar, bar, line, and a single key gives just a line.
QList<ui::FinanceChartSeries> trendCardSeries(const Json &points, const QStringList &valueKeys, const QStringList &seriesLabels)
{
    const QList<QColor> &palette = style::kTrendCardPalette;
    const Json rows = listOfMaps(points);
    QList<ui::FinanceChartSeries> series;
    for (qsizetype i = 0; i < valueKeys.size(); ++i) {
        ui::FinanceChartSeries entry;
        // value(i) yields an empty name when there are fewer labels than keys, where operator[]
        // would read out of range.
        entry.name = seriesLabels.value(i);
        // Colours repeat once the keys outnumber the palette, so the palette must hold at least
        // one colour.
        entry.colour = palette[i % palette.size()];
        entry.render = i + 1 == valueKeys.size() ? ui::FinanceSeriesRender::line : ui::FinanceSeriesRender::bar;
        for (const Json &point : rows)
            entry.values.append(backend::readJsonDouble(backend::jsonAt(point, valueKeys[i].toStdString())));
        series.append(entry);
    }
    return series;
}

// The subtitle depends on the labels alone: rows with an empty key list still get the normal
// subtitle, while financeTrendChart shows its empty note.
QWidget *financeTrendCard(const QString &title, const Json &points, const QStringList &valueKeys, const QStringList &seriesLabels,
                          QWidget *parent)
{
    const QStringList labels = trendLabels(points);
    return new FinanceCard(title, labels.isEmpty() ? QStringLiteral("暂无趋势数据") : QStringLiteral("按周期查看关键指标变化"),
                           financeTrendChart(labels, trendCardSeries(points, valueKeys, seriesLabels)), parent);
}

BudgetTrendChartView::BudgetTrendChartView(QList<BudgetTrendColumn> columns, QColor budgetColour, QColor actualColour, QWidget *parent)
    : QWidget(parent), m_columns(std::move(columns)), m_budgetColour(budgetColour), m_actualColour(actualColour)
{
    setObjectName(QStringLiteral("desktop-budget-trend-chart"));
    // The size is fixed, so the chart neither stretches nor shrinks with its surroundings. Inside
    // the constructor the call resolves to this class's own sizeHint().
    setFixedSize(sizeHint());
    QStringList accessible;
    // The drawn text is invisible to screen readers, so each month's rate label is joined into the
    // accessible name, months counted from 1.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        accessible.append(QStringLiteral("%1月 %2").arg(i + 1).arg(m_columns[i].rateLabel));
    setAccessibleName(accessible.join(QStringLiteral("，")));
}

QSize BudgetTrendChartView::sizeHint() const
{
    // Always twelve columns wide, even with fewer entries. Below the plot come the gap of 8, the
    // month label of 14, a gap of 10 and the rate row of 24, 56 in all; paintEvent places its text
    // by the same numbers, so the two must change together.
    return {int(kBudgetColumnWidth * 12), int(kBudgetPlotHeight + kMonthLabelGap + 14 + 10 + kLabelRowHeight)};
}

// Returns the budget bar, then the actual bar, for a month counted from 0, which must be a valid
// index into m_columns. The pair is centred in its column: were columns 50 wide, bars 12 and the
// gap 4, the pair would take 28, leaving 11 on each side, so month 2 would have bars at 111 and
// 127.
QPair<QRectF, QRectF> BudgetTrendChartView::barRects(int month) const
{
    const BudgetTrendColumn &column = m_columns.at(month);
    const double pairWidth = 2 * kBudgetBarWidth + kBudgetBarGap;
    const double left = month * kBudgetColumnWidth + (kBudgetColumnWidth - pairWidth) / 2;
    const double base = kBudgetPlotHeight;
    // Y grows downwards, so a bar's top is the base line minus its height and both bars stand on
    // the bottom of the plot.
    return {QRectF(left, base - column.budgetHeight, kBudgetBarWidth, column.budgetHeight),
            QRectF(left + kBudgetBarWidth + kBudgetBarGap, base - column.actualHeight, kBudgetBarWidth, column.actualHeight)};
}

void BudgetTrendChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style::kBorder, 1));
    for (int line = 0; line < 4; ++line) {
        // Spreads four lines evenly from 0.5 to half a pixel above the plot's bottom, which keeps
        // the outer two whole and sharp.
        const double y = 0.5 + line * (kBudgetPlotHeight - 1) / 3;
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    painter.setPen(Qt::NoPen);
    const auto drawBar = [&painter](const QRectF &bar, const QColor &colour, bool stub) {
        QPainterPath path;
        const double radius = stub ? 0 : 6;
        // The path reaches one radius below the bar and the clip cuts that part off, and with it
        // the lower round corners: a bar 40 high gets a path 46 high.
        path.addRoundedRect(bar.adjusted(0, 0, 0, radius), radius, radius);  // rounded at the top only
        // Save and restore confine the clip to this bar; left in place, it would hide the labels
        // drawn afterwards.
        painter.save();
        painter.setClipRect(bar);
        painter.fillPath(path, colour);
        painter.restore();
    };
    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    for (int month = 0; month < m_columns.size(); ++month) {
        const auto [budget, actual] = barRects(month);
        const bool stub = m_columns[month].stub;
        drawBar(budget, stub ? style::kStub : m_budgetColour, stub);
        drawBar(actual, stub ? style::kStub : m_actualColour, stub);
        const QRectF monthLabel(month * kBudgetColumnWidth, kBudgetPlotHeight + kMonthLabelGap, kBudgetColumnWidth, 14);
        painter.setPen(style::kLightGrey);
        painter.drawText(monthLabel, Qt::AlignCenter, QStringLiteral("%1月").arg(month + 1));
        // QRectF::bottom() is top plus height, without QRect's off by one, so this row starts 32
        // below the plot and ends exactly at the widget's lower edge.
        const QRectF rate(month * kBudgetColumnWidth, monthLabel.bottom() + 10, kBudgetColumnWidth, kLabelRowHeight);
        painter.setPen(style::kGrey);
        painter.drawText(rate, Qt::AlignCenter, m_columns[month].rateLabel);
        painter.setPen(Qt::NoPen);
    }
}

// Draws one row per item, its bar scaled against the largest value in the list. With no items the
// widget comes back without layout or title, so it can still be placed like any other.
QWidget *financeStructureCard(const QString &title, const QList<FinanceStructureItem> &items, QWidget *parent)
{
    auto *card = new QWidget(parent);
    if (items.isEmpty())
        return card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(reportLabel(title, style::textCss(12, 700, style::kDark), card));
    // Starting from 0 keeps the scale from going negative when no value is above zero.
    double largest = 0;
    for (const FinanceStructureItem &item : items)
        largest = std::max(largest, item.value);
    for (const FinanceStructureItem &item : items) {
        auto *line = new QHBoxLayout;
        QLabel *label = reportLabel(item.label, style::textCss(11, style::kLabel), card);
        // Each row is a layout of its own, so the fixed widths of label and value are what make
        // the tracks start and end at the same place in all rows.
        label->setFixedWidth(76);
        line->addWidget(label);
        auto *track = new QFrame(card);
        track->setFixedHeight(10);
        track->setObjectName(QStringLiteral("finance-structure-track"));
        const double fill = structureFill(item.value, largest);
        track->setProperty("fill", fill);
        // A full bar is one colour: a gradient's stops at the very end would blend it with the track.
        const QString background = fill >= 1 ? style::css(item.colour)
                                   : fill > 0 ? QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:%2 %1,stop:%3 %4,stop:1 %4)")
                                                  .arg(style::css(item.colour))
                                                  .arg(fill)
                                                  .arg(std::min(1.0, fill + 0.0001))
                                                  .arg(style::css(style::kTrack))
                                            : style::css(style::kTrack);
        track->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(background));
        line->addWidget(track, 1);
        QLabel *value = reportLabel(item.valueText, style::textCss(11, style::kGrey), card);
        value->setFixedWidth(86);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        column->addLayout(line);
    }
    return card;
}

namespace {

// One stacked bar whose segments share the full width by weight. A radius of 8 on a height of 16
// gives it half round ends.
class GaugeBar : public QWidget
{
public:
    GaugeBar(QList<GaugeSegment> segments, QWidget *parent) : QWidget(parent), m_segments(std::move(segments)) { setFixedHeight(16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        int total = 0;
        for (const GaugeSegment &segment : m_segments)
            total += segment.weight;
        // With no weight at all nothing is painted, which also avoids dividing by zero below.
        if (total == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        double x = 0;
        for (const GaugeSegment &segment : m_segments) {
            if (segment.weight == 0)
                continue;
            // Weights 30 and 70 on a width of 200 give 60 and 140. Widths stay fractional and x
            // adds them up, so each segment begins exactly where the one before ended.
            const double w = width() * double(segment.weight) / total;
            painter.fillRect(QRectF(x, 0, w, height()), segment.colour);
            x += w;
        }
    }

private:
    QList<GaugeSegment> m_segments;
};

}  // namespace

// Shows assets above liabilities and equity, each bar scaled to its own total so both fill the
// full width. When the structure has no rows, the widget returned is empty and has no object name.
QWidget *assetLiabilityGauge(const Json &structure, double assetLiabilityRatio, QWidget *parent)
{
    auto *gauge = new QWidget(parent);
    if (listOfMaps(structure).empty())
        return gauge;
    gauge->setObjectName(QStringLiteral("desktop-asset-liability-gauge"));
    const AssetLiabilityBars bars = assetLiabilityBars(structure, assetLiabilityRatio);
    auto *column = new QVBoxLayout(gauge);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(reportLabel(QStringLiteral("资产结构"), style::textCss(12, 700, style::kDark), gauge));
    for (const auto &[caption, segments] : {QPair<QString, QList<GaugeSegment>>{QStringLiteral("资产"), bars.assets},
                                            QPair<QString, QList<GaugeSegment>>{QStringLiteral("负债和权益"), bars.liabilities}}) {
        auto *line = new QHBoxLayout;
        QLabel *label = reportLabel(caption, style::textCss(11, 700, style::kLabel), gauge);
        label->setFixedWidth(72);
        line->addWidget(label);
        line->addWidget(new GaugeBar(segments, gauge), 1);
        column->addLayout(line);
    }
    auto *legend = new QWidget(gauge);
    auto *wrap = new ui::WrappingRowLayout(10, legend);
    // Segments of weight 0 are listed here too, though GaugeBar skips them.
    for (const GaugeSegment &segment : bars.assets + bars.liabilities)
        wrap->addWidget(legendEntry(segment.name, segment.colour, false, legend));
    column->addWidget(legend);
    return gauge;
}

QWidget *assetStructureList(const Json &structure, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("desktop-asset-structure-list"));
    // The style is built from the object name, so the name must be set before this line.
    box->setStyleSheet(style::softBoxCss(box->objectName(), 14));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(reportLabel(QStringLiteral("较上期变化"), style::textCss(12, 800, style::kDark), box));
    // With no changes only the heading remains in the box. Whatever is not rising is shown as
    // falling, in green.
    for (const StructureChange &change : assetStructureChanges(structure)) {
        auto *line = new QHBoxLayout;
        line->addWidget(reportLabel(change.text, style::textCss(11, style::kLabel), box), 1);
        line->addWidget(reportLabel(change.rising ? QStringLiteral("上升") : QStringLiteral("下降"),
                                  style::textCss(11, 700, change.rising ? style::kAmber : style::kGreen), box));
        column->addLayout(line);
    }
    return box;
}

QWidget *chartLegendItem(const QString &label, const QColor &colour, QWidget *parent) { return legendEntry(label, colour, true, parent); }

}  // namespace kestrin::finance::reports
