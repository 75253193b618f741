// A 12,000 × 9,000 JPEG (and a 5,000 × 5,000 one, small enough for a full-size decode) opened in
// the message image preview and in the approval attachment preview, both loading it from a
// loopback server on its own thread. Reports the longest single UI-thread event and
// the worst lateness of a 1 ms timer while each loads, and what the preview ended up showing.
// Every event should stay under one frame (16 ms).

#include "app/approval/views/approval_image_preview.h"
#include "app/backend/files/attachment_opening.h"
#include "app/backend/files/media_cache.h"
#include "app/messaging/views/image_message_preview.h"
#include "app/ui/controls/zoomable_image_view.h"
#include "fakes/fake_http_server.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

// Times every event the UI thread delivers; only the outermost delivery counts.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Wraps the normal delivery in a clock and keeps the longest one with its event type and
    // receiver class. Outside startTiming and stopTiming events pass straight through.
    bool notify(QObject *receiver, QEvent *event) override
    {
        // notify runs for every thread's events: only the UI thread's count.
        if (m_depth > 0 || !m_timing || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Events sent from inside a handler arrive here with a depth above zero and are not timed
        // again, since their time is already part of the outer event's.
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 spent = clock.nsecsElapsed();
        --m_depth;
        if (spent > m_longestNs) {
            m_longestNs = spent;
            m_longestType = event->type();
            m_longestReceiver = receiver ? receiver->metaObject()->className() : "";
        }
        return handled;
    }

    // Starts a new measurement by clearing the previous maximum. The results stay readable after
    // stopTiming, which is when measure collects them.
    void startTiming()
    {
        m_longestNs = 0;
        m_longestType = 0;
        m_timing = true;
    }
    void stopTiming() { m_timing = false; }
    double longestMs() const { return m_longestNs / 1e6; }
    int longestType() const { return m_longestType; }
    QByteArray longestReceiver() const { return m_longestReceiver; }

private:
    int m_depth = 0;
    bool m_timing = false;
    qint64 m_longestNs = 0;
    int m_longestType = 0;
    QByteArray m_longestReceiver;
};

// Draws a picture with smooth and sharp-edged parts and encodes it as JPEG in memory. At four
// bytes a pixel the 12,000 × 9,000 image takes 432 MB while it is drawn and encoded.
QByteArray largeJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x1F4B8F));
    gradient.setColorAt(0.5, QColor(0xF2C14E));
    gradient.setColorAt(1, QColor(0x2F9E62));
    // Covers the whole image, whose pixels are uninitialised until then.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 40));
    // Centres step by 300 × 220 pixels, so the last one, at 11700 × 8580, still lies inside the
    // large picture. In the 5,000 × 5,000 one, centres from i = 17 (x = 5100) on fall outside and
    // are clipped.
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPoint(300 * i, 220 * i), 900, 600);
    // The painter has to finish with the image before the writer reads it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(image);
    return bytes;
}

// Looks a dialog up by object name among the top-level windows. Hidden ones are passed over, so a
// closed dialog that still exists is not taken for the new one. Returns null when none matches.
QDialog *visibleDialog(const QString &key)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->objectName() == key && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The figures of one load, times in milliseconds. An empty shown means that the preview did not
// settle within the 60 seconds.
struct Outcome {
    double longestEventMs = 0;
    int longestEventType = 0;
    QByteArray longestEventReceiver;
    double worstTimerLatenessMs = 0;
    double loadMs = 0;
    QString shown;
};

// Runs start, then spins the event loop until settled() names what the preview shows (or 60 s
// pass), timing every event and a 1 ms timer meanwhile.
Outcome measure(TimedApplication &app, const std::function<void()> &start, const std::function<QString()> &settled)
{
    Outcome outcome;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The time since the previous tick less the 1 ms interval: a gap of 21 ms counts as 20 ms
        // late. This also catches stalls made of several short events in a row, which the longest
        // single event would not show.
        const double late = sinceTick.nsecsElapsed() / 1e6 - 1.0;
        outcome.worstTimerLatenessMs = std::max(outcome.worstTimerLatenessMs, late);
        sinceTick.restart();
    });
    QElapsedTimer total;
    total.start();
    app.startTiming();
    // Started before the timer, because the first tick already reads it.
    sinceTick.start();
    tick.start();
    // Called directly and not as an event, so its own work does not enter the longest event,
    // though events it sends do. Time spent here still shows in the timer lateness and in loadMs.
    start();
    while (outcome.shown.isEmpty() && total.elapsed() < 60000) {
        // Blocks until something arrives. The 1 ms timer keeps waking it, so settled() is asked
        // again and the 60-second limit is checked even when the load itself is silent.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        outcome.shown = settled();
    }
    // Taken before the tail below, so those 300 ms are not part of the load time.
    outcome.loadMs = total.elapsed();
    // A little longer: what follows the picture (first paint at its size) counts too.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Stopped only after the tail, whose waiting loop also relies on the ticks to wake up and end.
    tick.stop();
    app.stopTiming();
    outcome.longestEventMs = app.longestMs();
    outcome.longestEventType = app.longestType();
    outcome.longestEventReceiver = app.longestReceiver();
    return outcome;
}

