#include "host/platform/window_attention.h"

#include <QApplication>
#include <QWidget>

namespace kestrin::host::platform {

namespace {

class DesktopWindowAttention : public WindowAttention {
public:
    void flash(QWidget *window) override
    {
        if (window)
            QApplication::alert(window, 0);
    }
    void stop(QWidget *) override {}
};

} // namespace

std::unique_ptr<WindowAttention> createWindowAttention()
{
    return std::make_unique<DesktopWindowAttention>();
}

} // namespace kestrin::host::platform
