/*
 * Matches held changes with the rows a list read returned and settles those whose effect is
 * visible. Entries are found by key prefix, the number after the prefix picks the row, and the
 * caller's predicate decides.
 */
#include "app/business/shared/shown_row_changes.h"

#include "app/business/shared/record_readers.h"

namespace kestrin::business {

void settleShownRows(backend::ChangeLedger &ledger, QStringView kind, const QList<Json> &rows, quint64 begunAt,
                     const RowShowsChange &shows)
{
    const QString prefix = kind.toString() + QLatin1Char(':');
    for (const backend::ChangeEntry &entry : ledger.entriesWithPrefix(prefix)) {
        for (const QString &key : entry.keys) {
            if (!key.startsWith(prefix))
                continue;
            bool isNumber = false;
            const qint64 id = key.mid(prefix.size()).toLongLong(&isNumber);
            if (!isNumber)
                continue;
            // Stays null when no row has the id; the predicate still runs, since a missing row is
            // what proves a deletion.
            const Json *row = nullptr;
            for (const Json &listed : rows)
                if (parseIntOrNull(backend::jsonAt(listed, "id")) == id)
                    row = &listed;
            if (shows(entry, row))
                ledger.settle(key, begunAt);
        }
    }
}

bool rowShowsEdit(const backend::ChangeEntry &entry, const Json *row, const QStringList &instructions)
{
    if (!row || !entry.sent || !entry.sent->is_object())
        return false;
    // Works on a copy, so the held entry keeps its full body.
    Json sent = *entry.sent;
    for (const QString &instruction : instructions)
        sent.erase(instruction.toStdString());
    return storedDocumentShows(sent, *row);
}

}  // namespace kestrin::business
