/*
 * Keeps one download state per client number and one timer for all rings without a value. A change
 * of any state first starts or stops the timer and then asks the list to draw again. Each tick
 * asks for a repaint, and that repaint keeps the timer alive by reporting the sending rings it
 * drew.
 */
#include "app/messaging/conversation/file_bubble_states.h"

#include "app/backend/files/attachment_opening.h"
#include "app/messaging/views/file_message_bubble.h"

#include <QTimerEvent>

namespace kestrin::messaging {

namespace {
constexpr int kFileSpinnerFrameMs = 40;
}

FileBubbleStates::FileBubbleStates(QWidget *host, QObject *parent) : QObject(parent), m_host(host) {}

backend::ChatFileDownloadState &FileBubbleStates::stateFor(const ChatMessage &message, const QString &mediaScopeKey)
{
    auto found = m_entries.find(message.clientMsgNo);
    if (found == m_entries.end()) {
        Entry entry;
        entry.state = new backend::ChatFileDownloadState(this);
        connect(entry.state, &backend::ChatFileDownloadState::changed, this, [this] {
            updateSpinner();
            Q_EMIT changed();
        });
        found = m_entries.insert(message.clientMsgNo, entry);
    } else if (found->url == message.url && found->scope == mediaScopeKey) {
        return *found->state;
    }
    // Address and scope are stored before the check, so a request for the same file made meanwhile
    // does not start another one.
    found->url = message.url;
    found->scope = mediaScopeKey;
    if (m_host)
        checkFileBubbleCache(m_host, found->state, message, mediaScopeKey);
    return *found->state;
}

void FileBubbleStates::open(const ChatMessage &message, const QString &mediaScopeKey, bool desktop)
{
    if (m_host)
        openFileBubble(m_host, &stateFor(message, mediaScopeKey), message, mediaScopeKey, desktop);
}

bool FileBubbleStates::anyIndeterminate() const
{
    if (m_sendingRingDrawn)
        return true;
    // A download counts only while it has no progress value; once it has one, its own changes
    // bring the repaints.
    for (const Entry &entry : m_entries)
        if (entry.state->downloading && !entry.state->progress)
            return true;
    return false;
}

void FileBubbleStates::keepSpinnerTurning()
{
    if (m_sendingRingDrawn && m_spinnerTimer)
        return;
    m_sendingRingDrawn = true;
    updateSpinner();
}

void FileBubbleStates::updateSpinner()
{
    const bool turning = anyIndeterminate();
    if (turning && !m_spinnerTimer)
        m_spinnerTimer = startTimer(kFileSpinnerFrameMs);
    else if (!turning && m_spinnerTimer) {
        killTimer(m_spinnerTimer);
        m_spinnerTimer = 0;
    }
}

void FileBubbleStates::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_spinnerTimer)
        return;
    // The flag covers one frame: the repaint this tick asks for sets it again while a sending ring shows.
    const bool turning = anyIndeterminate();
    // Cleared only after it was read above. When the last sending ring disappears, the next tick
    // still sees the flag and repaints, and the one after it stops the timer.
    m_sendingRingDrawn = false;
    if (!turning) {
        killTimer(m_spinnerTimer);
        m_spinnerTimer = 0;
        return;
    }
    Q_EMIT spinnerTick();
}

}  // namespace kestrin::messaging
