// Failed picture addresses wait out a pause before anyone asks for them again. When the pause of an
// address ends, ended() is emitted: the views that show it repaint and so ask again, which a still
// view with nothing else to paint would otherwise never do.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace kestrin::backend {

class PictureRetryPause : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultPauseMs = 20000;

    explicit PictureRetryPause(QObject *parent = nullptr);

    // Starts the pause of the address (again when it failed once more).
    void markFailed(const QString &url);
    // The address loaded: no pause is kept for it.
    void forget(const QString &url);
    bool pausing(const QString &url) const { return m_pauses.contains(url); }

    // The pause of every failure marked from now on (tests shorten it); 0 or less: the default.
    static void setPauseMs(int ms);
    static int pauseMs();

Q_SIGNALS:
    void ended(const QString &url);

private:
    QHash<QString, quint64> m_pauses;  // the address's latest failure, so an older pause's end is ignored
    quint64 m_lastFailure = 0;
};

}  // namespace kestrin::backend
