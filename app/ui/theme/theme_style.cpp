#include "app/ui/theme/theme_style.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>

namespace kestrin::ui {

namespace {
constexpr int kIndicatorSize = 16;
}

ThemeStyle::ThemeStyle(const Theme &theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
      m_check(theme.controls.checkBox),
      m_radio(theme.controls.radio),
      m_table(theme.controls.dataTable),
      m_disabled(theme.base.disabledContent),
      m_tooltipDelay(theme.controls.tooltip.wakeUpDelayMs)
{
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        drawCheckIndicator(option, painter);
        return;
    case PE_IndicatorRadioButton:
        drawRadioIndicator(option, painter);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ThemeStyle::drawCheckIndicator(const QStyleOption *option, QPainter *painter) const
{
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partial = option->state & State_NoChange;
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor fill = enabled ? m_check.selectedFill : m_disabled;
    if (on || partial) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(box, m_check.radius, m_check.radius);
        QPen mark(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        const qreal w = box.width(), h = box.height();
        if (partial) {
            painter->drawLine(QPointF(box.left() + w * 0.28, box.center().y()),
                              QPointF(box.right() - w * 0.28, box.center().y()));
        } else {
            QPainterPath tick;
            tick.moveTo(box.left() + w * 0.24, box.top() + h * 0.52);
            tick.lineTo(box.left() + w * 0.43, box.top() + h * 0.70);
            tick.lineTo(box.left() + w * 0.77, box.top() + h * 0.32);
            painter->drawPath(tick);
        }
    } else {
        painter->setPen(QPen(enabled ? m_check.border.color : m_disabled, m_check.border.width));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, m_check.radius, m_check.radius);
    }
    painter->restore();
}

void ThemeStyle::drawRadioIndicator(const QStyleOption *option, QPainter *painter) const
{
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const QColor color = !enabled ? m_disabled : (on ? m_radio.selected : m_radio.unselected);
    const QRectF ring = QRectF(option->rect).adjusted(1, 1, -1, -1);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(ring);
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        const qreal r = ring.width() / 4.0;
        painter->drawEllipse(ring.center(), r, r);
    }
    painter->restore();
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return kIndicatorSize;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return m_tooltipDelay;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ThemeStyle::polish(QWidget *widget)
{
    // Rounded pop-up menus need a see-through window behind their corners.
    if (qobject_cast<QMenu *>(widget))
        widget->setAttribute(Qt::WA_TranslucentBackground);
    // Data tables: row dividers only (drawn by the style sheet), left-aligned headings, row height.
    if (auto *table = qobject_cast<QTableView *>(widget)) {
        table->setShowGrid(false);
        table->setMouseTracking(true);
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->verticalHeader()->setMinimumSectionSize(m_table.rowMinHeight);
        table->verticalHeader()->setMaximumSectionSize(m_table.rowMaxHeight);
        table->verticalHeader()->setDefaultSectionSize(m_table.rowMinHeight);
    }
    QProxyStyle::polish(widget);
}

}  // namespace kestrin::ui
