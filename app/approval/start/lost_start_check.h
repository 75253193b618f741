// The read that decides an approval start whose answer was lost: the user's initiated instances,
// newest first, through the one "was it written" reader. A start is held under its form's key and
// under its process's ("approval-start:<definition id>"), so a start form of the same process
// opened later refuses to send its twin until this read decides.
#pragma once

#include "app/backend/written_reader.h"

namespace kestrin::approval {

// The list a started instance joins: GET "/workflow/instance/my-initiated", paged from 0.
kestrin::backend::CreatedList initiatedInstanceList();

// Whether an initiated row shows the start body sent: its title, its process when the row names
// one, and every field of the form data sent.
bool initiatedRowShowsStart(const kestrin::backend::Json &sent, const kestrin::backend::Json &row);

// Reads, begun now, whether each start with an unknown outcome was made and settles those the read
// shows made, and with decidesNotMade (the user's own "重新核对") those it finds not made too. One
// the read leaves undecided (a failed read, an earlier twin) stays held.
QCoro::Task<> checkLostStarts(kestrin::backend::ApiClientPtr client, bool decidesNotMade);

}  // namespace kestrin::approval
