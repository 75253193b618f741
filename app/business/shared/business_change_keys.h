// What a business change is held under in the signed-in space's ledger, so that every page showing
// a document (its list, its detail, its form, a collaboration task) agrees on it:
//   "project:<id>", "sales-order:<id>", "contract:<id>", "party:<id>"
//                                       a save, a submission for approval, an acceptance, a write-back
//   "receivable-plan:<id>"              a plan's update or delete
//   "milestone:<id>"                    a progress report of a project milestone
//   "pre-apply:<id>"                    an item application's edit, revoke or delete
//   "inventory-<purchase|sale>-<bill|return>:<id>"   an inventory bill's save, audit or delete
//   "collaboration-task:<kind>:<source id>"          a collaboration task sent for a source document
//   "fund-journal:<collaboration record id>"         a receipt registered for a collaboration record
//   "create:<kind>:<uuid>"              a create: it has no id yet, so the identity its form made
//                                       when it opened (a second press of the same form meets it)
// A read begun after a lost answer settles it: the document's detail or form load for an id key,
// a list read only where a row shows what the change did (shown_row_changes.h); for a create, the
// kind's list read through until a stored document shows every field that was sent
// (held_write_check.h).
#pragma once

#include "app/backend/change_ledger.h"

#include <QPointer>
#include <QString>

#include <functional>

#include <optional>

namespace kestrin::business {

QString businessChangeKey(QStringView kind, qint64 id);
// "create:<kind>:<uuid>", made once per opened form.
QString newCreateKey(QStringView kind);
// The prefix of kind's creates: "create:<kind>:".
QString createKeyPrefix(QStringView kind);

// What a form's writes are held under: the document's key when it has an id, else the identity the
// form made when it opened, and the page that waits for the outcome.
struct FormChangeScope
{
    QString draftId;
    QPointer<const QObject> owner;

    static FormChangeScope opened();
    // "<kind>:<id>" for an edit, "create:<kind>:<draftId>" for a create, with ":<part>" for one of
    // several creates of the same form (a plan row).
    QString keyFor(QStringView kind, std::optional<qint64> id, const QString &part = QString()) const;
    FormChangeScope ownedBy(const QObject *page) const { return {draftId, page}; }
};

// One key's held text as a page shows it: when the ledger changes, a new text redraws the page,
// and an entry that ends while in flight (answered, made or refused) reloads what it shows.
class HeldKeyWatch
{
public:
    explicit HeldKeyWatch(QString shown = QString()) : m_shown(std::move(shown)) {}
    void follow(const QString &held, const std::function<void()> &render, const std::function<void()> &reload);

private:
    QString m_shown;
};

}  // namespace kestrin::business
