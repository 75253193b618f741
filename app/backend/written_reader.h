#pragma once
// The one read that decides whether a create whose answer was lost was made: the list the new
// document would join, read page after page, each row compared with what was sent.
//
// A document that already carried the same fields before the send (a second identical claim) is
// no proof: the rows a read before the send listed are passed over. Without such a read a row that
// shows the body may be that earlier twin, so it leaves the outcome undecided; only a list where no
// row shows it says "not written". A read that fails leaves it undecided too, never "not written".

#include "app/backend/created_list.h"

#include <QCoroTask>
#include <QSet>

#include <exception>
#include <optional>

namespace kestrin::backend {

// Whether a listed row shows what was sent; it may read the stored document behind the row.
using RowShowsSent = std::function<QCoro::Task<bool>(Json row)>;

// A row test that reads nothing more, as a RowShowsSent.
RowShowsSent rowShowsNow(std::function<bool(const Json &row)> test);

enum class CreateFinding { written, notWritten, undecided };

struct CreateReadOutcome
{
    CreateFinding finding = CreateFinding::undecided;
    QString id;                  // written: the new document's id ("" when its row names none)
    std::exception_ptr failure;  // undecided because a read failed: why
};

// "Already there is a document with the same content": what an undecided check without a failed read says.
inline const QString kEarlierTwinText = QStringLiteral("已有内容相同的单据，无法确定本次是否已保存");

QString listedRowId(const CreatedList &list, const Json &row);

// A row's time is the server's text read in this machine's zone, so client and server may differ by
// a zone (up to 26 hours) and a wrong clock: only a row made longer than this before a send is taken
// as older than it. The ids listed before the send rule out what is newer; this only ends a read.
inline constexpr qint64 kSendClockSlackMs = 2LL * 24 * 60 * 60 * 1000;

// The read before a create sends after at most this many pages: longer, it counts as failed (the
// create goes without ids kept) rather than hold the save back.
inline constexpr int kListedBeforeMostPages = 10;

// The ids list shows now. Taken before a create is sent (the sender holds client); a failed read
// fails. A newest-first list is read only down to its first page from before now.
QCoro::Task<QSet<QString>> readListedIds(ApiClient &client, CreatedList list);

// Reads list through and decides: written with the first row, not listed before, that shows the
// body; not written when no row shows it; undecided when a read fails, or when a row shows it that
// may have been there before (no listedBefore, or a row without an id while listedBefore has some).
// An empty listedBefore: the list held nothing, so any row that shows the body counts.
// sentAtMs, when the list tells rows' times (madeAtOf): rows made before the send are passed over
// unread, and a newest-first list is read only down to its first page of such rows.
QCoro::Task<CreateReadOutcome> readWhetherCreated(ApiClientPtr client, CreatedList list, RowShowsSent shows,
                                                  std::optional<QSet<QString>> listedBefore,
                                                  std::optional<qint64> sentAtMs = std::nullopt);

}  // namespace kestrin::backend
