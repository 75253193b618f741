#include "app/desktop/capture/capture_controls.h"

#include "app/desktop/capture/capture_style.h"
#include "app/ui/icons/material_icons.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrin::desktop {

namespace {

QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The overlay draws the set's round icons.
QPixmap overlayIcon(const QString &name, const QColor &color, int size, const QWidget *widget)
{
    return ui::materialPixmap(name, ui::IconStyle::round, color, size, widget->devicePixelRatioF());
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

CaptureErrorView::CaptureErrorView(const QString &message, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-screenshot-error"));
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("desktop-screenshot-error-icon"));
    icon->setPixmap(overlayIcon(QStringLiteral("error"), Qt::white, 40, icon));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("截图读取失败"), this);
    title->setObjectName(QStringLiteral("desktop-screenshot-error-title"));
    title->setFont(pixelFont(16));
    setTextColor(title, Qt::white);
    column->addWidget(title, 0, Qt::AlignHCenter);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("desktop-screenshot-error-message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(pixelFont(12));
    setTextColor(m_message, capture_style::kErrorMessage);
    m_message->setVisible(!message.isEmpty());
    column->addWidget(m_message, 0, Qt::AlignHCenter);

    m_back = new CaptureActionButton(QStringLiteral("返回"), true, this);
    m_back->setObjectName(QStringLiteral("desktop-screenshot-error-back"));
    column->addSpacing(6);
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    connect(m_back, &QAbstractButton::clicked, this, &CaptureErrorView::backRequested);
}

QString CaptureErrorView::message() const
{
    return m_message->text();
}

CaptureHintChip::CaptureHintChip(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setFont(pixelFont(capture_style::kChipTextPixelSize));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize CaptureHintChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 28, metrics.height() + 16};
}

void CaptureHintChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(capture_style::kChipBackground);
    painter.drawRoundedRect(QRectF(rect()), capture_style::kChipRadius, capture_style::kChipRadius);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

CaptureToolButton::CaptureToolButton(const QString &iconName, const QString &name, const QString &tooltip,
                                     QWidget *parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    setAccessibleName(name);
    setToolTip(tooltip.isEmpty() ? name : tooltip);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void CaptureToolButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize CaptureToolButton::sizeHint() const
{
    return {34, 42};
}

void CaptureToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(capture_style::kToolSelectedBackground);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QColor color = isEnabled() ? QColor(Qt::white) : capture_style::kActionTextDisabled;
    painter.drawPixmap((width() - 20) / 2, (height() - 20) / 2, overlayIcon(m_iconName, color, 20, this));
}

CaptureColorSwatch::CaptureColorSwatch(const QColor &color, const QString &colorName, QWidget *parent)
    : QAbstractButton(parent), m_color(color)
{
    setToolTip(QStringLiteral("标注颜色"));
    setAccessibleName(QStringLiteral("标注颜色：") + colorName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void CaptureColorSwatch::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize CaptureColorSwatch::sizeHint() const
{
    return {28, 42};
}

void CaptureColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(centre, 9, 9);
    painter.setBrush(Qt::NoBrush);
    if (m_selected) {
        painter.setPen(QPen(Qt::white, 2.5));
        painter.drawEllipse(centre, 9 + 1.25, 9 + 1.25);
    } else {
        painter.setPen(QPen(capture_style::kSwatchRing, 1));
        painter.drawEllipse(centre, 9.5, 9.5);
    }
}

CaptureToolbarSeparator::CaptureToolbarSeparator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(14, 24);
}

void CaptureToolbarSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(width() / 2, 0, 1, height()), capture_style::kSeparatorLine);
}

CaptureActionButton::CaptureActionButton(const QString &text, bool filled, QWidget *parent)
    : QAbstractButton(parent), m_filled(filled)
{
    setText(text);
    setAccessibleName(text);
    setFont(pixelFont(14, QFont::DemiBold));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void CaptureActionButton::setLeadingIcon(const QString &iconName)
{
    m_iconName = iconName;
    updateGeometry();
    update();
}

QSize CaptureActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int icon = m_iconName.isEmpty() ? 0 : 18 + 6;
    return {metrics.horizontalAdvance(text()) + icon + 32, 36};
}

void CaptureActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    if (m_filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(enabled ? capture_style::kActionFill : capture_style::kActionFillDisabled);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    } else if (underMouse() && enabled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(capture_style::kToolSelectedBackground);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    const QColor content = enabled ? QColor(Qt::white) : capture_style::kActionTextDisabled;
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int icon = m_iconName.isEmpty() ? 0 : 18 + 6;
    const int left = (width() - textWidth - icon) / 2;
    if (!m_iconName.isEmpty())
        painter.drawPixmap(left, (height() - 18) / 2, overlayIcon(m_iconName, content, 18, this));
    painter.setPen(content);
    painter.drawText(QRect(left + icon, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

CaptureSpinner::CaptureSpinner(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CaptureSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void CaptureSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_timer)
        m_timer = startTimer(16);
}

void CaptureSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void CaptureSpinner::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + 6) % 360;
    update();
}

} // namespace kestrin::desktop
