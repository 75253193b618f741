#pragma once
// Base of the host's top-level windows: one window with a single child filling it, a minimum size,
// a title bar that follows the system theme, and an optional request to quit when the window goes.
// Positions and sizes are logical units; Qt maps them to the monitor's device pixels.

#include <QPointer>
#include <QWidget>

namespace kestrin::host {

class HostWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 720;
    static constexpr int kMinimumHeight = 520;

    explicit HostWindow(QWidget *parent = nullptr);
    ~HostWindow() override;

    // Sets the window up hidden at origin with size; ends a window this object still has first.
    // Values are logical units unless physicalPixels is set (screen pixels, as a screen copy gives
    // them). Returns what onCreate returns.
    bool create(const QString &title, QPoint origin, QSize size, bool physicalPixels = false);
    // Ends the window: onDestroy runs once, the window hides, and with quit-on-close the quit is requested.
    void destroyWindow();
    bool isCreated() const { return m_created; }

    // Shows the window; true when it was visible before.
    bool showWindow();
    void setChildContent(QWidget *child);
    QWidget *childContent() const { return m_childContent; }
    QRect clientArea() const { return rect(); }

    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    bool quitOnClose() const { return m_quitOnClose; }

Q_SIGNALS:
    // The window has ended and was marked quit-on-close: the program should end its event loop.
    void quitRequested();

protected:
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}

    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_quitOnClose = false;
    bool m_created = false;
    bool m_destroying = false;
    QPointer<QWidget> m_childContent;
};

} // namespace kestrin::host
