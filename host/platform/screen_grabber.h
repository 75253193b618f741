#pragma once
// A copy of the whole virtual screen: every monitor, in device pixels, placed at its desktop position.

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

namespace kestrin::host::platform {

struct ScreenCopy {
    QImage image; // Format_RGB32, the size of rect
    QRect rect;   // origin may be negative when a monitor lies left of or above the primary one
};

// The smallest rectangle holding all monitors; empty for none.
QRect virtualScreenRect(const std::vector<QRect> &monitors);

// Copies all monitors of the running desktop; none when there is no screen or a copy fails.
std::optional<ScreenCopy> grabVirtualScreen();

} // namespace kestrin::host::platform
