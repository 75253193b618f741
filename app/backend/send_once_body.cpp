#include "app/backend/send_once_body.h"

#include <algorithm>
#include <cstring>

namespace kestrin::backend::detail {

SendOnceBody::SendOnceBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

void SendOnceBody::refuseRewind()
{
    if (m_refused)
        return;
    m_refused = true;
    Q_EMIT rewindRefused();
}

bool SendOnceBody::reset()
{
    // The network layer rewinds only to send the request again, after the first copy was written.
    refuseRewind();
    return false;
}

bool SendOnceBody::seek(qint64 pos)
{
    // Staying where it is sends nothing twice; any other move would.
    if (!m_refused && pos == QIODevice::pos())
        return QIODevice::seek(pos);
    refuseRewind();
    return false;
}

qint64 SendOnceBody::readData(char *data, qint64 maxSize)
{
    if (m_refused)
        return -1;
    if (!m_read) {
        m_read = true;
        Q_EMIT startedReading();
    }
    const qint64 at = QIODevice::pos();
    const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - at);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + at, size_t(count));
    return count;
}

}  // namespace kestrin::backend::detail
