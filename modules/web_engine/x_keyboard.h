// The page's X window and the keyboard. The window lies inside the client's, and X hands a key to
// the window under the pointer whenever that lies inside the window holding the keyboard: while the
// client holds it, keys typed with the pointer resting on the page would reach the page. So the
// page's window takes key events only while it holds the keyboard itself; otherwise X passes them
// on to the client's window around it.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWindow>

namespace kestrin::web_page {

class PageKeyboard : public QAbstractNativeEventFilter
{
public:
    // Follows window's focus changes from now on; it takes key events only while it holds the keyboard.
    explicit PageKeyboard(WId window);
    ~PageKeyboard() override;
    PageKeyboard(const PageKeyboard &) = delete;
    PageKeyboard &operator=(const PageKeyboard &) = delete;

    // Gives the window the keyboard now; false without an X server.
    bool take();
    // Gives the keyboard back to the client: host is the client's window the page's window sits in.
    void giveBack(WId host);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void selectKeys(bool selected);
    void followFocus();

    WId m_window;
};

}  // namespace kestrin::web_page
