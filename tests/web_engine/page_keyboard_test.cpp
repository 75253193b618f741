// The platform's page from the keyboard alone, with the X server's own key events: Tab from the
// client's field reaches the page's first field and what is typed goes into it, Tab past the page's
// last field comes back to the client's next one, and Backtab does the same the other way; with the
// pointer resting on the page, the keys still go where the keyboard is.
#include "real_engine.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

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

    void press(KeySym key, bool shifted = false)
    {
        if (shifted)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Shift_L), True, CurrentTime);
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Shift_L), False, CurrentTime);
        XFlush(m_display);
    }

    // Puts the pointer at a point of the screen.
    void pointAt(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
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

    // Lower-case letters and digits.
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            press(XStringToKeysym(std::string(1, *c).c_str()));
    }

private:
    Display *m_display;
};

TEST_F(RealEngine, TheKeyboardGoesIntoThePageByTabAndComesBackPastItsEnds)
{
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.open());
    // Two fields in the page; each tells the platform when it takes the keyboard and what it holds.
    pageScript = "['first', 'last'].forEach(function (name) {"
                 "  var field = document.createElement('input'); field.id = name; document.body.appendChild(field);"
                 "  field.addEventListener('focus', function () { fetch('/focused/' + name); });"
                 "  field.addEventListener('input', function () { fetch('/typed/' + name + '?value=' + encodeURIComponent(field.value)); });"
                 "});";
    const auto focuses = [this](const char *field) { return int(server.requestsTo(QStringLiteral("/focused/") + QLatin1String(field)).size()); };
    // The page's reports may arrive in any order.
    const auto holds = [this](const char *field, const char *value) {
        const auto requests = server.requestsTo(QStringLiteral("/typed/") + QLatin1String(field));
        return std::any_of(requests.begin(), requests.end(), [value](const FakeRequest &request) {
            return request.query.queryItemValue(QStringLiteral("value")) == QLatin1String(value);
        });
    };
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
    ASSERT_FALSE(view->errorText());
    // X hands out each client's window ids from a base of its own.
    const auto xFocusIsOurs = [&keyboard, client = Window(window.winId())] {
        return keyboard.focus() > PointerRoot && (keyboard.focus() & ~Window(0x1fffff)) == (client & ~Window(0x1fffff));
    };

    // The pointer starts beside the window.
    keyboard.pointAt(1270, 1010);
    // Tab (or Backtab) and wait until the page's field has the keyboard.
    const auto tabInto = [&](const char *field, bool back) {
        const int earlier = focuses(field);
        keyboard.press(XK_Tab, back);
        return waitFor([&] { return focuses(field) > earlier; }, kEngineMs);
    };

    ASSERT_TRUE(tabInto("first", false));
    keyboard.type("fiscora1");
    EVENTUALLY_TRUE(holds("first", "fiscora1"), kEngineMs);
    ASSERT_TRUE(tabInto("last", false));
    keyboard.type("2");
    EVENTUALLY_TRUE(holds("last", "2"), kEngineMs);
    keyboard.press(XK_Tab);
    EVENTUALLY_TRUE(after->hasFocus() && xFocusIsOurs(), kEngineMs);
    keyboard.type("back");
    EVENTUALLY_EQ(after->text(), QStringLiteral("back"), kEngineMs);
    // From here the pointer rests on the page: X gives the keys to the window under the pointer when
    // it lies inside the window that has the keyboard, and the page's window lies inside the client's.
    const QPoint overPage = view->mapToGlobal(view->rect().center());
    keyboard.pointAt(overPage.x(), overPage.y());
    keyboard.type("ward");
    EVENTUALLY_EQ(after->text(), QStringLiteral("backward"), kEngineMs);

    ASSERT_TRUE(tabInto("last", true));
    keyboard.type("3");  // over the field's text, which Tab selects
    EVENTUALLY_TRUE(holds("last", "3"), kEngineMs);
    ASSERT_TRUE(tabInto("first", true));
    keyboard.press(XK_Tab, true);
    EVENTUALLY_TRUE(before->hasFocus() && xFocusIsOurs(), kEngineMs);
    keyboard.type("up");
    EVENTUALLY_EQ(before->text(), QStringLiteral("up"), kEngineMs);
    EXPECT_FALSE(holds("first", "u") || holds("last", "3u") || holds("last", "2w") || holds("last", "w"));
    EXPECT_EQ(after->text(), QStringLiteral("backward"));
}

}  // namespace page_keyboard_test
