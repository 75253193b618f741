#include "app/desktop/capture/capture_geometry.h"

#include "app/desktop/capture/capture_style.h"

#include <algorithm>
#include <cmath>

namespace kestrin::desktop {

namespace {

constexpr double kToolbarGap = 8;

} // namespace

QRectF fittedImageRect(const QSizeF &viewSize, const QSize &imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || viewSize.width() <= 0 || viewSize.height() <= 0)
        return {};
    const double scale = std::min(viewSize.width() / imageSize.width(), viewSize.height() / imageSize.height());
    const double width = imageSize.width() * scale;
    const double height = imageSize.height() * scale;
    return {(viewSize.width() - width) / 2, (viewSize.height() - height) / 2, width, height};
}

double editorScale(const QRectF &fitted, const QSize &imageSize)
{
    if (imageSize.width() <= 0 || fitted.width() <= 0)
        return 1;
    return fitted.width() / imageSize.width();
}

std::optional<QPointF> toImagePoint(const QPointF &p, const QRectF &fitted, const QSize &imageSize)
{
    if (imageSize.isEmpty() || fitted.width() <= 0 || fitted.height() <= 0)
        return std::nullopt;
    if (p.x() < fitted.left() || p.x() >= fitted.right() || p.y() < fitted.top() || p.y() >= fitted.bottom())
        return std::nullopt;
    // Multiplied before dividing: at one screen pixel per image pixel the result is exact, so a
    // drag of whole screen pixels stays whole image pixels.
    return QPointF((p.x() - fitted.left()) * imageSize.width() / fitted.width(),
                   (p.y() - fitted.top()) * imageSize.height() / fitted.height());
}

double toolbarTop(const QSizeF &viewSize, const QRectF &fitted, const QSize &imageSize,
                  const std::optional<QRectF> &selection)
{
    const double height = capture_style::kToolbarHeight;
    if (imageSize.isEmpty() || !selection || viewSize.width() <= 0 || viewSize.height() <= 0)
        return std::max(viewSize.height() - 70, 8.0);
    const double s = fitted.height() / imageSize.height();
    const double top = fitted.top() + selection->top() * s;
    const double bottom = fitted.top() + selection->bottom() * s;
    if (bottom + kToolbarGap + height <= viewSize.height() - 10)
        return bottom + kToolbarGap;
    if (bottom - height - kToolbarGap >= top + 4)
        return bottom - height - kToolbarGap;
    return std::max(top - height - kToolbarGap, 10.0);
}

QRectF selectionSpan(const QPointF &anchor, const QPointF &pointer, const QSize &imageSize)
{
    const auto limitX = [&](double x) { return std::clamp(x, 0.0, double(imageSize.width())); };
    const auto limitY = [&](double y) { return std::clamp(y, 0.0, double(imageSize.height())); };
    const double left = limitX(std::min(anchor.x(), pointer.x()));
    const double right = limitX(std::max(anchor.x(), pointer.x()));
    const double top = limitY(std::min(anchor.y(), pointer.y()));
    const double bottom = limitY(std::max(anchor.y(), pointer.y()));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool selectionContains(const QRectF &selection, const QPointF &point)
{
    return point.x() >= selection.left() && point.x() < selection.right() && point.y() >= selection.top() &&
           point.y() < selection.bottom();
}

QPointF clampToSelection(const QPointF &point, const QRectF &selection)
{
    return {std::clamp(point.x(), selection.left(), selection.right()),
            std::clamp(point.y(), selection.top(), selection.bottom())};
}

namespace {

// An edge a rounding error away from a whole pixel is on that pixel: without this, an edge at
// 110.00000000000001 would take one more column into the export.
double snapped(double v)
{
    const double whole = std::round(v);
    return std::abs(v - whole) < 1e-6 ? whole : v;
}

} // namespace

ExportCrop exportCrop(const QRectF &selection, const QSize &imageSize)
{
    const auto limit = [](double v, int max) { return std::clamp(v, 0.0, double(max)); };
    const double left = limit(std::floor(snapped(selection.left())), imageSize.width());
    const double top = limit(std::floor(snapped(selection.top())), imageSize.height());
    const double right = limit(std::ceil(snapped(selection.right())), imageSize.width());
    const double bottom = limit(std::ceil(snapped(selection.bottom())), imageSize.height());
    ExportCrop result;
    result.crop = QRect(QPoint(int(left), int(top)), QSize(int(right - left), int(bottom - top)));
    result.outputSize = QSize(int(std::lround(right - left)), int(std::lround(bottom - top)));
    return result;
}

bool isExportableSelection(const std::optional<QRectF> &selection)
{
    return selection && selection->width() >= 1 && selection->height() >= 1;
}

QString selectionSizeLabel(const QRectF &selection)
{
    return QStringLiteral("%1 × %2").arg(std::lround(selection.width())).arg(std::lround(selection.height()));
}

double sizeLabelTop(double selectionTop)
{
    return selectionTop > 28 ? selectionTop - 25 : selectionTop + 5;
}

} // namespace kestrin::desktop
