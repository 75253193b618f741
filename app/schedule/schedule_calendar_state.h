// The calendar card's state: today, the selected day and mode, the per-day counts and entries, the
// summary of today, and the loads that fill them. Range loads are numbered: only the latest one
// started writes counts, summary and error and ends the loading; a day's entries are stored under
// the day they were loaded for, by the latest load of that day only.
#pragma once

#include "app/backend/api_client.h"
#include "app/schedule/schedule_entry.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>

#include <optional>

namespace kestrin::schedule {

class ScheduleCalendarState : public QObject {
    Q_OBJECT
public:
    // A production build shows no sample entries.
    explicit ScheduleCalendarState(bool productionBuild, QObject *parent = nullptr);

    // The host's inputs: the first call loads; later calls load again only for another session key
    // or reload version (the client is taken either way).
    void setHost(backend::ApiClientPtr client, const QString &sessionKey, int reloadVersion);

    QDate today() const { return m_today; }
    QDate selectedDay() const { return m_selected; }
    bool monthMode() const { return m_monthMode; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    int todayCount() const { return m_todayCount; }
    int overdueCount() const { return m_overdueCount; }
    const QString &nextTitle() const { return m_nextTitle; }
    const QString &nextTime() const { return m_nextTime; }
    bool hasClient() const { return bool(m_client); }
    const backend::ApiClientPtr &client() const { return m_client; }

    QList<ScheduleEntry> itemsForDay(QDate day) const;
    int dayCount(QDate day) const;

    QCoro::Task<> loadRange();
    QCoro::Task<QList<ScheduleEntry>> loadDay(QDate day, bool clearError = true);
    void selectDay(QDate day);
    void shiftRange(int delta);
    void setMonthMode(bool monthMode);
    void goToToday();

Q_SIGNALS:
    void changed();

private:
    void applySummary(const backend::Json &reply);

    bool m_productionBuild;
    bool m_started = false;
    backend::ApiClientPtr m_client;
    QString m_sessionKey;
    int m_reloadVersion = 0;
    QDate m_today;
    QDate m_selected;
    bool m_monthMode = true;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    int m_todayCount = 0;
    int m_overdueCount = 0;
    QString m_nextTitle;
    QString m_nextTime;
    QMap<QString, int> m_dayCounts;
    QMap<QString, QList<ScheduleEntry>> m_dayEntries;
    int m_rangeSerial = 0;
    QHash<QString, int> m_daySerials;  // per day: only the latest load of a day writes it
};

}  // namespace kestrin::schedule
