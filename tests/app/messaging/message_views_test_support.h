// Shared helpers of the message view tests: the theme applied once, PNG bytes of a plain colour,
// and an optional dump of rendered views (set KESTRIN_VIEW_SHOTS to a folder to look at them).
#pragma once

#include "app/ui/controls_test_support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace kestrin::messaging::view_testing {

using MessageViewTest = ui::test_support::ThemedTest;

inline QByteArray solidPng(const QColor &color, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The widget rendered on a white ground (what a page behind it would show), saved when asked.
inline QImage renderOnWhite(QWidget &widget, const QString &shotName)
{
    QCoreApplication::processEvents();  // pending layout and scroll-bar updates
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString folder = qEnvironmentVariable("KESTRIN_VIEW_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.scaled(image.size() * 2).save(QDir(folder).filePath(shotName + QStringLiteral(".png")));
    }
    return image;
}

}  // namespace kestrin::messaging::view_testing
