/*
 * Draws a checkable button as a sliding switch. Painting follows m_position, not the checked
 * state: setOn() sets both, either directly or by running the animation, whose value changes feed
 * m_position and ask for a repaint. Colour and knob therefore stay in step at any point of the
 * motion.
 */
#include "app/finance/red_invoice/views/red_tax_basis_switch.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kestrin::finance {

namespace {

const QColor kSwitchOnTrack(63, 95, 174);
const QColor kSwitchOffTrack(214, 222, 235);
constexpr int kSwitchMotionMs = 180;
constexpr int kSwitchPadding = 2;

QColor switchTrackBlend(const QColor &from, const QColor &to, qreal share)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share, from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

}  // namespace

RedTaxBasisSwitch::RedTaxBasisSwitch(QWidget *parent) : QAbstractButton(parent), m_motion(new QVariantAnimation(this))
{
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_motion->setDuration(kSwitchMotionMs);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
}

void RedTaxBasisSwitch::setOn(bool on, bool animated)
{
    setChecked(on);
    const qreal target = on ? 1.0 : 0.0;
    // Stops a run still under way, or its next values would overwrite the position set here.
    m_motion->stop();
    // Both sides are raised by 1 because qFuzzyCompare does not work against 0, which is the off
    // position.
    if (!animated || qFuzzyCompare(m_position + 1, target + 1)) {
        m_position = target;
        update();
        return;
    }
    // Starts from where the knob is now, so a switch turned back halfway does not jump.
    m_motion->setStartValue(m_position);
    m_motion->setEndValue(target);
    m_motion->start();
}

void RedTaxBasisSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(switchTrackBlend(kSwitchOffTrack, kSwitchOnTrack, m_position));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 2 * kSwitchPadding;
    // At 28 × 16 the knob is 12 wide, so left is 2 + 12 × m_position: 2 when off, 8 halfway, 14
    // when on.
    const qreal left = kSwitchPadding + (track.width() - 2 * kSwitchPadding - knob) * m_position;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, kSwitchPadding, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset below keeps this 1-pixel line inside the widget.
        painter.setPen(QPen(QColor(52, 64, 84), 1, Qt::DotLine));
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), track.height() / 2, track.height() / 2);
    }
}

}  // namespace kestrin::finance
