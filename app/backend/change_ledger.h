#pragma once
// The changes in flight of one signed-in space. Every request that changes server state is entered
// here, under the keys of what it changes, before it is sent; the entry ends only when its outcome
// is known. The ledger belongs to the space, above every page: leaving a page, switching a tab or
// renewing the token keeps its entries, so every page that could send the same change again reads
// it here. The session keeps one ledger for each space it has been in (server, user and space): a
// space switch or a sign-out sets the ledger aside with its entries, the requests still running
// answer on it, and coming back to the space (a switch back, signing in again as the same user)
// brings it back, so its changes stay held until the space's own reads settle them. Pages of the
// space shown see only its ledger.

#include "app/backend/api_exception.h"
#include "app/backend/created_list.h"
#include "app/backend/json_readers.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kestrin::backend {

// "<kind>:<id>", e.g. "deduction:INV-9", "invoice-request:12", "schedule:77".
QString changeKey(QStringView kind, const QString &id);
// The kind of a key: its text before the first ':' (the whole key without one).
QString kindOfKey(const QString &key);

inline const QString kChangeInFlightText = QStringLiteral("处理中");
inline const QString kChangeOutcomeUnknownText = QStringLiteral("结果未知，正在核对");

// inFlight: sent, no answer yet. awaitingRead: answered as taken, but what it changed shows only in
// a read begun after the answer ("处理中" until then). outcomeUnknown: the answer was lost.
enum class ChangeStatus { inFlight, awaitingRead, outcomeUnknown };

struct ChangeEntry
{
    quint64 ticket = 0;
    QStringList keys;
    QString kind;             // what the change is, for code that tells changes of one key apart
    QString action;           // what the user asked for, as the window names it ("勾选抵扣")
    ChangeStatus status = ChangeStatus::inFlight;
    std::optional<Json> sent; // the body as sent, for the read that decides whether it was written
    quint64 lostAt = 0;       // the ledger's clock when its answer was lost
    quint64 answeredAt = 0;   // the ledger's clock when it began to wait for a read
    qint64 enteredAtMs = 0;   // the wall clock when it was entered, just before it was sent
    // A create's: the ids its list showed before it was sent (none when that read failed).
    std::optional<QSet<QString>> listedBefore;
};

// What a change names before it is sent.
struct ChangeRequest
{
    QStringList keys;              // at least one
    QString action;                // a short Chinese verb phrase: "审核确认单"
    QPointer<const QObject> owner; // the page waiting for the outcome; when it has gone, the window is told
    // For a change whose answer only says the server took it (its effect shows later): when it
    // holds for the answer, the entry stays, "处理中", until a read begun after the answer settles
    // it. An answer it does not hold for, and any refusal, end the entry as usual.
    std::function<bool(const Json &answer)> heldUntilRead;
    // What the change is ("schedule-delete"); empty takes the kind of its first key.
    QString kind;
    // False where the change's own row shows its success wherever it is opened again (a sent chat
    // message): a success after its page went is then not worth a notice. Failures are still told.
    bool lateSuccessTold = true;
    // A create: the list the new document joins. Its ids are read before the send and kept with
    // the entry, so the read that decides a lost answer passes over what was there before.
    std::optional<CreatedList> listedIn;
};

class ChangeLedger : public QObject
{
    Q_OBJECT

public:
    explicit ChangeLedger(QObject *parent = nullptr);

    bool isHeld(const QString &key) const { return m_byKey.contains(key); }
    std::optional<ChangeStatus> statusOf(const QString &key) const;
    // "处理中", "结果未知，正在核对", or empty when nothing holds the key.
    QString heldText(const QString &key) const;
    const ChangeEntry *entryFor(const QString &key) const;
    // Entries whose keys start with prefix ("deduction:"), oldest first.
    QList<ChangeEntry> entriesWithPrefix(QStringView prefix) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Enters a change. Fails (nullopt) when one of its keys already has an entry.
    std::optional<quint64> enter(const ChangeRequest &change, std::optional<Json> sent);
    // The ids a create's list showed before it was sent.
    void noteListedBefore(quint64 ticket, QSet<QString> ids);
    // The answer came: success or a refusal; the entry ends.
    void answered(quint64 ticket);
    // The change was made, but what it changed shows only in a read begun from now: the entry
    // stays ("处理中") until such a read settles it.
    void awaitRead(quint64 ticket);
    // The server took the change and works on it (its result is asked for later): the entry is in
    // flight again, which no read settles, until awaitRead, answered or answerLost.
    void resultPending(quint64 ticket);
    // Nothing was sent (refused before it went out): the entry ends.
    void notSent(quint64 ticket) { answered(ticket); }
    // The answer never came whole: the change may have been made. The entry stays until a read
    // begun after this settles it.
    void answerLost(quint64 ticket);

    // The clock a read takes as it begins.
    quint64 readBegins() { return ++m_clock; }
    // A read begun at begunAt showed what key's change did: an entry whose answer was lost, or
    // that began to wait for a read, before that read ends. Entries still in flight, or lost or
    // answered after the read began, stay. True when it ended one.
    bool settle(const QString &key, quint64 begunAt);
    // The space is no longer shown (a space switch, a sign-out): the entries stay for its return;
    // setAsideNow tells whoever meant to bring something back into the window.
    void setAside() { Q_EMIT setAsideNow(); }

    // Tells the window an outcome whose page has gone.
    void tellLate(const QString &text) { Q_EMIT lateOutcome(text); }

Q_SIGNALS:
    void changed();
    void lateOutcome(const QString &text);
    // The space was left (a space switch or a sign-out): what waits on one of its changes to bring
    // something back to the window belongs to a space that is no longer shown.
    void setAsideNow();

private:
    void erase(quint64 ticket);

    quint64 m_clock = 0;
    QHash<quint64, ChangeEntry> m_entries;
    QHash<QString, quint64> m_byKey;
};

// A change refused before it went out: what it changes already has an entry (in flight, or with an
// unknown outcome). Nothing was sent.
class ChangeHeldError : public ApiException
{
public:
    explicit ChangeHeldError(ChangeStatus status);
    ChangeStatus status() const { return m_status; }

private:
    ChangeStatus m_status;
};

inline const QString kChangeHeldInFlightText = QStringLiteral("该操作正在处理中，请等待结果后再操作");
inline const QString kChangeHeldUnknownText = QStringLiteral("上次提交的结果未知，正在核对，请刷新核对后再操作");

// Whether a record read back shows every field of the body that was sent: each member of an
// object is compared (nested objects and arrays in full); numbers and numeric texts are equal when
// they name the same figure ("12.50" and 12.5). Members the read does not carry count as not shown.
bool recordShows(const Json &sent, const Json &read);

} // namespace kestrin::backend
