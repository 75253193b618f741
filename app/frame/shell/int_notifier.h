// An integer that tells its listeners when it changes (storing the same value tells nobody).
#pragma once

#include <QObject>

namespace kestrin::frame {

class IntNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit IntNotifier(int value = 0, QObject *parent = nullptr) : QObject(parent), m_value(value) {}

    int value() const { return m_value; }
    void setValue(int value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT valueChanged(value);
    }
    void increment() { setValue(m_value + 1); }

Q_SIGNALS:
    void valueChanged(int value);

private:
    int m_value;
};

}  // namespace kestrin::frame
