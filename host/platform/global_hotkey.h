#pragma once
// The screenshot hotkey: Alt with the first of A, Q, S that no other program holds, grabbed for the
// whole desktop. On X11 a key grab; on Wayland or without an X display no key is registered.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kestrin::host::platform {

struct HotkeyCandidate {
    char key;      // 'A', 'Q', 'S'
    QString label; // "Alt+A", ...
};

// Alt+A, Alt+Q, Alt+S in the order they are tried.
const std::vector<HotkeyCandidate> &screenshotHotkeyCandidates();

// Tries the candidates in order with grab and returns the label of the first that grab takes,
// or "" when every key is held elsewhere; chosen gets the key (0 for none).
QString registerFirstFreeHotkey(const std::function<bool(char key)> &grab, char *chosen = nullptr);

class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotkey() override = default;

    // Releases a key this object holds, then grabs the first free candidate; its label or "".
    virtual QString registerHotkey() = 0;
    virtual void unregisterHotkey() = 0;
    virtual bool isRegistered() const = 0;

Q_SIGNALS:
    // The registered combination was pressed (auto-repeat does not count).
    void pressed();
};

// The X11 implementation on its own display connection (DISPLAY); registers nothing without one
// and nothing in a Wayland session (WAYLAND_DISPLAY set or XDG_SESSION_TYPE "wayland").
std::unique_ptr<GlobalHotkey> createGlobalHotkey();

} // namespace kestrin::host::platform
