#include "app/desktop/capture/capture_annotation.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kestrin::desktop {

namespace {

double linearized(double component)
{
    return component <= 0.03928 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

// The blur radius of a shadow as a Gaussian standard deviation (the usual conversion of a radius).
double blurSigma(double radius)
{
    return radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

// Separable Gaussian blur of a premultiplied ARGB image, in place.
void blurImage(QImage &image, double sigma)
{
    if (sigma < 0.3 || image.isNull())
        return;
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[size_t(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[size_t(i + radius)];
    }
    for (double &k : kernel)
        k /= sum;

    const int w = image.width();
    const int h = image.height();
    std::vector<QRgb> source(size_t(std::max(w, h)));
    const auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        for (int line = 0; line < lines; ++line) {
            const auto at = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(line))[i]
                                  : reinterpret_cast<QRgb *>(image.scanLine(i))[line];
            };
            for (int i = 0; i < length; ++i)
                source[size_t(i)] = at(i);
            for (int i = 0; i < length; ++i) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int j = i + k;
                    if (j < 0 || j >= length)
                        continue;  // transparent outside
                    const QRgb px = source[size_t(j)];
                    const double weight = kernel[size_t(k + radius)];
                    a += qAlpha(px) * weight;
                    r += qRed(px) * weight;
                    g += qGreen(px) * weight;
                    b += qBlue(px) * weight;
                }
                at(i) = qRgba(qRound(r), qRound(g), qRound(b), qRound(a));
            }
        }
    };
    pass(true);
    pass(false);
}

void paintText(QPainter &painter, const CaptureAnnotation &annotation)
{
    QString text = annotation.text.value_or(QString());
    const double size = annotation.fontSize.value_or(kDefaultTextSize);
    if (text.isEmpty() || !(size > 0))
        return;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    // Fonts take whole pixel sizes: lay the text out at the nearest one and scale the rest.
    const int basePixels = std::max(1, int(std::lround(size)));
    const double factor = size / basePixels;
    QFont font;
    font.setPixelSize(basePixels);
    font.setWeight(QFont::DemiBold);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const QFontMetricsF metrics(font);
    const double lineHeight = 1.2 * basePixels;
    const double ascent = metrics.ascent();
    const double descent = metrics.descent();
    // The extra line height is shared above and below the glyphs in proportion to ascent and descent.
    const double baseline = ascent + descent > 0 ? lineHeight * ascent / (ascent + descent) : ascent;
    layout.beginLayout();
    for (int i = 0; i < kTextMaxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(kTextWrapWidth / factor);
        line.setPosition(QPointF(0, i * lineHeight + baseline - line.ascent()));
    }
    layout.endLayout();
    if (layout.lineCount() == 0)
        return;
    QRectF bounds;
    for (int i = 0; i < layout.lineCount(); ++i)
        bounds |= layout.lineAt(i).naturalTextRect();

    painter.save();
    painter.translate(annotation.start);
    painter.scale(factor, factor);

    // The shadow: the text in the shadow colour, rasterised at the device's resolution and blurred.
    const TextShadow shadow = textShadowFor(annotation.color);
    const QTransform device = painter.deviceTransform();
    const double deviceScale = std::clamp(std::sqrt(std::abs(device.determinant())), 0.25, 4.0);
    const double sigma = blurSigma(shadow.blurRadius) / factor;  // layout units
    const double margin = std::ceil(3 * sigma) + 1;
    const QRectF shadowRect = bounds.adjusted(-margin, -margin, margin, margin);
    QImage shadowImage(std::max(1, int(std::ceil(shadowRect.width() * deviceScale))),
                       std::max(1, int(std::ceil(shadowRect.height() * deviceScale))),
                       QImage::Format_ARGB32_Premultiplied);
    shadowImage.fill(Qt::transparent);
    {
        QPainter shadowPainter(&shadowImage);
        shadowPainter.setRenderHint(QPainter::Antialiasing);
        shadowPainter.setRenderHint(QPainter::TextAntialiasing);
        shadowPainter.scale(deviceScale, deviceScale);
        shadowPainter.translate(-shadowRect.topLeft());
        shadowPainter.setPen(shadow.color);
        layout.draw(&shadowPainter, QPointF(0, 0));
    }
    blurImage(shadowImage, sigma * deviceScale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shadowRect, shadowImage);

    painter.setPen(annotation.color);
    layout.draw(&painter, QPointF(0, 0));
    painter.restore();
}

} // namespace

std::pair<QPointF, QPointF> arrowHeadPoints(const QPointF &start, const QPointF &end, double strokeWidth)
{
    const double theta = std::atan2(end.y() - start.y(), end.x() - start.x());
    const double length = std::max(4 * strokeWidth, 12.0);
    const double spread = std::numbers::pi / 7;
    return {end - length * QPointF(std::cos(theta - spread), std::sin(theta - spread)),
            end - length * QPointF(std::cos(theta + spread), std::sin(theta + spread))};
}

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearized(rgb.redF()) + 0.7152 * linearized(rgb.greenF()) + 0.0722 * linearized(rgb.blueF());
}

TextShadow textShadowFor(const QColor &textColor)
{
    if (relativeLuminance(textColor) > 0.75)
        return {QColor(0, 0, 0, 153), 2};
    return {QColor(255, 255, 255, 153), 1};
}

void paintAnnotation(QPainter &painter, const CaptureAnnotation &annotation)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(annotation.color, annotation.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (annotation.kind) {
    case CaptureAnnotationKind::rectangle:
        painter.drawRect(QRectF(annotation.start, annotation.end.value_or(annotation.start)).normalized());
        break;
    case CaptureAnnotationKind::arrow: {
        const QPointF end = annotation.end.value_or(annotation.start);
        const auto [left, right] = arrowHeadPoints(annotation.start, end, annotation.strokeWidth);
        painter.drawLine(annotation.start, end);
        painter.drawLine(end, left);
        painter.drawLine(end, right);
        break;
    }
    case CaptureAnnotationKind::pen:
        if (annotation.points.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(annotation.color);
            const double radius = annotation.strokeWidth / 2;
            painter.drawEllipse(annotation.points.first(), radius, radius);
        } else if (annotation.points.size() > 1) {
            QPainterPath path(annotation.points.first());
            for (qsizetype i = 1; i < annotation.points.size(); ++i)
                path.lineTo(annotation.points[i]);
            painter.drawPath(path);
        }
        break;
    case CaptureAnnotationKind::text:
        paintText(painter, annotation);
        break;
    }
    painter.restore();
}

} // namespace kestrin::desktop
