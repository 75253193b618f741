#include "app/ui/controls/focus_order.h"

#include <QWidget>

namespace kestrin::ui {

QList<QWidget *> inFocusOrder(const QList<QWidget *> &fields)
{
    QList<QWidget *> ordered;
    if (fields.isEmpty())
        return ordered;
    QWidget *start = fields.front();
    QWidget *w = start;
    do {
        if (fields.contains(w) && !ordered.contains(w))
            ordered.append(w);
        w = w->nextInFocusChain();
    } while (w && w != start && ordered.size() < fields.size());
    for (QWidget *field : fields)
        if (!ordered.contains(field))
            ordered.append(field);
    return ordered;
}

}  // namespace kestrin::ui
