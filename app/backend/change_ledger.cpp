#include "app/backend/change_ledger.h"

#include "app/ui/format/clock.h"
#include "app/ui/format/money.h"

#include <algorithm>

namespace kestrin::backend {

QString changeKey(QStringView kind, const QString &id)
{
    return kind.toString() + QLatin1Char(':') + id;
}

QString kindOfKey(const QString &key)
{
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    return colon < 0 ? key : key.left(colon);
}

ChangeHeldError::ChangeHeldError(ChangeStatus status)
    : ApiException(status == ChangeStatus::outcomeUnknown ? kChangeHeldUnknownText : kChangeHeldInFlightText)
    , m_status(status)
{
}

ChangeLedger::ChangeLedger(QObject *parent) : QObject(parent) {}

std::optional<ChangeStatus> ChangeLedger::statusOf(const QString &key) const
{
    const ChangeEntry *entry = entryFor(key);
    if (!entry)
        return std::nullopt;
    return entry->status;
}

QString ChangeLedger::heldText(const QString &key) const
{
    const std::optional<ChangeStatus> status = statusOf(key);
    if (!status)
        return {};
    return *status == ChangeStatus::outcomeUnknown ? kChangeOutcomeUnknownText : kChangeInFlightText;
}

const ChangeEntry *ChangeLedger::entryFor(const QString &key) const
{
    const auto ticket = m_byKey.constFind(key);
    if (ticket == m_byKey.cend())
        return nullptr;
    const auto entry = m_entries.constFind(*ticket);
    return entry == m_entries.cend() ? nullptr : &*entry;
}

QList<ChangeEntry> ChangeLedger::entriesWithPrefix(QStringView prefix) const
{
    QList<ChangeEntry> found;
    for (const ChangeEntry &entry : m_entries)
        if (std::any_of(entry.keys.cbegin(), entry.keys.cend(), [&](const QString &key) { return key.startsWith(prefix); }))
            found.append(entry);
    std::sort(found.begin(), found.end(), [](const ChangeEntry &a, const ChangeEntry &b) { return a.ticket < b.ticket; });
    return found;
}

std::optional<quint64> ChangeLedger::enter(const ChangeRequest &change, std::optional<Json> sent)
{
    if (change.keys.isEmpty())
        return std::nullopt;
    for (const QString &key : change.keys)
        if (key.isEmpty() || m_byKey.contains(key))
            return std::nullopt;
    ChangeEntry entry;
    entry.ticket = ++m_clock;
    entry.keys = change.keys;
    entry.keys.removeDuplicates();
    entry.kind = change.kind.isEmpty() ? kindOfKey(entry.keys.first()) : change.kind;
    entry.action = change.action;
    entry.sent = std::move(sent);
    entry.enteredAtMs = ui::currentDateTime().toMSecsSinceEpoch();
    for (const QString &key : std::as_const(entry.keys))
        m_byKey.insert(key, entry.ticket);
    const quint64 ticket = entry.ticket;
    m_entries.insert(ticket, std::move(entry));
    Q_EMIT changed();
    return ticket;
}

void ChangeLedger::noteListedBefore(quint64 ticket, QSet<QString> ids)
{
    const auto entry = m_entries.find(ticket);
    if (entry != m_entries.end())
        entry->listedBefore = std::move(ids);
}

void ChangeLedger::answered(quint64 ticket)
{
    if (!m_entries.contains(ticket))
        return;
    erase(ticket);
    Q_EMIT changed();
}

void ChangeLedger::awaitRead(quint64 ticket)
{
    const auto entry = m_entries.find(ticket);
    if (entry == m_entries.end())
        return;
    entry->status = ChangeStatus::awaitingRead;
    entry->answeredAt = ++m_clock;
    Q_EMIT changed();
}

void ChangeLedger::resultPending(quint64 ticket)
{
    const auto entry = m_entries.find(ticket);
    if (entry == m_entries.end() || entry->status == ChangeStatus::inFlight)
        return;
    entry->status = ChangeStatus::inFlight;
    Q_EMIT changed();
}

void ChangeLedger::answerLost(quint64 ticket)
{
    const auto entry = m_entries.find(ticket);
    if (entry == m_entries.end())
        return;
    entry->status = ChangeStatus::outcomeUnknown;
    entry->lostAt = ++m_clock;
    Q_EMIT changed();
}

bool ChangeLedger::settle(const QString &key, quint64 begunAt)
{
    const ChangeEntry *entry = entryFor(key);
    if (!entry)
        return false;
    const bool shown = (entry->status == ChangeStatus::outcomeUnknown && entry->lostAt < begunAt)
                       || (entry->status == ChangeStatus::awaitingRead && entry->answeredAt < begunAt);
    if (!shown)
        return false;
    erase(entry->ticket);
    Q_EMIT changed();
    return true;
}

void ChangeLedger::erase(quint64 ticket)
{
    const auto entry = m_entries.find(ticket);
    if (entry == m_entries.end())
        return;
    for (const QString &key : std::as_const(entry->keys))
        if (m_byKey.value(key) == ticket)
            m_byKey.remove(key);
    m_entries.erase(entry);
}

namespace {

std::optional<ui::Quantity> figureOf(const Json &value)
{
    if (value.is_number() || value.is_string())
        return ui::Quantity::fromJson(value);
    return std::nullopt;
}

} // namespace

bool recordShows(const Json &sent, const Json &read)
{
    if (sent.is_object()) {
        if (!read.is_object())
            return false;
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            const auto found = read.find(it.key());
            if (found == read.cend() || !recordShows(it.value(), *found))
                return false;
        }
        return true;
    }
    if (sent.is_array()) {
        if (!read.is_array() || read.size() != sent.size())
            return false;
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (!recordShows(sent[i], read[i]))
                return false;
        return true;
    }
    if (sent == read)
        return true;
    if (sent.is_number() || read.is_number()) {
        const std::optional<ui::Quantity> a = figureOf(sent);
        const std::optional<ui::Quantity> b = figureOf(read);
        return a && b && a->compareTo(*b) == std::strong_ordering::equal;
    }
    return false;
}

} // namespace kestrin::backend
