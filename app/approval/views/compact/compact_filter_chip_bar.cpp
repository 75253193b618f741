/*
 * Shows a row of filter chips and reports which one was pressed. A press only emits
 * filterChosen(); the highlight moves when the owner answers with setFilters(), which is the one
 * way in for both the list and the selection. Chips are rebuilt only if the list differs, and
 * otherwise kept so that their background can fade from the old state to the new.
 */
#include "app/approval/views/compact/compact_filter_chip_bar.h"

#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace kestrin::approval {

namespace cs = compact_style;

// One chip: its label centred with ellipsis; the selected background fades in and out.
class CompactFilterChip : public QAbstractButton
{
public:
    // The fill starts at its final value, so a new chip appears selected or not without a fade.
    CompactFilterChip(const QString &label, bool selected, QWidget *parent)
        : QAbstractButton(parent), m_selected(selected), m_fill(selected ? 1.0 : 0.0)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        // The chips share this policy and give no size hint of their own, so the row makes them
        // equally wide whatever their labels.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_animation.setDuration(cs::kChipAnimationMs);
        connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_fill = value.toReal();
            update();
        });
    }
    bool selected() const { return m_selected; }
    void setSelected(bool selected)
    {
        // Repeating the current state must not restart a fade that is still running.
        if (selected == m_selected)
            return;
        m_selected = selected;
        m_animation.stop();
        // Starts from the fill now on screen, not from 0 or 1: a chip deselected at 0.6 fades from
        // 0.6 to 0 without a jump.
        m_animation.setStartValue(m_fill);
        m_animation.setEndValue(selected ? 1.0 : 0.0);
        m_animation.start();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_fill > 0) {
            QColor fill(cs::kChipSelectedBackground);
            fill.setAlphaF(m_fill);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()), cs::kChipRadius, cs::kChipRadius);
        }
        // Weight and text colour follow m_selected and switch at once; only the background fades.
        const QFont font = approvalFont(12, m_selected ? 700 : 500);
        painter.setFont(font);
        painter.setPen(QColor(m_selected ? cs::kChipSelectedText : cs::kChipText));
        const QRect area = rect().adjusted(4, 0, -4, 0);
        painter.drawText(area, Qt::AlignCenter, QFontMetrics(font).elidedText(text(), Qt::ElideRight, area.width()));
    }

private:
    bool m_selected;
    qreal m_fill;
    QVariantAnimation m_animation;
};

CompactFilterChipBar::CompactFilterChipBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mobile-approval-filter-bar"));
    setFixedHeight(cs::kChipBarHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(cs::kChipBarPadding, cs::kChipBarPadding, cs::kChipBarPadding, cs::kChipBarPadding);
    row->setSpacing(cs::kChipGap);
}

void CompactFilterChipBar::setFilters(const QList<ApprovalFilter> &filters, ApprovalFilter selected)
{
    if (filters != m_filters) {
        qDeleteAll(m_chips);
        m_chips.clear();
        m_filters = filters;
        for (ApprovalFilter filter : filters) {
            auto *chip = new CompactFilterChip(approvalFilterLabel(filter), filter == selected, this);
            const auto name = kestrin::ui::enumValueName(filter);
            chip->setObjectName(QStringLiteral("mobile-approval-filter-") + QLatin1String(name.data(), qsizetype(name.size())));
            // The filter is captured by value, so the chip does not depend on its position in the
            // list.
            connect(chip, &QAbstractButton::clicked, this, [this, filter] { Q_EMIT filterChosen(filter); });
            layout()->addWidget(chip);
            m_chips.append(chip);
        }
    }
    // m_chips and m_filters run in parallel. Chips just built already have this state and return
    // at once; kept ones start their fade. If selected is not in the list, no chip is highlighted.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(m_filters[i] == selected);
}

void CompactFilterChipBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(cs::kChipBarBackground));
    painter.drawRoundedRect(QRectF(rect()), cs::kChipBarRadius, cs::kChipBarRadius);
}

}  // namespace kestrin::approval
