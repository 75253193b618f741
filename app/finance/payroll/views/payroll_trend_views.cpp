/*
 * Turns payroll trend points into painted chart widgets and sets them in a card, a dialog and a
 * compact page. The points are converted into a shared, read-only list, which the canvas holds and
 * hands to a TrendChartPainter at each paint. The chart wraps that canvas in a scroll area and
 * sizes it by hand on each resize, so the drawing can be wider than its place. The card can take
 * new points later; the dialog and the page keep those they were opened with.
 */
#include "app/finance/payroll/views/payroll_trend_views.h"

#include "app/finance/payroll/views/payroll_elements.h"
#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/painting/dashed_line_painter.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::finance {

namespace ps = payroll_style;

// Money becomes double here for drawing only, so no amount should be read back from the chart. The
// list is const once shared: new data means a new list, not a change to this one.
PayrollTrendPoints payrollTrendChartPoints(const QList<PayrollTrendPoint> &points)
{
    QList<kestrin::ui::TrendChartPoint> chart;
    for (const PayrollTrendPoint &point : points)
        chart.append({point.payrollMonth, point.grossTotal.toDouble(), point.deductionTotal.toDouble(),
                      point.netSalary.toDouble()});
    return std::make_shared<const QList<kestrin::ui::TrendChartPoint>>(std::move(chart));
}

// With 72 per slot, 12 points need 864: a scrollable chart in a 600 wide place is drawn 864 wide
// and scrolls, in a 1000 wide place it fills the 1000. A chart that does not scroll squeezes its
// points into the available width.
int payrollTrendDrawingWidth(int availableWidth, int pointCount, bool scrollable)
{
    return scrollable ? std::max(availableWidth, ps::kTrendSlotWidth * pointCount) : availableWidth;
}

PayrollTrendCanvas::PayrollTrendCanvas(PayrollTrendPoints points, bool scrollable, QWidget *parent)
    : QWidget(parent), m_points(std::move(points)), m_scrollable(scrollable)
{
    setObjectName(QStringLiteral("desktop-payroll-trend-canvas"));
    setAccessibleName(QStringLiteral("工资趋势图"));
}

void PayrollTrendCanvas::setPoints(PayrollTrendPoints points, bool scrollable)
{
    // The two painters are compared while the members still hold the old list, and before points
    // is moved from. The members are then replaced even when no repaint is due.
    const kestrin::ui::TrendChartPainter next(points, scrollable);
    const bool repaint = next.shouldRepaint(kestrin::ui::TrendChartPainter(m_points, m_scrollable));
    m_points = std::move(points);
    m_scrollable = scrollable;
    if (repaint)
        update();
}

void PayrollTrendCanvas::paintEvent(QPaintEvent *)
{
    // Paints that Qt asks for itself, such as after a resize, count as well as those from
    // setPoints.
    ++m_paintCount;
    QPainter painter(this);
    kestrin::ui::TrendChartPainter(m_points, m_scrollable).paint(painter, QRectF(rect()));
}

// A height of 0 or less leaves the height to the surrounding layout; a positive one is fixed. The
// canvas gets its size only in place(), which runs with each resize event.
PayrollTrendChart::PayrollTrendChart(PayrollTrendPoints points, int height, bool scrollable, QWidget *parent)
    : QWidget(parent), m_scrollable(scrollable)
{
    setObjectName(QStringLiteral("desktop-payroll-trend-chart"));
    if (height > 0)
        setFixedHeight(height);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(scrollable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the canvas itself: place() does that, and an automatic fit
    // would undo the wider drawing.
    m_scroll->setWidgetResizable(false);
    // The chart stands on whatever it is placed on: the card, the dialog or the compact page.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget{background:transparent;}"));
    // Created without a parent because setWidget takes ownership.
    m_canvas = new PayrollTrendCanvas(std::move(points), scrollable);
    m_scroll->setWidget(m_canvas);
    column->addWidget(m_scroll);
}

void PayrollTrendChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void PayrollTrendChart::place()
{
    // A null list counts as no points.
    const int count = m_canvas->points() ? int(m_canvas->points()->size()) : 0;
    // This widget's width serves as the viewport's: there are no margins, no frame and no vertical
    // bar to take any of it.
    const int drawing = payrollTrendDrawingWidth(width(), count, m_scrollable);
    // Room for the horizontal bar is kept only when the drawing overflows. With a height of 300
    // and a bar of 15 the canvas is 285 high; at the full 300 its lower edge would be cut off, as
    // there is no vertical scrolling.
    const int bar = drawing > width() ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    m_canvas->resize(drawing, std::max(0, height() - bar));
}

QWidget *payrollTrendLegend(QWidget *parent)
{
    auto *legend = new QWidget(parent);
    auto *row = new kestrin::ui::WrappingRowLayout(8, legend);
    row->setContentsMargins(0, 0, 0, 0);
    struct Series
    {
        const char *label;
        QColor colour;
        bool dashed;
    };
    for (const Series series : {Series{"扣除合计", ps::kTrendDeduction, false}, Series{"实发工资", ps::kTrendNet, false},
                                Series{"应付工资", ps::kTrendGross, true}}) {
        auto *item = new QWidget(legend);
        auto *itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(6);
        auto *marker = new QLabel(item);
        QPixmap pixmap(18, 8);
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the label takes the pixmap.
            QPainter painter(&pixmap);
            kestrin::ui::DashedLinePainter(series.colour, series.dashed).paint(painter, QRectF(0, 0, 18, 8));
        }
        marker->setPixmap(pixmap);
        itemRow->addWidget(marker);
        itemRow->addWidget(payrollLabel(QString::fromUtf8(series.label), 11, 600, ps::kSecondary, item));
        row->addWidget(item);
    }
    return legend;
}

