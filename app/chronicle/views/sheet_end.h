// Tells once when a sheet has ended, however it ended (answered, dismissed, or destroyed with its
// window), so that whoever waits for it always resumes.
#pragma once

#include <QObject>

namespace kestrin::chronicle {

class SheetEnd : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

}  // namespace kestrin::chronicle
