#include "host/platform/global_hotkey.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>

namespace kestrin::host::platform {

const std::vector<HotkeyCandidate> &screenshotHotkeyCandidates()
{
    static const std::vector<HotkeyCandidate> candidates = {
        {'A', QStringLiteral("Alt+A")},
        {'Q', QStringLiteral("Alt+Q")},
        {'S', QStringLiteral("Alt+S")},
    };
    return candidates;
}

QString registerFirstFreeHotkey(const std::function<bool(char key)> &grab, char *chosen)
{
    if (chosen)
        *chosen = 0;
    for (const HotkeyCandidate &candidate : screenshotHotkeyCandidates()) {
        if (grab(candidate.key)) {
            if (chosen)
                *chosen = candidate.key;
            return candidate.label;
        }
    }
    return QString();
}

namespace {

bool isWaylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

// Alt is Mod1 on X11 desktops. Caps Lock and Num Lock (Mod2) must not stop the hotkey, so each
// combination of them is grabbed as well.
constexpr uint16_t kAltMask = XCB_MOD_MASK_1;
constexpr uint16_t kIgnoredMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

class X11GlobalHotkey : public GlobalHotkey {
public:
    X11GlobalHotkey() = default;

    ~X11GlobalHotkey() override
    {
        unregisterHotkey();
        closeConnection();
    }

    QString registerHotkey() override
    {
        unregisterHotkey();
        // The connection opens on the first grab rather than with the window: the first frame does
        // not wait for it, and one that broke is opened again.
        if (!m_connection)
            openConnection();
        if (!m_connection)
            return QString();
        char key = 0;
        const QString label = registerFirstFreeHotkey([this](char k) { return grab(k); }, &key);
        readEvents(); // nothing queued behind the replies stays unread
        return label;
    }

    void unregisterHotkey() override
    {
        if (m_connection && m_keycode != 0) {
            for (uint16_t extra : kIgnoredMasks)
                xcb_ungrab_key(m_connection, m_keycode, m_root, kAltMask | extra);
            xcb_flush(m_connection);
        }
        m_keycode = 0;
    }

    bool isRegistered() const override { return m_keycode != 0; }

private:
    void openConnection()
    {
        // In a Wayland session DISPLAY names XWayland, which sees only keys typed into X windows: a
        // grab there would fire only while such a window has the focus, so none is made.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || isWaylandSession())
            return;
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (!m_connection || xcb_connection_has_error(m_connection)) {
            closeConnection();
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; it.rem && i < screenNumber; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            closeConnection();
            return;
        }
        m_root = it.data->root;
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &X11GlobalHotkey::readEvents);
    }

    void closeConnection()
    {
        delete m_notifier;
        m_notifier = nullptr;
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

    // The key code that carries the letter on this keyboard, or 0.
    xcb_keycode_t keycodeFor(char letter)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const xcb_keycode_t first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *reply =
            xcb_get_keyboard_mapping_reply(m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        const xcb_keysym_t lower = xcb_keysym_t(letter - 'A' + 'a');
        const xcb_keysym_t upper = xcb_keysym_t(letter);
        xcb_keycode_t found = 0;
        for (int code = 0; code < count && !found; ++code) {
            for (int i = 0; i < perCode; ++i) {
                const xcb_keysym_t symbol = symbols[code * perCode + i];
                if (symbol == lower || symbol == upper) {
                    found = xcb_keycode_t(first + code);
                    break;
                }
            }
        }
        free(reply);
        return found;
    }

    // All modifier variants or none: a key another program holds in any variant counts as taken.
    bool grab(char letter)
    {
        const xcb_keycode_t keycode = keycodeFor(letter);
        if (!keycode)
            return false;
        std::vector<uint16_t> taken;
        bool ok = true;
        for (uint16_t extra : kIgnoredMasks) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, kAltMask | extra, keycode,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                free(error);
                ok = false;
                break;
            }
            taken.push_back(kAltMask | extra);
        }
        if (!ok) {
            for (uint16_t modifiers : taken)
                xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
            xcb_flush(m_connection);
            return false;
        }
        m_keycode = keycode;
        m_lastRelease = 0;
        return true;
    }

    void readEvents()
    {
        if (!m_connection)
            return;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) {
                const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
                // Auto-repeat arrives as a release and a press with the same time stamp.
                const bool repeat = key->time == m_lastRelease && m_lastRelease != 0;
                if (m_keycode != 0 && key->detail == m_keycode && (key->state & kAltMask) && !repeat)
                    Q_EMIT pressed();
            } else if (type == XCB_KEY_RELEASE) {
                const auto *key = reinterpret_cast<const xcb_key_release_event_t *>(event);
                if (key->detail == m_keycode)
                    m_lastRelease = key->time;
            }
            free(event);
        }
        if (xcb_connection_has_error(m_connection)) {
            m_keycode = 0;
            closeConnection();
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_keycode_t m_keycode = 0;
    xcb_timestamp_t m_lastRelease = 0;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace

std::unique_ptr<GlobalHotkey> createGlobalHotkey()
{
    return std::make_unique<X11GlobalHotkey>();
}

} // namespace kestrin::host::platform
