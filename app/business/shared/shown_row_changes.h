// What a list read shows of the changes held on its rows. A list that shows a row shows its
// document as the server holds it now, but it proves a held change only where the row shows what
// the change did: an edit's row every field it sent, an audited row its new state, a deleted row
// gone. Any other row leaves the change's outcome unknown, for the check that reads its document.
#pragma once

#include "app/business/shared/held_write_check.h"

#include <QList>

namespace kestrin::business {

// Whether rows, as a read shows them, show entry's change; row is the document's row, none when
// the read does not list it.
using RowShowsChange = std::function<bool(const backend::ChangeEntry &entry, const Json *row)>;

// Settles, of the entries held under "<kind>:<id>", those whose change rows show (a read begun at
// begunAt); the others stay held.
void settleShownRows(backend::ChangeLedger &ledger, QStringView kind, const QList<Json> &rows, quint64 begunAt,
                     const RowShowsChange &shows);

// An edit (an entry with the body it sent) whose row shows every field of that body but the
// instructions (an application's "submit").
bool rowShowsEdit(const backend::ChangeEntry &entry, const Json *row, const QStringList &instructions = {});

}  // namespace kestrin::business
