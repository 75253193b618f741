// Shared set-up of the control tests: the application theme is applied once.
#pragma once

#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kestrin::ui::test_support {

class ThemedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::applyTheme(*qApp); }
};

}  // namespace kestrin::ui::test_support
