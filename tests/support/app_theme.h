#pragma once
// The application's theme, applied once per test program so that screens are drawn and
// screenshots taken as users see them.

#include "app/ui/theme/theme.h"

#include <QApplication>

namespace kestrin::testing {

inline void applyAppThemeOnce()
{
    static const bool themed = [] {
        ui::applyTheme(*qApp);
        return true;
    }();
    Q_UNUSED(themed);
}

}  // namespace kestrin::testing
