#include "app/ui/format/date_format.h"

namespace kestrin::ui {

QString formatDateYmd(QDate date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString formatDateYmd(const QDateTime &dateTime) { return formatDateYmd(dateTime.date()); }

}  // namespace kestrin::ui
