// Screens rendered by tests, kept for a person to look at: the widget's picture is saved as
// <name>.png under $KESTRIN_SCREENSHOT_DIR when that is set. The picture must come out painted.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace kestrin::testing {

inline void saveScreenshot(QWidget *widget, const QString &name)
{
    widget->update();
    QApplication::processEvents();  // layouts that follow a resize settle first
    const QPixmap picture = widget->grab();
    ASSERT_FALSE(picture.isNull());
    const QString dir = qEnvironmentVariable("KESTRIN_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        picture.save(dir + "/" + name + ".png");
    }
}

}  // namespace kestrin::testing
