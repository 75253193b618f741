#pragma once
// One integer that views listen to (the message centre's unread total shown on a back button).

#include <QObject>

namespace kestrin::messaging {

class CountNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    qint64 value() const { return m_value; }
    void setValue(qint64 value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT valueChanged(value);
    }

Q_SIGNALS:
    void valueChanged(qint64 value);

private:
    qint64 m_value = 0;
};

}  // namespace kestrin::messaging
