#include "app/backend/login/login_controls.h"

#include "app/backend/login/login_style.h"
#include "app/ui/controls/field_leading_picture.h"
#include "app/ui/icons/material_icons.h"

#include <QAction>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QVariantAnimation>

namespace kestrin::backend {

namespace ls = login_style;

GradientButton::GradientButton(const QString &text, const QString &busyText, QWidget *parent)
    : QPushButton(text, parent), m_busyText(busyText), m_fade(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(ls::kButtonHeightCompact);
    m_fade->setDuration(ls::kCrossFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_busyOpacity = value.toReal();
        update();
    });
}

QSize GradientButton::sizeHint() const
{
    return QSize(200, ls::kButtonHeight);
}

void GradientButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    m_fade->stop();
    m_fade->setStartValue(m_busyOpacity);
    m_fade->setEndValue(busy ? 1.0 : 0.0);
    m_fade->start();
    if (busy && !m_spinTimer)
        m_spinTimer = startTimer(16);
    else if (!busy && m_spinTimer) {
        killTimer(m_spinTimer);
        m_spinTimer = 0;
    }
    update();
}

QString GradientButton::shownText() const
{
    return m_busy ? m_busyText : text();
}

void GradientButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_spinTimer) {
        m_angle = (m_angle + 8) % 360;
        update();
        return;
    }
    QPushButton::timerEvent(event);
}

void GradientButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.topRight());
    const bool lit = isEnabled() || m_busy;
    gradient.setColorAt(0, QColor::fromRgb(lit ? ls::kGradientStart : ls::kGradientDisabledStart));
    gradient.setColorAt(1, QColor::fromRgb(lit ? ls::kGradientEnd : ls::kGradientDisabledEnd));
    QPainterPath path;
    path.addRoundedRect(box, ls::kButtonRadius, ls::kButtonRadius);
    p.fillPath(path, gradient);
    if (underMouse() && isEnabled())
        p.fillPath(path, QColor(255, 255, 255, 20));

    QFont label = font();
    label.setPixelSize(height() >= ls::kButtonHeight ? 16 : 15);
    label.setWeight(QFont::DemiBold);
    p.setFont(label);
    p.setPen(Qt::white);

    if (m_busyOpacity < 1.0) {
        p.setOpacity(1.0 - m_busyOpacity);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    if (m_busyOpacity > 0.0) {
        p.setOpacity(m_busyOpacity);
        const int spinner = 18;
        const int gap = m_busyText.isEmpty() ? 0 : 10;
        const int textWidth = m_busyText.isEmpty() ? 0 : p.fontMetrics().horizontalAdvance(m_busyText);
        const int total = spinner + gap + textWidth;
        const int left = (width() - total) / 2;
        const QRectF ring(left + 1, (height() - spinner) / 2.0 + 1, spinner - 2, spinner - 2);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(ring, -m_angle * 16, 270 * 16);
        if (!m_busyText.isEmpty())
            p.drawText(QRect(left + spinner + gap, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                       m_busyText);
    }
}

void addLeadingIcon(QLineEdit *field, const QString &iconName, const QString &name)
{
    ui::addLeadingPicture(field, iconName, QColor::fromRgb(ls::kFieldIcon), 20, name);
}

namespace {

void applyObscured(QLineEdit *field, QAction *toggle, bool obscured)
{
    field->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    toggle->setIcon(ui::materialIcon(obscured ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                     ui::IconStyle::outlined, QColor::fromRgb(ls::kFieldIcon), 20));
    const QString name = obscured ? QStringLiteral("显示密码") : QStringLiteral("隐藏密码");
    toggle->setText(name);
    toggle->setToolTip(name);
}

}  // namespace

QAction *addPasswordToggle(QLineEdit *field, QChar mask, const QString &actionKey)
{
    field->setStyleSheet(field->styleSheet() +
                         QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(int(mask.unicode())));
    auto *toggle = new QAction(field);
    toggle->setObjectName(actionKey);
    field->addAction(toggle, QLineEdit::TrailingPosition);
    applyObscured(field, toggle, true);
    QObject::connect(toggle, &QAction::triggered, field,
                     [field, toggle] { applyObscured(field, toggle, !isObscured(field)); });
    return toggle;
}

bool isObscured(const QLineEdit *field)
{
    return field->echoMode() == QLineEdit::Password;
}

}  // namespace kestrin::backend
