#pragma once
// The body of a change, handed to the network layer as a device it can read once and never
// rewind. Qt sends a request again by itself when a kept-alive connection closes before any byte
// of the answer; for a change that second copy may be carried out twice. A refused rewind turns
// it into a failed reply instead, which the request road reports as a lost answer.

#include <QByteArray>
#include <QIODevice>

namespace kestrin::backend::detail {

class SendOnceBody : public QIODevice
{
    Q_OBJECT

public:
    explicit SendOnceBody(QByteArray bytes, QObject *parent = nullptr);

    qint64 size() const override { return m_bytes.size(); }
    // A rewind is refused: reset() always, seek() unless it stays where it is.
    bool reset() override;
    bool seek(qint64 pos) override;

Q_SIGNALS:
    // The first read: the connection is open and the request is going out.
    void startedReading();
    // The network layer asked to send the request again: the first copy was written.
    void rewindRefused();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void refuseRewind();

    QByteArray m_bytes;
    bool m_read = false;
    bool m_refused = false;
};

}  // namespace kestrin::backend::detail
