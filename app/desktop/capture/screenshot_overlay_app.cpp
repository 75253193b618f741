#include "app/desktop/capture/screenshot_overlay_app.h"

#include "app/desktop/capture/capture_controls.h"
#include "app/desktop/capture/screenshot_editor.h"
#include "app/desktop/capture/screenshot_overlay_channel.h"
#include "channel/engine.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>

namespace kestrin::desktop {

namespace {

constexpr int kReadyFallbackMs = 500;

} // namespace

ScreenshotOverlayApp::ScreenshotOverlayApp(channel::Engine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("desktop-screenshot-overlay"));
    setWindowTitle(QString());
    if (engine)
        m_channel = std::make_unique<ScreenshotOverlayChannel>(engine->appMessenger());
    loadCapture();
}

ScreenshotOverlayApp::~ScreenshotOverlayApp() = default;

QCoro::Task<void> ScreenshotOverlayApp::loadCapture()
{
    QPointer<ScreenshotOverlayApp> self = this;
    QString failure;
    try {
        if (!m_channel)
            throw CaptureLoadError(std::string("No implementation found for method getCapture on channel ") +
                                   kScreenshotOverlayChannelName);
        const std::optional<ScreenCapture> capture = co_await m_channel->getCapture();
        if (!self)
            co_return;
        if (capture && capture->isUsable()) {
            m_capture = *capture;
            showEditor();
            co_return;
        }
        failure = QStringLiteral("Invalid screenshot capture");
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    showError(failure);
    scheduleReadySignal();
}

void ScreenshotOverlayApp::showEditor()
{
    QPointer<ScreenshotOverlayApp> self = this;
    m_editor = new ScreenshotEditor(
        *m_capture, [self] { if (self) self->scheduleReadySignal(); },
        [self](std::optional<QByteArray> bytes) { if (self) self->finishOverlay(std::move(bytes)); }, this);
    m_editor->setGeometry(rect());
    m_editor->show();
}

void ScreenshotOverlayApp::showError(const QString &text)
{
    m_error = text;
    m_errorView = new CaptureErrorView(text, this);
    connect(m_errorView, &CaptureErrorView::backRequested, this, [this] { finishOverlay(std::nullopt); });
    m_errorView->setGeometry(rect());
    m_errorView->show();
    update();
}

void ScreenshotOverlayApp::scheduleReadySignal()
{
    if (m_readySignalScheduled)
        return;
    m_readySignalScheduled = true;
    QPointer<ScreenshotOverlayApp> self = this;
    if (m_engine && isVisible()) {
        m_engine->addNextFrameCallback([self] { if (self) self->sendReady(); });
        update();  // a frame to wait for
        // Should no frame follow, the host would keep the overlay hidden and the capture open for
        // good; "ready" goes out regardless a little later (sent once either way).
        QTimer::singleShot(kReadyFallbackMs, this, &ScreenshotOverlayApp::sendReady);
    } else {
        // A hidden overlay draws nothing until the host shows it, which it does on "ready".
        QTimer::singleShot(0, this, &ScreenshotOverlayApp::sendReady);
    }
}

void ScreenshotOverlayApp::sendReady()
{
    if (m_readySent || !m_channel)
        return;
    m_readySent = true;
    m_channel->ready();
}

void ScreenshotOverlayApp::finishOverlay(std::optional<QByteArray> bytes)
{
    if (m_finished)
        return;
    m_finished = true;
    sendFinish(std::move(bytes));
}

QCoro::Task<void> ScreenshotOverlayApp::sendFinish(std::optional<QByteArray> bytes)
{
    if (!m_channel)
        co_return;
    const bool complete = bytes && !bytes->isEmpty();
    channel::MethodResponse response;
    if (complete)
        response = co_await m_channel->complete(std::move(*bytes));
    else
        response = co_await m_channel->cancel();
    if (!response.ok())
        qWarning().noquote() << QStringLiteral("screenshot overlay %1 failed: %2")
                                    .arg(complete ? QStringLiteral("complete") : QStringLiteral("cancel"),
                                         QString::fromStdString(response.error.code));
}

void ScreenshotOverlayApp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void ScreenshotOverlayApp::resizeEvent(QResizeEvent *)
{
    if (m_editor)
        m_editor->setGeometry(rect());
    if (m_errorView)
        m_errorView->setGeometry(rect());
}

QWidget *createScreenshotOverlayApp(channel::Engine *engine)
{
    return new ScreenshotOverlayApp(engine);
}

} // namespace kestrin::desktop
