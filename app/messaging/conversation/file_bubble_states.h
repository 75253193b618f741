// The download state of each file message the conversation list shows, by client number: whether
// the media cache holds the file, and the progress or failure of a download the user started.
// Rows are painted without widgets, so the states live here for as long as the list does.
#pragma once

#include "app/messaging/chat_message.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kestrin::backend {
class ChatFileDownloadState;
}

namespace kestrin::messaging {

class FileBubbleStates : public QObject {
    Q_OBJECT
public:
    // host is the list: the "still shown" check of cache lookups and downloads, and where their
    // failures are shown.
    explicit FileBubbleStates(QWidget *host, QObject *parent = nullptr);

    // The message's state; made (with a cache check) the first time, and checked again when the
    // message's address or the cache scope changed.
    backend::ChatFileDownloadState &stateFor(const ChatMessage &message, const QString &mediaScopeKey);
    // Downloads and opens the file when the bubble takes taps now.
    void open(const ChatMessage &message, const QString &mediaScopeKey, bool desktop);
    // Whether a ring without a value is turning (the list then repaints on spinnerTick).
    bool anyIndeterminate() const;
    // A ring without a value was just drawn for a message on its way (a file without upload
    // progress, or any other own message being sent): its state lives in the message, not here, so
    // the list's one spinner turns as long as each frame draws such a ring again.
    void keepSpinnerTurning();

Q_SIGNALS:
    // A state changed: the rows are measured and drawn again.
    void changed();
    void spinnerTick();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Entry {
        backend::ChatFileDownloadState *state = nullptr;
        std::optional<QString> url;
        QString scope;
    };
    void updateSpinner();

    QPointer<QWidget> m_host;
    QHash<QString, Entry> m_entries;
    int m_spinnerTimer = 0;
    bool m_sendingRingDrawn = false;
};

}  // namespace kestrin::messaging
