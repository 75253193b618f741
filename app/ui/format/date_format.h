// Date texts shared by the screens.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kestrin::ui {

// "2024-03-07": four-digit year, two-digit month and day joined by hyphens.
QString formatDateYmd(QDate date);
QString formatDateYmd(const QDateTime &dateTime);

}  // namespace kestrin::ui
