// A run in flight that others wait for: it says once when it has ended.
#pragma once

#include <QObject>

namespace kestrin::finance {

class PayrollPendingRun : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void finish() { Q_EMIT finished(); }

Q_SIGNALS:
    void finished();
};

}  // namespace kestrin::finance
