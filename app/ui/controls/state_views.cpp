#include "app/ui/controls/state_views.h"

#include "app/ui/theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace kestrin::ui {

namespace {
constexpr int kFrameMs = 16;
constexpr int kDegreesPerFrame = 6;

QLabel *centredText(const QString &text, TextRole role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("state-view-message"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, role);
    return label;
}
}  // namespace

ProgressRing::ProgressRing(int diameter, QWidget *parent) : QWidget(parent), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
}

QSize ProgressRing::sizeHint() const { return QSize(m_diameter, m_diameter); }

void ProgressRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    const BaseColors &base = appTheme().base;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(2.0, m_diameter / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = base.progressTrack;
    if (m_color.isValid()) {
        track = m_color;
        track.setAlphaF(0.3);
    }
    p.setPen(QPen(track, stroke));
    p.drawEllipse(ring);
    p.setPen(QPen(m_color.isValid() ? m_color : base.progressIndicator, stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, -m_angle * 16, 100 * 16);
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_timer)
        m_timer = startTimer(kFrameMs);
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void ProgressRing::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_angle = (m_angle + kDegreesPerFrame) % 360;
    update();
}

LoadingStateView::LoadingStateView(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new ProgressRing(32, this), 0, Qt::AlignHCenter);
    m_text = centredText(text, TextRole::bodyMedium, this);
    m_text->setVisible(!text.isEmpty());
    column->addSpacing(12);
    column->addWidget(m_text);
    column->addStretch(1);
}

ErrorStateView::ErrorStateView(const QString &message, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    m_message = centredText(message, TextRole::bodyMedium, this);
    column->addWidget(m_message);
    column->addSpacing(12);
    m_retry = new QPushButton(QStringLiteral("重试"), this);
    m_retry->setObjectName(QStringLiteral("state-view-retry"));
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_retry, &QPushButton::clicked, this, &ErrorStateView::retryRequested);
}

void ErrorStateView::setMessage(const QString &message) { m_message->setText(message); }

QString ErrorStateView::message() const { return m_message->text(); }

EmptyStateView::EmptyStateView(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    m_text = centredText(text, TextRole::bodySmall, this);
    column->addWidget(m_text);
    column->addStretch(1);
}

void EmptyStateView::setText(const QString &text) { m_text->setText(text); }

QString EmptyStateView::text() const { return m_text->text(); }

}  // namespace kestrin::ui