// Prints one line per measurement, with the label padded to 34 characters so that the columns line
// up. After a timeout the text behind the last colon is empty.
void report(const char *name, const Outcome &outcome)
{
    std::printf("%-34s longest UI event %7.1f ms (event type %d to %s), worst 1 ms timer lateness %7.1f ms, "
                "settled after %6.0f ms: %s\n",
                name, outcome.longestEventMs, outcome.longestEventType, outcome.longestEventReceiver.constData(),
                outcome.worstTimerLatenessMs, outcome.loadMs, qPrintable(outcome.shown));
}

// Closes the preview and lets its remaining work run out, so that it does not weigh on the next
// measurement. A dialog that never appeared is simply skipped.
void closeDialog(const QString &key)
{
    if (QDialog *dialog = visibleDialog(key))
        dialog->accept();
    QElapsedTimer wait;
    wait.start();
    // No timer is running by now, so the loop uses AllEvents, which returns when the queue is
    // empty; waiting for more events could block past the 200 ms.
    while (wait.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Waits for jobs left in the global thread pool, such as a decode still under way, which would
    // otherwise compete with the next load.
    QThreadPool::globalInstance()->waitForDone();
}

// Describes the picture in the dialog's image view, found by object name or, with an empty key, as
// the first view of that type. An empty result means no picture yet, which keeps measure polling.
QString imageViewState(QDialog *dialog, const QString &imageKey)
{
    if (!dialog)
        return {};
    auto *view = imageKey.isEmpty() ? dialog->findChild<kestrin::ui::ZoomableImageView *>()
                                    : dialog->findChild<kestrin::ui::ZoomableImageView *>(imageKey);
    if (view && view->hasImage()) {
        const QSize size = view->imageSize();
        return QStringLiteral("picture decoded at %1 x %2").arg(size.width()).arg(size.height());
    }
    return {};
}

// The bubble's tap on an image message whose picture is not cached yet.
void openMessagePreview(TimedApplication &app, QWidget &window, const QString &url, const char *label)
{
    kestrin::messaging::ChatMessage message;
    message.clientMsgNo = QStringLiteral("bench-picture");
    message.channelId = QStringLiteral("u7");
    message.type = 2;
    message.url = url;
    // The clock value gives each call a scope of its own, so the small, huge and square pictures
    // do not share one.
    const QString scope = QStringLiteral("bench-%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString key = QStringLiteral("desktop-message-image-preview");
    // The lambdas capture locals by reference, which works because measure runs them and returns
    // before this function goes on.
    const Outcome outcome = measure(
        app, [&] { kestrin::messaging::showImageMessagePreview(&window, message, scope, true); },
        [&]() -> QString {
            QDialog *dialog = visibleDialog(key);
            if (!dialog)
                return {};
            auto *body = dialog->findChild<kestrin::messaging::ImageMessagePreviewBody *>();
            // A failure counts as settled too, so a broken load is reported at once instead of
            // after the 60-second limit.
            if (body && body->currentState().kind == kestrin::messaging::MediaThumbState::Kind::failure)
                return QStringLiteral("failure view");
            return imageViewState(dialog, QString());
        });
    report(label, outcome);
    closeDialog(key);
}

// The approval attachment's open button: download, check and image preview.
void openApprovalPreview(TimedApplication &app, QWidget &window, const QString &url, const QString &cacheFolder,
                         const char *label)
{
    // Each caller passes a different folder, so no run finds the download of an earlier one. The
    // cache is handed on by pointer and lives until after closeDialog has waited for the pool;
    // being declared before the tile, it is also destroyed after it.
    kestrin::backend::MediaCache cache(cacheFolder);
    QWidget tile(&window);
    tile.show();
    const QString key = QStringLiteral("desktop-approval-image-preview-dialog");
    const Outcome outcome = measure(
        app,
        [&] {
            // The file name comes from the last part of the URL, for example huge.jpg. The preview
            // function is passed as a callback, and the empty lambda ignores the flag it is given.
            kestrin::backend::downloadAndOpenApprovalAttachment(
                &tile, {QUrl(url).fileName(), url, std::nullopt}, false, [](bool) {},
                kestrin::approval::showApprovalImagePreview, &cache);
        },
        [&]() -> QString {
            QDialog *dialog = visibleDialog(key);
            if (!dialog)
                return {};
            // Finding the label is not enough: it counts as a failure only once it is visible.
            if (auto *failed = dialog->findChild<QLabel *>(QStringLiteral("desktop-approval-image-preview-failed"));
                failed && failed->isVisible())
                return QStringLiteral("failure view");
            return imageViewState(dialog, QStringLiteral("desktop-approval-image-preview-image"));
        });
    report(label, outcome);
    closeDialog(key);
}

}  // namespace

// Builds the pictures, serves them from a second thread, then runs the message and approval
// previews one after the other. Load failures appear in the printed lines only; the exit code
// stays 0.
int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first. A value set by the user is kept; otherwise the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                       : qgetenv("QT_QPA_PLATFORM"));
    TimedApplication app(argc, argv);
    QTemporaryDir temp;

    std::printf("generating a 12000 x 9000 JPEG and a 5000 x 5000 one...\n");
    const QByteArray jpeg = largeJpeg(QSize(12000, 9000));
    // Small enough (100 MB decoded) for a reader's default allocation limit: a full-size decode is tried.
    const QByteArray square = largeJpeg(QSize(5000, 5000));
    std::printf("JPEGs of %.1f MB and %.1f MB\n", jpeg.size() / 1e6, square.size() / 1e6);
    QByteArray small;
    {
        // The scope ends the buffer before its bytes are handed to the server.
        QBuffer buffer(&small);
        buffer.open(QIODevice::WriteOnly);
        QImage(640, 480, QImage::Format_RGB32).save(&buffer, "JPEG");
    }

    // The server lives and answers on a thread of its own: its work is not the client's UI time.
    QThread serverThread;
    // The thread must be running before the blocking call below, which waits for its event loop to
    // run the lambda and would otherwise never return.
    serverThread.start();
    QObject serverHome;
    // A plain object that lives on the server thread, so that invokeMethod runs the lambdas there.
    serverHome.moveToThread(&serverThread);
    kestrin::fakes::FakeHttpServer *server = nullptr;
    QMetaObject::invokeMethod(
        &serverHome,
        [&] {
            // Created inside the lambda so that the server belongs to the thread it answers on.
            // The blocking call also means that the pointer and the three routes are ready when
            // main continues.
            server = new kestrin::fakes::FakeHttpServer;
            server->listen();
            server->route("GET", QStringLiteral("/files/huge.jpg"),
                          kestrin::fakes::FakeResponse::text(jpeg, 200, "image/jpeg"));
            server->route("GET", QStringLiteral("/files/square.jpg"),
                          kestrin::fakes::FakeResponse::text(square, 200, "image/jpeg"));
            server->route("GET", QStringLiteral("/files/small.jpg"),
                          kestrin::fakes::FakeResponse::text(small, 200, "image/jpeg"));
        },
        Qt::BlockingQueuedConnection);
    const QString base = server->baseUrl().toString();

    QWidget window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();

    // One small picture through each flow first: the network stack's and the dialogs' one-time
    // start-up is not the big picture's cost.
    openMessagePreview(app, window, base + QStringLiteral("/files/small.jpg"), "warm-up: message preview 640x480");
    openApprovalPreview(app, window, base + QStringLiteral("/files/small.jpg"), temp.filePath(QStringLiteral("warm")),
                        "warm-up: approval preview 640x480");
    openMessagePreview(app, window, base + QStringLiteral("/files/huge.jpg"), "message preview 12000x9000");
    openApprovalPreview(app, window, base + QStringLiteral("/files/huge.jpg"), temp.filePath(QStringLiteral("media")),
                        "approval preview 12000x9000");
    openMessagePreview(app, window, base + QStringLiteral("/files/square.jpg"), "message preview 5000x5000");
    openApprovalPreview(app, window, base + QStringLiteral("/files/square.jpg"), temp.filePath(QStringLiteral("square")),
                        "approval preview 5000x5000");
    // The server is deleted on its own thread while that thread's event loop still runs, so this
    // comes before quit().
    QMetaObject::invokeMethod(&serverHome, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    // The thread must have ended before its QThread object is destroyed at the end of main;
    // destroying a running one aborts the program.
    serverThread.wait();
    return 0;
}
