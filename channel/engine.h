#pragma once
// One instance of the application's UI engine inside the host process: it loads the application
// library, calls one of its entry points, and connects the host and the application through a pair
// of messengers. The host embeds view() in its window; the application puts its root view into it.

#include "channel/binary_messenger.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

class QWidget;

namespace kestrin::channel {

class Engine;

// What the host hands to an engine: the folder holding the application library, the entry point
// (empty means "main") and the entry arguments.
struct EngineProject {
    QString dataFolder = QStringLiteral("data");
    QString entryPoint;
    QStringList arguments;
};

// Signature of the application library's exported entry points:
//   extern "C" void kestrin_entry_main(kestrin::channel::Engine *);
//   extern "C" void kestrin_entry_screenshotOverlayMain(kestrin::channel::Engine *);
using EntryFunction = void (*)(Engine *);
QString entrySymbolName(const QString &entryPoint);
QString applicationLibraryFileName(); // "libapp.so" on Linux
// Where an engine of this project loads the application library from: its data folder, taken
// beside the program (in programFolder) unless absolute.
QString applicationLibraryPath(const EngineProject &project, const QString &programFolder);
// Loads the library at path on a thread of its own, so the program can set up its toolkit
// meanwhile; an engine's run() then finds it loaded. The thread is joined when it goes. A library
// that cannot be loaded is left for run() to report.
std::jthread loadApplicationLibraryAhead(const QString &path);

class Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(EngineProject project, QObject *parent = nullptr);
    // Deletes the view and then the engine's children (the application parents its channel holders
    // to the engine) while the messengers still exist. The library stays loaded.
    ~Engine() override;

    const EngineProject &project() const { return m_project; }

    // Resolves the data folder beside the running program (unless absolute), loads the library and
    // runs the entry point. False (with errorText()) when the library or the symbol is missing.
    bool run();
    // Runs an entry function directly (tests link the application library).
    void runEntry(EntryFunction entry);
    QString errorText() const { return m_errorText; }

    BinaryMessenger &hostMessenger();
    BinaryMessenger &appMessenger();

    // The container the host embeds; created on first use. The host may reparent it, but it goes with
    // the engine: the application's widgets must not outlive the messengers they use.
    QWidget *view();
    // Called by the application: shows root as the whole content of view(). The engine takes ownership.
    void setRootView(QWidget *root);
    QWidget *rootView() const;
    bool hasProducedFrame() const { return m_frameProduced; }

    // One-shot callback after the next frame (the first frame is produced one event-loop turn after
    // the root view is set; later frames follow each repaint of the view).
    void addNextFrameCallback(std::function<void()> callback);

Q_SIGNALS:
    void frameProduced();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Side;
    void produceFrame();

    EngineProject m_project;
    std::unique_ptr<Side> m_hostSide;
    std::unique_ptr<Side> m_appSide;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_root;
    std::vector<std::function<void()>> m_frameCallbacks;
    bool m_frameProduced = false;
    bool m_framePending = false;
    void *m_library = nullptr;
    QString m_errorText;
};

} // namespace kestrin::channel
