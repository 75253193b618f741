#pragma once
// The messaging code's diagnostic lines (debug output; never a token or a key).

#include <QDebug>
#include <QString>

namespace kestrin::messaging {

inline void writeMessagingLine(const QString &line)
{
    qDebug().noquote() << line;
}

}  // namespace kestrin::messaging
