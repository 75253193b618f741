#include "app/approval/views/approval_paint.h"

#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_style.h"
#include "app/ui/theme/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kestrin::approval {

QFont approvalFont(qreal pixelSize, int weight)
{
    QFont font = kestrin::ui::appTheme().baseFont;
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void setLabelStyle(QLabel *label, qreal pixelSize, int weight, const QColor &colour)
{
    label->setFont(approvalFont(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

QLabel *approvalLabel(const QString &text, qreal pixelSize, int weight, QRgb colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setLabelStyle(label, pixelSize, weight, QColor(colour));
    return label;
}

QLabel *approvalWrappedLabel(const QString &text, qreal pixelSize, int weight, QRgb colour, QWidget *parent)
{
    QLabel *label = approvalLabel(text, pixelSize, weight, colour, parent);
    label->setWordWrap(true);
    return label;
}

QSize pillSize(const QString &text, const QFont &font, int hPadding, int vPadding)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * hPadding, metrics.height() + 2 * vPadding};
}

void paintPill(QPainter &painter, const QRect &rect, const QString &text, const QFont &font, const QColor &textColour,
               const QColor &fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = rect.height() / 2.0;
    painter.drawRoundedRect(QRectF(rect), radius, radius);
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

ApprovalPill::ApprovalPill(const QString &text, const QFont &font, const QColor &textColour, const QColor &fill,
                           int hPadding, int vPadding, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_textColour(textColour)
    , m_fill(fill)
    , m_hPadding(hPadding)
    , m_vPadding(vPadding)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize ApprovalPill::sizeHint() const
{
    return pillSize(m_text, m_font, m_hPadding, m_vPadding);
}

void ApprovalPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPill(painter, rect(), m_text, m_font, m_textColour, m_fill);
}

ApprovalPill *newApprovalStatusPill(const QString &status, QWidget *parent)
{
    const QColor colour = approvalStatusPillColor(status);
    QColor fill = colour;
    fill.setAlphaF(0.12f);
    return new ApprovalPill(status, approvalFont(11, 800), colour, fill, 10, 6, parent);
}

ApprovalPill *newApprovalUrgencyChip(ApprovalUrgency urgency, QWidget *parent)
{
    return new ApprovalPill(approvalUrgencyLabel(urgency), approvalFont(10, 700), approvalUrgencyTextColor(urgency),
                            approvalUrgencyFillColor(urgency), 8, 4, parent);
}

}  // namespace kestrin::approval
