// The platform's page from the keyboard alone, with the X server's own key events: Tab from the
// client's field reaches the page where it stands, and the X keyboard focus moves into the page
// program's window.
#include "real_engine.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace page_keyboard_test {

using namespace kestrin::testing;

class Keyboard
{
public:
    Keyboard()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~Keyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool open() const { return m_display != nullptr; }

    void press(KeySym key)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), False, CurrentTime);
        XFlush(m_display);
    }

    // The X window that has the keyboard.
    Window focus() const
    {
        Window window = None;
        int revert = 0;
        XGetInputFocus(m_display, &window, &revert);
        return window;
    }

private:
    Display *m_display;
};

TEST_F(RealEngine, TabFromTheClientHandsTheKeyboardToThePage)
{
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.open());
    // In tab order: the field before, the page (whose view comes once it has started), the field after.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    column->addWidget(before);
    open(QStringLiteral("tk"));
    column->addWidget(view.get());
    auto *after = new QLineEdit(&window);
    column->addWidget(after);
    const auto releaseView = qScopeGuard([this] { view.reset(); });  // before the window would delete it
    window.resize(800, 700);
    window.show();
    window.activateWindow();
    EVENTUALLY_TRUE(QApplication::activeWindow() == &window, 5000);
    before->setFocus();
    EVENTUALLY_TRUE(view->ready() && !view->pageLoading() && requestsTo("/entry") > 0, kEngineMs);
    // X hands out each client's window ids from a base of its own.
    const auto ours = [client = Window(window.winId())](Window w) { return w != None && (w & ~Window(0x1fffff)) == (client & ~Window(0x1fffff)); };

    keyboard.press(XK_Tab);
    QWidget *host = view->findChild<QWidget *>(QStringLiteral("desktop-tax-filing-page-host"));
    ASSERT_TRUE(host);
    EVENTUALLY_TRUE(host->hasFocus(), kEngineMs);
    EVENTUALLY_TRUE(keyboard.focus() > PointerRoot && !ours(keyboard.focus()), kEngineMs);
}

}  // namespace page_keyboard_test
