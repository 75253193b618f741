/*
 * Serves the cashier screens from samples in memory, imitating a backend's delay, filtering,
 * paging and bookkeeping. Each repository method waits first and only then touches the
 * process-wide data, so it answers from the state at the end of its wait. The page and ledger
 * functions filter and sort copies and cut the requested page last, which keeps totals and running
 * balances independent of paging. A create changes both the journal list and the account's balance
 * row, so later reads of either agree with it.
 */
#include "app/finance/cashier/demo_cashier_repository.h"

#include "app/business/shared/business_values.h"
#include "app/ui/format/clock.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>

namespace kestrin::finance {

namespace {

FundAccount sampleAccount(qint64 id, const char *type, const char *code, const char *name, const char *account,
                          const char *bank, const char *platform)
{
    FundAccount sample;
    sample.id = id;
    sample.accountType = QString::fromUtf8(type);
    sample.accountCode = QString::fromUtf8(code);
    sample.accountName = QString::fromUtf8(name);
    sample.account = QString::fromUtf8(account);
    sample.bankName = QString::fromUtf8(bank);
    sample.platform = QString::fromUtf8(platform);
    return sample;
}

// Ending and change are derived, so the row adds up: opening 3200, in 5800 and out 7000 give an
// ending of 2000 and a change of -1200.
FundBalanceRow sampleBalance(const FundAccount &account, qint64 opening, qint64 in, qint64 out)
{
    FundBalanceRow row;
    row.account = account;
    row.periodOpeningBalance = Money::fromYuan(opening);
    row.periodInAmount = Money::fromYuan(in);
    row.periodOutAmount = Money::fromYuan(out);
    row.periodEndingBalance = Money::fromYuan(opening + in - out);
    row.periodChangeAmount = Money::fromYuan(in - out);
    return row;
}

FundJournalEntry sampleJournal(const FundAccount &account, qint64 id, const char *number, const char *direction,
                               qint64 amount, QString businessDate, const char *counterparty, const char *remark)
{
    FundJournalEntry entry;
    entry.id = id;
    entry.cashAccountId = account.id;
    entry.journalNo = QString::fromUtf8(number);
    entry.accountCode = account.accountCode;
    entry.direction = QString::fromUtf8(direction);
    entry.amount = Money::fromYuan(amount);
    entry.businessDate = std::move(businessDate);
    entry.counterparty = QString::fromUtf8(counterparty);
    entry.remark = QString::fromUtf8(remark);
    return entry;
}

DemoCashierData makeDemoCashierData()
{
    using kestrin::business::formatDateTimeYmdHms;
    // The clock is read once, so the samples' dates are all offsets from the same instant.
    const QDateTime now = kestrin::ui::currentDateTime();
    DemoCashierData data;
    data.accounts = {
        sampleAccount(1, "CASH", "CASH-001", "现金账户", "办公室保险柜", "", ""),
        sampleAccount(2, "BANK", "BANK-QHB", "青禾银行基本户", "621483****2046", "青禾商业银行股份有限公司", ""),
        sampleAccount(3, "BANK", "BANK-YCB", "远川银行一般户", "622908****7315", "远川农村商业银行", ""),
        sampleAccount(4, "PLATFORM", "PLT-YFT", "云付通企业户", "finance@kestrin-demo.example", "", "云付通"),
    };
    // Balances and journals below pick their account by position in this list, so reordering the
    // accounts moves them to another account.
    const QList<FundAccount> &a = data.accounts;
    data.balances = {sampleBalance(a[0], 3200, 5800, 7000), sampleBalance(a[1], 182000, 118500, 78000),
                     sampleBalance(a[2], 8500, 9000, 6500), sampleBalance(a[3], 21000, 9200, 5600)};
    // The first business date is text of milliseconds since the epoch, the other three are
    // date-time text, so readers meet both forms.
    data.journals = {
        sampleJournal(a[1], 101, "FJ-20260510-001", "IN", 36000, QString::number(now.toMSecsSinceEpoch()), "华东客户回款",
                      "销售订单回款登记"),
        sampleJournal(a[3], 102, "FJ-20260509-006", "OUT", 1280, formatDateTimeYmdHms(now.addDays(-1)), "办公用品供应商",
                      "日常办公用品采购"),
        sampleJournal(a[0], 103, "FJ-20260509-003", "OUT", 500, formatDateTimeYmdHms(now), "明衡税务咨询有限公司",
                      "上午外出交通费用"),
        sampleJournal(a[2], 104, "FJ-20260508-011", "IN", 8600, formatDateTimeYmdHms(now.addDays(-3)), "保证金退回",
                      "履约保证金到账"),
    };
    return data;
}

std::optional<DemoCashierData> &heldDemoData()
{
    // An optional rather than a plain static, so that a reset can empty it and the next use can
    // fill it again.
    static std::optional<DemoCashierData> data;
    return data;
}

// A business date as the journal page compares it: its yyyy-MM-dd form when it is long enough to
// be a date, else as it is.
QString journalFilterDate(const QString &businessDate)
{
    return businessDate.size() >= 10 ? formatJournalDate(businessDate) : businessDate;
}

bool demoKeywordFound(const QString &keyword, const QStringList &texts)
{
    // The keyword must arrive trimmed and in lower case, as only the texts are lowered here.
    // Joining with a space lets a keyword containing one match across the end of one text and the
    // start of the next.
    return keyword.isEmpty() || texts.join(QLatin1Char(' ')).toLower().contains(keyword);
}

template <typename T>
QList<T> demoPageOf(const QList<T> &items, const JournalQuery &query)
{
    // Pages count from 0: of 4 items at size 3, page 1 skips 3 and returns one, page 2 would skip
    // 6 and is empty. The product is taken in 64 bits because two large ints could overflow.
    const qint64 skipped = qint64(query.pageNumber) * query.pageSize;
    if (query.pageNumber < 0 || query.pageSize <= 0 || skipped >= items.size())
        return {};
    return items.mid(skipped, query.pageSize);
}

}  // namespace

// The reference holds only until resetDemoCashierData, which destroys what it refers to.
DemoCashierData &demoCashierData()
{
    std::optional<DemoCashierData> &data = heldDemoData();
    if (!data)
        data = makeDemoCashierData();
    return *data;
}

void resetDemoCashierData() { heldDemoData().reset(); }

FundJournalPage demoJournalPage(const QList<FundJournalEntry> &journals, const JournalQuery &query)
{
    const QString keyword = query.keyword.trimmed().toLower();
    QList<FundJournalEntry> passing;
    for (const FundJournalEntry &entry : journals) {
        const QString date = journalFilterDate(entry.businessDate);
        // Dates in yyyy-MM-dd form sort as text in calendar order, so plain string comparison
        // works; both bounds are inclusive.
        if (!query.startDate.isEmpty() && date < query.startDate)
            continue;
        if (!query.endDate.isEmpty() && date > query.endDate)
            continue;
        if (!query.status.isEmpty() && entry.status != query.status)
            continue;
        if (!demoKeywordFound(keyword, {entry.counterparty, entry.remark}))
            continue;
        passing.append(entry);
    }
    std::stable_sort(passing.begin(), passing.end(), [](const FundJournalEntry &a, const FundJournalEntry &b) {
        if (a.businessDate != b.businessDate)
            return a.businessDate > b.businessDate;
        return a.id > b.id;
    });
    FundJournalPage page;
    // Counted before paging, so the total covers every passing journal and not just the page
    // returned.
    page.total = passing.size();
    page.pageNumber = query.pageNumber;
    page.data = demoPageOf(passing, query);
    return page;
}

AccountLedgerPage demoAccountLedger(const DemoCashierData &data, qint64 cashAccountId, const JournalQuery &query)
{
    const QString keyword = query.keyword.trimmed().toLower();
    QList<FundJournalEntry> passing;
    for (const FundJournalEntry &entry : data.journals) {
        const QString date = entry.businessDate.left(10);
        if (entry.cashAccountId != cashAccountId || date < query.startDate || date > query.endDate)
            continue;
        if (!demoKeywordFound(keyword, {entry.counterparty, entry.remark, entry.journalNo}))
            continue;
        passing.append(entry);
    }
    // Oldest first is required, not cosmetic: the running balance below adds up in this order.
    std::stable_sort(passing.begin(), passing.end(), [](const FundJournalEntry &a, const FundJournalEntry &b) {
        if (a.businessDate != b.businessDate)
            return a.businessDate < b.businessDate;
        return a.id < b.id;
    });
    // Stays at zero when no balance row belongs to the account.
    Money balance;
    for (const FundBalanceRow &row : data.balances)
        if (row.account.id == cashAccountId)
            balance = row.periodOpeningBalance;
    AccountLedgerPage ledger;
    QList<AccountLedgerRow> rows;
    // All passing rows are computed before the page is cut, so a later page continues the balance
    // of the one before. For the second account, opening 182000 and an IN of 36000 give 218000. A
    // direction that is neither in nor out leaves the balance as it was.
    for (const FundJournalEntry &entry : passing) {
        AccountLedgerRow row;
        row.businessDate = entry.businessDate;
        row.remark = entry.remark;
        row.counterparty = entry.counterparty;
        if (entry.direction == QLatin1String(kDirectionIn))
            row.incomeAmount = entry.amount;
        else if (entry.direction == QLatin1String(kDirectionOut))
            row.expenseAmount = entry.amount;
        balance = balance + row.incomeAmount - row.expenseAmount;
        row.balance = balance;
        ledger.periodIncome += row.incomeAmount;
        ledger.periodExpense += row.expenseAmount;
        rows.append(row);
    }
    ledger.total = rows.size();
    ledger.pageNumber = query.pageNumber;
    ledger.rows = demoPageOf(rows, query);
    return ledger;
}

void addDemoJournal(DemoCashierData &data, const FundJournalDraft &draft)
{
    // Outlives a reset of the samples, and ids keep rising even if the clock steps back. Two
    // creates at a clock reading of 5 ms get 5000 and 5001.
    static qint64 lastId = 0;
    const qint64 nowMs = kestrin::ui::currentDateTime().toMSecsSinceEpoch();
    FundJournalEntry entry;
    // Two creates within one microsecond still get their own ids.
    entry.id = lastId = std::max(nowMs * 1000, lastId + 1);
    entry.journalNo = QStringLiteral("FJ-") + QString::number(nowMs);
    entry.cashAccountId = draft.cashAccountId;
    entry.direction = draft.direction;
    entry.amount = draft.amount;
    entry.businessDate = draft.businessDate;
    entry.counterparty = draft.counterparty;
    entry.remark = draft.remark;
    // Kept when no account has the draft's id; the journal is still added, but no balance row
    // moves.
    entry.accountCode = QStringLiteral("-");
    for (const FundAccount &account : data.accounts)
        if (account.id == draft.cashAccountId)
            entry.accountCode = account.accountCode;
    for (FundBalanceRow &row : data.balances) {
        if (row.account.id != draft.cashAccountId)
            continue;
        const bool in = draft.direction == QLatin1String(kDirectionIn);
        const bool out = draft.direction == QLatin1String(kDirectionOut);
        const Money ending = in ? row.periodEndingBalance + draft.amount : row.periodEndingBalance - draft.amount;
        // The opening balance stays fixed and the change is measured from it. An OUT of 500 on the
        // untouched cash account takes the ending from 2000 to 1500, the change to 1500 - 3200 =
        // -1700 and the outflow from 7000 to 7500.
        row = row.withBalanceTotals(ending - row.periodOpeningBalance, ending,
                                    in ? row.periodInAmount + draft.amount : row.periodInAmount,
                                    out ? row.periodOutAmount + draft.amount : row.periodOutAmount);
    }
    // fetchRecentFundJournals takes its rows from the front without sorting, so a new journal has
    // to go there.
    data.journals.prepend(entry);
}

namespace {

// Suspends the calling coroutine on a timer, so the event loop keeps running meanwhile.
QCoro::Task<> demoWait(int ms) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

}  // namespace

QCoro::Task<> DemoCashierRepository::createFundJournal(FundJournalDraft draft, QPointer<const QObject>)
{
    co_await demoWait(kCreateDelayMs);
    // The data is looked up after the wait; a reference taken before it could be left dangling by
    // a reset.
    addDemoJournal(demoCashierData(), draft);
}

QCoro::Task<FundJournalPage> DemoCashierRepository::fetchFundJournalPage(JournalQuery query)
{
    co_await demoWait(kReadDelayMs);
    co_return demoJournalPage(demoCashierData().journals, query);
}

QCoro::Task<QList<FundJournalEntry>> DemoCashierRepository::fetchRecentFundJournals(int limit)
{
    co_await demoWait(kReadDelayMs);
    // A negative length would make mid return the whole list, so a negative limit is raised to 0
    // and gives none.
    co_return demoCashierData().journals.mid(0, std::max(limit, 0));
}

// The arguments are ignored: disabled accounts are left out whatever the flag, and neither date
// nor page size limits the rows. The enabled flag tested is that of the account copy inside the
// balance row.
QCoro::Task<QList<FundBalanceRow>> DemoCashierRepository::fetchFundBalances(bool, QString, int)
{
    co_await demoWait(kReadDelayMs);
    QList<FundBalanceRow> rows;
    for (const FundBalanceRow &row : demoCashierData().balances)
        if (row.account.enable)
            rows.append(row);
    co_return rows;
}

QCoro::Task<QList<FundAccount>> DemoCashierRepository::fetchFundAccounts(bool, int)
{
    co_await demoWait(kReadDelayMs);
    QList<FundAccount> accounts;
    for (const FundAccount &account : demoCashierData().accounts)
        if (account.enable)
            accounts.append(account);
    co_return accounts;
}

QCoro::Task<AccountLedgerPage> DemoCashierRepository::fetchAccountLedger(qint64 cashAccountId, JournalQuery query)
{
    co_await demoWait(kReadDelayMs);
    co_return demoAccountLedger(demoCashierData(), cashAccountId, query);
}

}  // namespace kestrin::finance
