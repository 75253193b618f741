/*
 * Numbers each failure and gives the number to both the hash and a single-shot timer. Timers are
 * never stopped: one whose number no longer matches does nothing.
 */
#include "app/backend/views/picture_retry_pause.h"

#include <QTimer>

namespace kestrin::backend {

namespace {

int &pauseSetting()
{
    static int ms = PictureRetryPause::kDefaultPauseMs;
    return ms;
}

}  // namespace

PictureRetryPause::PictureRetryPause(QObject *parent) : QObject(parent) {}

void PictureRetryPause::setPauseMs(int ms)
{
    pauseSetting() = ms > 0 ? ms : kDefaultPauseMs;
}

int PictureRetryPause::pauseMs()
{
    return pauseSetting();
}

void PictureRetryPause::markFailed(const QString &url)
{
    const quint64 failure = ++m_lastFailure;
    m_pauses.insert(url, failure);
    QTimer::singleShot(pauseMs(), this, [this, url, failure] {
        const auto found = m_pauses.constFind(url);
        // With the default pause, failures at 0 s and 5 s leave the second number stored; the
        // timer at 20 s is ignored and the pause ends at 25 s.
        if (found == m_pauses.cend() || *found != failure)
            return;
        // Erased before the signal, so a slot that calls pausing() already gets false.
        m_pauses.erase(found);
        Q_EMIT ended(url);
    });
}

void PictureRetryPause::forget(const QString &url)
{
    m_pauses.remove(url);
}

}  // namespace kestrin::backend
