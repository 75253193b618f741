// The platform's page in the page program: an off-the-record profile of its own (nothing of the
// platform is written to disk), navigation only to the platform's origin, no new windows, no
// downloads, permission requests denied, and a bridge that gives documents of that origin
// window.chrome.webview.postMessage(value). Its window lives in the client's window: the keyboard
// comes to it by a press in it or by the client's "focus", and goes back past its last element.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWebEngineProfile;
class QWebEngineView;
class QWindow;

namespace kestrin::web_page {

class PageKeyboard;

struct PageEvents
{
    std::function<void(bool)> loadingChanged;  // true while a navigation loads
    std::function<void()> loadFailed;
    std::function<void(const QVariant &)> messageReceived;
    std::function<void()> stopped;  // the renderer ended
    std::function<void(bool)> focusLeft;  // Tab (true) or Backtab (false) went past the page's last or first element
};

class PlatformPage : public QObject
{
    Q_OBJECT
public:
    explicit PlatformPage(PageEvents events);
    ~PlatformPage() override;

    // Loads an empty page: true once the engine has drawn it, false when it cannot run.
    void start(std::function<void(bool)> onStarted);
    // Puts the view into the client's window; navigation is limited to origin from then on.
    void embed(quintptr window, QSize size, const QString &origin);
    void resize(QSize size);
    void setBackgroundColor(const QColor &colour);
    void denyPopups();
    void loadEntry(const QString &html);
    // Takes the keyboard from the client's window: next at the page's first element, else its last.
    void takeFocus(bool next);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activateView();
    void focusView(Qt::FocusReason reason);

    PageEvents m_events;
    QPointer<QWebEngineProfile> m_profile;
    QPointer<QWebEngineView> m_view;
    std::optional<Qt::FocusReason> m_focusWanted;  // until the view's window has the keyboard
    QWindow *m_host = nullptr;
    std::unique_ptr<PageKeyboard> m_keyboard;  // once the view is in the client's window
    class GuardedPage *m_page = nullptr;
};

}  // namespace kestrin::web_page