// The button's handler reads m_points and m_openAsDialog at the click, so the full view shows what
// the last setPoints left, not what the card was built with.
PayrollTrendCard::PayrollTrendCard(const QList<PayrollTrendPoint> &points, bool openAsDialog, QWidget *parent)
    : QWidget(parent), m_points(points), m_openAsDialog(openAsDialog)
{
    setObjectName(QStringLiteral("desktop-payroll-trend-card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *card = payrollCard(this, 16, ps::kTrendCardBorder);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(payrollLabel(QStringLiteral("最近 12 个月工资趋势"), 14, 700, ps::kTrendTitle, card), 1);
    auto *full = new QPushButton(QStringLiteral("全屏查看"), card);
    full->setObjectName(QStringLiteral("payroll-trend-fullscreen"));
    full->setIcon(kestrin::ui::materialIcon(QStringLiteral("open_in_new"), kestrin::ui::IconStyle::outlined, ps::kLink, 16));
    kestrin::ui::setButtonKind(full, kestrin::ui::ButtonKind::text);
    connect(full, &QPushButton::clicked, this, [this] {
        if (m_openAsDialog) {
            openPayrollTrendDialog(this, m_points);
            return;
        }
        // When no stack is found, the click does nothing.
        if (kestrin::ui::PageStack *stack = kestrin::ui::PageStack::of(this)) {
            QPointer<kestrin::ui::PageStack> guard = stack;
            // The close callback has to name the page, which exists only after payrollTrendPage
            // returns, so it looks in this shared slot, filled before the push. The slot holds a
            // QPointer: it turns null if the page goes first, and it does not own the page that
            // holds the callback.
            auto pageRef = std::make_shared<QPointer<QWidget>>();
            QWidget *page = payrollTrendPage(m_points, [guard, pageRef] {
                if (guard && *pageRef)
                    guard->pop(*pageRef);
            });
            *pageRef = page;
            stack->push(page);
        }
    });
    titleRow->addWidget(full);
    column->addLayout(titleRow);
    column->addSpacing(8);
    column->addWidget(payrollTrendLegend(card));
    column->addSpacing(12);
    m_chart = new PayrollTrendChart(payrollTrendChartPoints(points), ps::kTrendCardChartHeight, false, card);
    column->addWidget(m_chart);
}

void PayrollTrendCard::setPoints(const QList<PayrollTrendPoint> &points)
{
    if (points == m_points)
        return;
    m_points = points;
    // This chart does not scroll, so its width does not depend on the number of points and the
    // canvas needs no new placing.
    m_chart->canvas()->setPoints(payrollTrendChartPoints(points), false);
}

void openPayrollTrendDialog(QWidget *parent, const QList<PayrollTrendPoint> &points)
{
    QWidget *window = parent ? parent->window() : nullptr;
    auto *dialog = new kestrin::ui::BarrierDialog(window, 16, kestrin::ui::appTheme().base.card,
                                                  kestrin::ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-payroll-trend-dialog"));
    // open() returns at once and no one keeps the pointer, so the dialog frees itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QSize area = window ? window->size() : QSize(1280, 800);
    // A 1280 by 800 window gives 1120 by 680, the upper limits; a 900 by 600 window gives 836 by
    // 536, leaving 32 on each side if centred.
    dialog->resize(std::min(area.width() - 64, 1120), std::min(area.height() - 64, 680));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 16, 16, 12);
    header->addWidget(payrollLabel(QStringLiteral("最近 12 个月工资趋势"), 18, 700, ps::kDark, dialog), 1);
    QToolButton *close = payrollIconButton(QStringLiteral("close"), QStringLiteral("关闭"), ps::kSecondary, dialog);
    close->setObjectName(QStringLiteral("desktop-payroll-trend-close"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    auto *divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#DDE4ED;"));
    column->addWidget(divider);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    body->setSpacing(20);
    body->addWidget(payrollTrendLegend(dialog));
    body->addWidget(new PayrollTrendChart(payrollTrendChartPoints(points), 0, true, dialog), 1);
    column->addLayout(body, 1);
    dialog->open();
}

// The page has no parent when returned, so the caller must take ownership, as the card does by
// pushing it on the stack. An empty close is allowed; the back button then does nothing.
QWidget *payrollTrendPage(const QList<PayrollTrendPoint> &points, std::function<void()> close)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("mobile-payroll-trend-page"));
    // A plain child widget does not paint its palette's window colour unless this is set.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, ps::kCompactPage);
    page->setPalette(palette);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 8);
    QToolButton *back = payrollIconButton(QStringLiteral("arrow_back"), QStringLiteral("返回"), ps::kDark, page);
    back->setObjectName(QStringLiteral("mobile-payroll-trend-back"));
    QObject::connect(back, &QToolButton::clicked, page, [close] {
        if (close)
            close();
    });
    bar->addWidget(back);
    bar->addWidget(payrollLabel(QStringLiteral("工资趋势"), 17, 700, ps::kDark, page), 1);
    column->addLayout(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(0);
    body->addWidget(payrollLabel(QStringLiteral("最近 12 个月"), 18, 700, ps::kDark, page));
    body->addSpacing(12);
    body->addWidget(payrollTrendLegend(page));
    body->addSpacing(16);
    // Height 0 with stretch 1 lets the chart take the space the bar, title and legend leave.
    body->addWidget(new PayrollTrendChart(payrollTrendChartPoints(points), 0, true, page), 1);
    column->addLayout(body, 1);
    return page;
}

}  // namespace kestrin::finance
