// What the schedule detail shows of a loaded event map, as texts.
#pragma once

#include "app/backend/json_readers.h"

#include <QColor>
#include <QStringList>

namespace kestrin::schedule {

struct ScheduleDetailValues {
    QString title;
    QString time;
    QString statusLabel;
    bool active = true;  // neither completed (3) nor cancelled (4); no status integer counts as active
    QString currentDate;
    QColor colour;
    QString location;
    QString visibility;
    QString owner;
    QString description;
    QStringList participants;
    QStringList reminders;
    QStringList relations;
};

ScheduleDetailValues scheduleDetailValues(const backend::Json &data);

}  // namespace kestrin::schedule
