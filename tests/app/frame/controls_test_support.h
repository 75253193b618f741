// Shared set-up of the control tests: the application theme is applied once.
#pragma once

#include "app/frame/theme/theme.h"
#include "app/frame/theme/theme_colors.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kestrin::frame::test_support {

class ThemedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }
};

}  // namespace kestrin::frame::test_support
