/*
 * Chooses where cashier data comes from and holds what the choice shares: the change key of a
 * journal entry and the test that a journal read back is the one sent. A session that yields an
 * API client gets the live source; otherwise the production flag decides. The unavailable source
 * reports its error through the returned task, so callers handle it like a failed request.
 */
#include "app/finance/cashier/cashier_repository.h"

#include "app/backend/change_ledger.h"

#include <QCryptographicHash>

#include "app/backend/api_exception.h"
#include "app/backend/session_api_client.h"
#include "app/finance/cashier/demo_cashier_repository.h"
#include "app/finance/cashier/http_cashier_repository.h"

namespace kestrin::finance {

using kestrin::backend::sessionUnavailableError;

// Equal drafts serialise to equal text and so share a key, while a changed remark or amount gives
// another. Only the first 16 hex digits, 64 bits of the SHA-1, are kept.
QString fundJournalChangeKey(const FundJournalDraft &draft)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(draft.toJson().dump()), QCryptographicHash::Sha1);
    return kestrin::backend::changeKey(u"fund-journal", QStringLiteral("new:") + QString::fromLatin1(digest.toHex().left(16)));
}

bool journalShowsSentEntry(const Json &sent, const FundJournalEntry &journal)
{
    // Both fields are dropped from a copy, as readBack below has no counterpart for them; the
    // caller's body keeps them.
    Json compared = sent;
    compared.erase("status");
    compared.erase("sourceType");
    const Json readBack{{"cashAccountId", journal.cashAccountId},
                        {"direction", journal.direction.toStdString()},
                        {"amount", journal.amount.toJson()},
                        {"businessDate", journal.businessDate.toStdString()},
                        {"counterparty", journal.counterparty.toStdString()},
                        {"remark", journal.remark.toStdString()}};
    return kestrin::backend::recordShows(compared, readBack);
}

QCoro::Task<kestrin::backend::CreateReadOutcome> CashierRepository::readLostJournal(FundJournalDraft)
{
    co_return kestrin::backend::CreateReadOutcome{};
}

CashierRepositoryPtr createCashierRepository(const kestrin::backend::SessionStore &store, bool production)
{
    if (auto client = kestrin::backend::createSessionApiClient(store))
        return std::make_shared<HttpCashierRepository>(std::move(client));
    if (production)
        return std::make_shared<UnavailableCashierRepository>();
    return std::make_shared<DemoCashierRepository>();
}

QCoro::Task<> UnavailableCashierRepository::createFundJournal(FundJournalDraft, QPointer<const QObject>)
{
    throw sessionUnavailableError();
    // Never reached, but it makes this function a coroutine: the exception is kept in the task and
    // rethrown at co_await. CashierWorkbenchState::load starts its requests outside any try block
    // and relies on that.
    co_return;
}

QCoro::Task<FundJournalPage> UnavailableCashierRepository::fetchFundJournalPage(JournalQuery)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<QList<FundJournalEntry>> UnavailableCashierRepository::fetchRecentFundJournals(int)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<QList<FundBalanceRow>> UnavailableCashierRepository::fetchFundBalances(bool, QString, int)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<QList<FundAccount>> UnavailableCashierRepository::fetchFundAccounts(bool, int)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<AccountLedgerPage> UnavailableCashierRepository::fetchAccountLedger(qint64, JournalQuery)
{
    throw sessionUnavailableError();
    co_return {};
}

}  // namespace kestrin::finance
