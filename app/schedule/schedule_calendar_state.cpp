/*
 * Keeps the calendar's selection, view mode, entries, counts and summary, and refreshes them
 * through coroutines. A host change, paging, a mode switch or a jump to today reloads the range,
 * while picking a day loads that day alone. A range load fetches the range, the selected day and
 * the summary in turn, then emits changed so that listeners can read the state again. Loads can
 * overlap, so one serial for ranges and one per day decide which reply may still be stored.
 */
#include "app/schedule/schedule_calendar_state.h"

#include "app/schedule/schedule_calendar_rules.h"
#include "app/schedule/schedule_records.h"
#include "app/schedule/schedule_requests.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QPointer>

namespace kestrin::schedule {

namespace {

QDate currentDay() { return ui::currentDateTime().date(); }

}  // namespace

ScheduleCalendarState::ScheduleCalendarState(bool productionBuild, QObject *parent)
    : QObject(parent), m_productionBuild(productionBuild), m_today(currentDay()), m_selected(m_today)
{
}

void ScheduleCalendarState::setHost(backend::ApiClientPtr client, const QString &sessionKey, int reloadVersion)
{
    // The client is replaced even when nothing else changed, so later loads use the new one
    // without a reload now.
    m_client = std::move(client);
    // m_started forces a load on the first call, even if the key and version happen to equal the
    // members' initial values.
    if (m_started && sessionKey == m_sessionKey && reloadVersion == m_reloadVersion)
        return;
    m_started = true;
    m_sessionKey = sessionKey;
    m_reloadVersion = reloadVersion;
    loadRange();
}

QList<ScheduleEntry> ScheduleCalendarState::itemsForDay(QDate day) const
{
    const QString key = ui::formatDateYmd(day);
    // A loaded day wins even when its list is empty; samples stand in only for days with no stored
    // list, and only outside production builds.
    if (const auto found = m_dayEntries.constFind(key); found != m_dayEntries.cend())
        return *found;
    QList<ScheduleEntry> samples;
    if (!m_productionBuild)
        for (const ScheduleEntry &entry : scheduleSampleEntries())
            if (entry.dateKey == key)
                samples.append(entry);
    return samples;
}

int ScheduleCalendarState::dayCount(QDate day) const
{
    const QString key = ui::formatDateYmd(day);
    if (const auto found = m_dayCounts.constFind(key); found != m_dayCounts.cend())
        return *found;
    return m_productionBuild ? 0 : int(itemsForDay(day).size());
}

QCoro::Task<> ScheduleCalendarState::loadRange()
{
    // Taking a new number outdates any range load still waiting: if run 1 is suspended when run 2
    // starts, run 1 finds 2 in the member and drops its result.
    const int serial = ++m_rangeSerial;
    m_today = currentDay();
    QPointer<ScheduleCalendarState> self = this;
    if (!m_client) {
        m_loading = false;
        m_errorText = QStringLiteral("日程服务暂不可用");
        m_todayCount = int(itemsForDay(m_today).size());
        m_overdueCount = 0;
        m_nextTitle.clear();
        m_nextTime.clear();
        Q_EMIT changed();
        co_return;
    }
    // The client, day and mode are copied because the members may change while the coroutine is
    // suspended, and all requests of one run must concern the same selection.
    backend::ApiClientPtr client = m_client;
    const QDate selected = m_selected;
    const bool monthMode = m_monthMode;
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    // The object may be destroyed during a wait, so self is tested before any member is read.
    const auto latest = [&] { return self && self->m_rangeSerial == serial; };
    try {
        Json range;
        if (monthMode)
            range = co_await fetchScheduleMonth(client, selected.year(), selected.month());
        else
            range = co_await fetchScheduleWeek(client, scheduleWeekStart(selected));
        if (!self)
            co_return;
        // loadDay catches its own request failures and falls back to the entries at hand, so a
        // failed day does not stop the summary from being fetched.
        QList<ScheduleEntry> dayEntries = co_await loadDay(selected, false);
        if (!self)
            co_return;
        // Read before the summary is awaited, so a load of this day that starts during the wait
        // shows up as a different number.
        const int daySerial = m_daySerials.value(ui::formatDateYmd(selected));
        const Json summary = co_await fetchScheduleSummary(client);
        if (!latest())
            co_return;
        m_loading = false;
        // This replaces the whole map, so it has to come before applySummary, which puts today's
        // count into it.
        m_dayCounts = readScheduleCounts(range);
        applySummary(summary);
        // The summary's list of today may have replaced the selected day's own entries; they come
        // back unless a newer load of that day has started since.
        if (m_daySerials.value(ui::formatDateYmd(selected)) == daySerial)
            m_dayEntries.insert(ui::formatDateYmd(selected), std::move(dayEntries));
        Q_EMIT changed();
    } catch (const backend::ApiException &error) {
        // A superseded run must not show its error over the state of the newer one. Entries and
        // counts stored earlier stay in place after a failure.
        if (!latest())
            co_return;
        m_loading = false;
        m_errorText = error.message();
        Q_EMIT changed();
    } catch (...) {
        if (!latest())
            co_return;
        m_loading = false;
        m_errorText = QStringLiteral("日程数据加载失败");
        Q_EMIT changed();
    }
}

void ScheduleCalendarState::applySummary(const Json &reply)
{
    const Json data = asScheduleJsonMap(backend::jsonAt(reply, "data"));
    m_todayCount = backend::intIfFits(scheduleInteger(backend::jsonAt(data, "todayCount"))).value_or(0);
    m_overdueCount = backend::intIfFits(scheduleInteger(backend::jsonAt(data, "overdueCount"))).value_or(0);
    m_nextTitle = scheduleText(data, "nextTitle");
    m_nextTime = scheduleText(data, "nextTime");
    QList<ScheduleEntry> entries;
    for (const Json &item : scheduleMapList(data, "items"))
        entries.append(parseScheduleEntry(item, m_today));
    // Without items, today's stored entries and count are left as they are.
    if (entries.isEmpty())
        return;
    const QString key = ui::formatDateYmd(m_today);
    // A todayCount of 0 alongside three items gives 3. The size has to be taken before the list is
    // moved away on the next line.
    m_dayCounts.insert(key, m_todayCount != 0 ? m_todayCount : int(entries.size()));
    m_dayEntries.insert(key, std::move(entries));
}

QCoro::Task<QList<ScheduleEntry>> ScheduleCalendarState::loadDay(QDate day, bool clearError)
{
    if (!m_client)
        co_return itemsForDay(day);
    backend::ApiClientPtr client = m_client;
    QPointer<ScheduleCalendarState> self = this;
    const QString key = ui::formatDateYmd(day);
    // Serials are counted per date, so loading Tuesday does not outdate a pending load of Monday.
    const int serial = ++m_daySerials[key];
    QList<ScheduleEntry> entries;
    try {
        const Json reply = co_await fetchScheduleDay(client, day);
        const Json data = asScheduleJsonMap(backend::jsonAt(reply, "data"));
        for (const Json &item : scheduleMapList(data, "items"))
            entries.append(parseScheduleEntry(item, day));
    } catch (...) {
        // After a failure the members may be read only if the object still exists; no error text
        // is set here.
        if (!self)
            co_return {};
        co_return itemsForDay(day);
    }
    if (!self)
        co_return entries;
    if (m_daySerials.value(key) != serial)  // a newer load of the day has started: it writes the day
        co_return itemsForDay(day);
    m_dayEntries.insert(key, entries);
    // The length of the loaded list overrides the count that came with the range.
    m_dayCounts.insert(key, int(entries.size()));
    if (clearError)
        m_errorText.reset();
    Q_EMIT changed();
    co_return entries;
}

void ScheduleCalendarState::selectDay(QDate day)
{
    m_selected = day;
    // Announces the selection before the request, so listeners can show the entries already known;
    // a successful load emits changed again.
    Q_EMIT changed();
    loadDay(day);
}

void ScheduleCalendarState::shiftRange(int delta)
{
    // In month mode the selection lands on the 1st of the new month, and in week mode it keeps its
    // weekday.
    m_selected = shiftScheduleDay(m_selected, m_monthMode, delta);
    loadRange();
}

void ScheduleCalendarState::setMonthMode(bool monthMode)
{
    if (monthMode == m_monthMode)
        return;
    m_monthMode = monthMode;
    loadRange();
}

void ScheduleCalendarState::goToToday()
{
    // loadRange also refreshes m_today, but the selection is taken from it first, so it must
    // already be current after midnight.
    m_today = currentDay();
    m_selected = m_today;
    loadRange();
}

}  // namespace kestrin::schedule
