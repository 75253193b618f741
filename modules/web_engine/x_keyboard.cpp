#include "modules/web_engine/x_keyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

#include <xcb/xcb.h>

namespace kestrin::web_page {

namespace {

xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Qt stamps its own focus request with the last event this program saw, which the X server refuses
// once the client's window has taken the keyboard since: a focus the client hands over by Tab
// carries no event of ours. So the request here carries the current time.
void setFocus(xcb_connection_t *x, xcb_window_t window)
{
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(x);
}

}  // namespace

PageKeyboard::PageKeyboard(WId window)
    : m_window(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
    followFocus();
}

PageKeyboard::~PageKeyboard()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool PageKeyboard::take()
{
    xcb_connection_t *x = xConnection();
    if (!x)
        return false;
    // Keys before the focus: X takes the requests in order, so no key reaches the window unselected.
    selectKeys(true);
    setFocus(x, xcb_window_t(m_window));
    return true;
}

void PageKeyboard::giveBack(WId host)
{
    xcb_connection_t *x = xConnection();
    if (!x || !host)
        return;
    // The client's window around the host window (its X parent) takes the keyboard back.
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x, xcb_query_tree(x, xcb_window_t(host)), nullptr);
    if (!tree)
        return;
    setFocus(x, tree->parent == tree->root ? xcb_window_t(host) : tree->parent);
    std::free(tree);
    followFocus();
}

bool PageKeyboard::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & ~0x80;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return false;
    // Focus-in and focus-out events share their layout. Qt still handles the event.
    if (reinterpret_cast<const xcb_focus_in_event_t *>(event)->event == xcb_window_t(m_window))
        followFocus();
    return false;
}

void PageKeyboard::selectKeys(bool selected)
{
    xcb_connection_t *x = xConnection();
    if (!x)
        return;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, xcb_window_t(m_window)), nullptr);
    if (!attributes)
        return;
    constexpr uint32_t keys = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    const uint32_t mask = selected ? attributes->your_event_mask | keys : attributes->your_event_mask & ~keys;
    const bool changed = mask != attributes->your_event_mask;
    std::free(attributes);
    if (!changed)
        return;
    xcb_change_window_attributes(x, xcb_window_t(m_window), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
}

// The focus events tell that something changed, the server tells where the keyboard is now: events
// of a pointer passing over the window, and of grabs, say nothing of it.
void PageKeyboard::followFocus()
{
    xcb_connection_t *x = xConnection();
    if (!x)
        return;
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
    if (!focus)
        return;
    const bool held = focus->focus == xcb_window_t(m_window);
    std::free(focus);
    selectKeys(held);
}

}  // namespace kestrin::web_page
