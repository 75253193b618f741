// Fonts, labels and pills of the approval screens: the theme's font family at the sizes the
// screens use, and the rounded badges that lists paint and detail views show as widgets.
#pragma once

#include "app/approval/approval_page.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRgb>

class QPainter;

namespace kestrin::approval {

// The theme's font at a pixel size (fractions are rounded) and weight (100..900).
QFont approvalFont(qreal pixelSize, int weight = 400);
// A label in that font and colour; wrapping off.
QLabel *approvalLabel(const QString &text, qreal pixelSize, int weight, QRgb colour, QWidget *parent = nullptr);
// The same, wrapping its lines.
QLabel *approvalWrappedLabel(const QString &text, qreal pixelSize, int weight, QRgb colour, QWidget *parent = nullptr);
void setLabelStyle(QLabel *label, qreal pixelSize, int weight, const QColor &colour);

// The size of a fully rounded badge around the text with the padding on each side.
QSize pillSize(const QString &text, const QFont &font, int hPadding, int vPadding);
// Paints a fully rounded badge filling rect, the text centred in it.
void paintPill(QPainter &painter, const QRect &rect, const QString &text, const QFont &font, const QColor &textColour,
               const QColor &fill);

// A painted badge widget (status pill, urgency chip, timeline status).
class ApprovalPill : public QWidget
{
    Q_OBJECT

public:
    ApprovalPill(const QString &text, const QFont &font, const QColor &textColour, const QColor &fill, int hPadding,
                 int vPadding, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor textColour() const { return m_textColour; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_textColour;
    QColor m_fill;
    int m_hPadding;
    int m_vPadding;
};

// The status text in its colour on that colour at 12 %.
ApprovalPill *newApprovalStatusPill(const QString &status, QWidget *parent = nullptr);
ApprovalPill *newApprovalUrgencyChip(ApprovalUrgency urgency, QWidget *parent = nullptr);

}  // namespace kestrin::approval
