#include "channel/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <dlfcn.h>

#include <map>

namespace kestrin::channel {

QString entrySymbolName(const QString &entryPoint)
{
    const QString name = entryPoint.isEmpty() ? QStringLiteral("main") : entryPoint;
    return QStringLiteral("kestrin_entry_") + name;
}

QString applicationLibraryFileName()
{
    return QStringLiteral("libapp.so");
}

namespace {

// Lazy: the library calls some 1,600 functions of Qt and the C++ runtime, most of them long after
// the first frame (or never in a session); each is looked up on its first call instead of here.
constexpr int kLibraryLoadFlags = RTLD_LAZY | RTLD_LOCAL;

} // namespace

QString applicationLibraryPath(const EngineProject &project, const QString &programFolder)
{
    QString folder = project.dataFolder;
    if (QDir::isRelativePath(folder))
        folder = QDir(programFolder).filePath(folder);
    return QDir(folder).filePath(applicationLibraryFileName());
}

std::jthread loadApplicationLibraryAhead(const QString &path)
{
    return std::jthread([file = QFile::encodeName(path)] {
        // With run()'s flags, its own load then only counts one more use of this one. The library's
        // static initialisers run on this thread, before QApplication exists: they must stay plain
        // data (texts, colours, resource tables), with no object that needs the application.
        dlopen(file.constData(), kLibraryLoadFlags);
    });
}

// One end of the engine's transport. Messages and replies always cross on a later event-loop turn,
// and are dropped once the engine is gone.
class Engine::Side : public BinaryMessenger {
public:
    explicit Side(Engine *engine) : m_engine(engine) {}

    void setPeer(Side *peer) { m_peer = peer; }

    void send(const std::string &channel, ByteBuffer message, Reply reply) override
    {
        QPointer<Engine> engine = m_engine;
        Side *peer = m_peer;
        QMetaObject::invokeMethod(
            m_engine,
            [engine, peer, channel, message = std::move(message), reply = std::move(reply)]() mutable {
                if (engine)
                    peer->deliver(channel, message, queuedReply(engine, std::move(reply)));
            },
            Qt::QueuedConnection);
    }

    void setHandler(const std::string &channel, Handler handler) override
    {
        if (handler)
            m_handlers[channel] = std::move(handler);
        else
            m_handlers.erase(channel);
    }

private:
    static Reply queuedReply(QPointer<Engine> engine, Reply reply)
    {
        if (!reply)
            return {};
        auto shared = std::make_shared<Reply>(std::move(reply));
        return [engine, shared](std::optional<ByteBuffer> bytes) {
            if (!engine)
                return;
            QMetaObject::invokeMethod(
                engine.data(),
                [shared, bytes = std::move(bytes)]() mutable { (*shared)(std::move(bytes)); },
                Qt::QueuedConnection);
        };
    }

    void deliver(const std::string &channel, const ByteBuffer &message, Reply reply)
    {
        const auto it = m_handlers.find(channel);
        if (it == m_handlers.end()) {
            if (reply)
                reply(std::nullopt);
            return;
        }
        // A copy: the handler may replace itself while it runs.
        Handler handler = it->second;
        handler(message, std::move(reply));
    }

    Engine *m_engine;
    Side *m_peer = nullptr;
    std::map<std::string, Handler> m_handlers;
};

Engine::Engine(EngineProject project, QObject *parent)
    : QObject(parent),
      m_project(std::move(project)),
      m_hostSide(std::make_unique<Side>(this)),
      m_appSide(std::make_unique<Side>(this))
{
    m_hostSide->setPeer(m_appSide.get());
    m_appSide->setPeer(m_hostSide.get());
}

Engine::~Engine()
{
    // The application's widgets and objects may hold channels on our messengers: release them while
    // the messengers still exist. The library itself stays loaded for the life of the process.
    delete m_view.data();
    delete m_root.data();
    while (!children().isEmpty())
        delete children().constFirst();
}

bool Engine::run()
{
    const QString path = applicationLibraryPath(m_project, QCoreApplication::applicationDirPath());
    if (!QFileInfo::exists(path)) {
        m_errorText = QStringLiteral("application library not found: ") + path;
        return false;
    }

    dlerror();
    void *library = dlopen(QFile::encodeName(path).constData(), kLibraryLoadFlags);
    if (!library) {
        const char *err = dlerror();
        m_errorText = QStringLiteral("cannot load the application library: ") +
                      QString::fromLocal8Bit(err ? err : "unknown error");
        return false;
    }
    m_library = library;

    const QByteArray symbol = entrySymbolName(m_project.entryPoint).toUtf8();
    dlerror();
    void *address = dlsym(library, symbol.constData());
    if (!address) {
        m_errorText = QStringLiteral("entry point not found: ") + QString::fromUtf8(symbol);
        return false;
    }
    runEntry(reinterpret_cast<EntryFunction>(address));
    return true;
}

void Engine::runEntry(EntryFunction entry)
{
    if (entry)
        entry(this);
}

BinaryMessenger &Engine::hostMessenger()
{
    return *m_hostSide;
}

BinaryMessenger &Engine::appMessenger()
{
    return *m_appSide;
}

QWidget *Engine::view()
{
    if (!m_view) {
        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("engine-view"));
        auto *layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        view->installEventFilter(this);
        m_view = view;
    }
    return m_view;
}

void Engine::setRootView(QWidget *root)
{
    QWidget *container = view();
    if (m_root && m_root != root)
        delete m_root.data();
    m_root = root;
    if (root) {
        container->layout()->addWidget(root);
        root->installEventFilter(this);
        root->show();
    }
    if (!m_framePending) {
        m_framePending = true;
        QTimer::singleShot(0, this, &Engine::produceFrame);
    }
}

QWidget *Engine::rootView() const
{
    return m_root;
}

void Engine::addNextFrameCallback(std::function<void()> callback)
{
    if (callback)
        m_frameCallbacks.push_back(std::move(callback));
}

bool Engine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_frameProduced && !m_framePending &&
        (watched == m_view || watched == m_root)) {
        m_framePending = true;
        QTimer::singleShot(0, this, &Engine::produceFrame);
    }
    return QObject::eventFilter(watched, event);
}

void Engine::produceFrame()
{
    m_framePending = false;
    m_frameProduced = true;
    auto callbacks = std::move(m_frameCallbacks);
    m_frameCallbacks.clear();
    Q_EMIT frameProduced();
    for (auto &callback : callbacks)
        callback();
}

} // namespace kestrin::channel
