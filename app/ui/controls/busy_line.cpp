#include "app/ui/controls/busy_line.h"

#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kestrin::ui {

QWidget *busyLine(const QString &text, const QString &key, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(key);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addWidget(new ProgressRing(16, line));
    QLabel *label = plainTextLabel(text, line);
    label->setObjectName(key + QStringLiteral("-text"));
    label->setWordWrap(true);
    applyTextStyle(label, TextRole::bodySmall);
    row->addWidget(label, 1);
    line->setAccessibleName(text);
    line->hide();
    return line;
}

}  // namespace kestrin::ui
