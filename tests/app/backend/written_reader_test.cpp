// The read that decides a lost create, over a paged list on the fake backend: earlier identical
// documents, a create found on a later page, a page that fails, every field compared, and the ids
// a create's list shows before it is sent.
#include "app/backend/change_ledger.h"
#include "app/backend/written_reader.h"
#include "app/ui/format/clock.h"
#include "backend_test_support.h"
#include "fakes/fake_http_server.h"

#include <QUrlQuery>

using namespace kestrin::backend;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

const char *const kClaimsPath = "/claims/page";
const Json kSentClaim = Json::parse(R"({"title":"差旅","amount":"800.00","payee":"张三","lines":[{"item":"车票","amount":300}]})");

Json claimWithId(int id, Json claim = kSentClaim)
{
    claim["id"] = id;
    return claim;
}

// Rows served page by page ("pageNumber" from 0, "pageSize"), with the total; a page may fail.
struct ClaimList
{
    FakeBackend server;
    Json rows = Json::array();
    int failingPage = -1;

    ClaimList()
    {
        server.handle("GET", kClaimsPath, [this](const FakeRequest &request) {
            const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
            const int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt();
            if (page == failingPage)
                return FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙"));
            Json slice = Json::array();
            for (int i = page * size; i < int(rows.size()) && i < (page + 1) * size; ++i)
                slice.push_back(rows[std::size_t(i)]);
            return FakeResponse::json(Json{{"code", 0}, {"data", slice}, {"total", rows.size()}});
        });
    }

    // Sixty others first, so that what follows is on the second page.
    void crowd()
    {
        for (int id = 1; id <= 60; ++id)
            rows.push_back(Json{{"id", id}, {"title", "其他"}, {"amount", id}});
    }

    ApiClientPtr client()
    {
        ApiClientPtr made = newApiClient(server.baseUrl());
        made->setTimeouts(kestrin::testing::loopbackTimeouts());
        return made;
    }
};

CreatedList claimList()
{
    CreatedList list;
    list.path = QString::fromLatin1(kClaimsPath);
    list.pageName = QStringLiteral("pageNumber");
    list.sizeName = QStringLiteral("pageSize");
    list.firstPage = 0;
    return list;
}

CreateReadOutcome readClaim(ApiClientPtr client, std::optional<QSet<QString>> listedBefore, Json sent = kSentClaim)
{
    return waitForTask(readWhetherCreated(std::move(client), claimList(),
                                          rowShowsNow([sent](const Json &row) { return recordShows(sent, row); }),
                                          std::move(listedBefore)));
}

QSet<QString> idsUpTo(int last)
{
    QSet<QString> ids;
    for (int id = 1; id <= last; ++id)
        ids.insert(QString::number(id));
    return ids;
}

}  // namespace

TEST(WrittenReader, DecidesALostCreateOnlyByADocumentNotListedBefore)
{
    struct Case
    {
        const char *name;
        QList<int> twinsAt;     // ids of documents identical to what was sent, after the crowd (0: none named)
        int listedBeforeUpTo;   // ids 1..n listed before the send; -1: no read before the send
        int failingPage;
        CreateFinding finding;
        const char *id;
    };
    const Case cases[] = {
        {"an earlier identical claim, nothing new", {61}, 61, -1, CreateFinding::notWritten, ""},
        {"an earlier identical claim, no read before the send", {61}, -1, -1, CreateFinding::undecided, ""},
        {"the new claim beside its earlier twin", {61, 62}, 61, -1, CreateFinding::written, "62"},
        {"the new claim on the second page", {61}, 60, -1, CreateFinding::written, "61"},
        {"no claim like it, no read before the send", {}, -1, -1, CreateFinding::notWritten, ""},
        {"the second page fails", {61}, 60, 1, CreateFinding::undecided, ""},
        {"the second page fails, nothing like it on the first", {}, 60, 1, CreateFinding::undecided, ""},
        {"a claim like it that names no id", {0}, 60, -1, CreateFinding::undecided, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClaimList list;
        list.crowd();
        for (const int id : c.twinsAt)
            list.rows.push_back(id ? claimWithId(id) : kSentClaim);
        list.failingPage = c.failingPage;
        const std::optional<QSet<QString>> before =
            c.listedBeforeUpTo < 0 ? std::nullopt : std::optional(idsUpTo(c.listedBeforeUpTo));
        const CreateReadOutcome outcome = readClaim(list.client(), before);
        EXPECT_EQ(outcome.finding, c.finding);
        EXPECT_EQ(outcome.id, QString::fromUtf8(c.id));
        EXPECT_EQ(bool(outcome.failure), c.failingPage >= 0);
    }
}

// A new claim that differs from what was sent in any one field, nested rows included, is not it.
TEST(WrittenReader, EveryFieldSentIsCompared)
{
    const std::pair<const char *, Json> differing[] = {
        {"title", "会议"}, {"amount", "800.01"}, {"payee", "李四"},
        {"lines", Json::parse(R"([{"item":"车票","amount":301}])")},
        {"lines", Json::parse(R"([{"item":"车票","amount":300},{"item":"住宿","amount":1}])")},
    };
    for (const auto &[field, value] : differing) {
        SCOPED_TRACE(field);
        ClaimList list;
        Json stored = claimWithId(1);
        stored[field] = value;
        list.rows.push_back(stored);
        EXPECT_EQ(readClaim(list.client(), QSet<QString>()).finding, CreateFinding::notWritten);
    }
    ClaimList unchanged;
    Json spelled = claimWithId(1);
    spelled["amount"] = 800;  // the same figure spelt as a number
    unchanged.rows.push_back(spelled);
    EXPECT_EQ(readClaim(unchanged.client(), QSet<QString>()).finding, CreateFinding::written);
}

// A create that names its list has the ids that list shows read before it goes out, kept with its
// entry; when that read fails the create is sent all the same, with no ids kept.
TEST(WrittenReader, ACreateKeepsWhatItsListShowedBeforeTheSend)
{
    for (const bool listFails : {false, true}) {
        SCOPED_TRACE(listFails ? "the list fails" : "the list reads");
        ClaimList list;
        list.crowd();
        list.rows.push_back(claimWithId(61));
        list.failingPage = listFails ? 0 : -1;
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        list.server.respond("POST", QStringLiteral("/claims"), dropped);
        const ApiClientPtr client = list.client();
        ChangeRequest change{{QStringLiteral("claim:new")}, QStringLiteral("提交报销"), nullptr};
        change.listedIn = claimList();
        EXPECT_TRUE(kestrin::backend::testing::exceptionOf(postChange(*client, change, QStringLiteral("/claims"), {}, kSentClaim)));
        const ChangeEntry *entry = client->changes()->entryFor(QStringLiteral("claim:new"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->status, ChangeStatus::outcomeUnknown);
        EXPECT_EQ(list.server.requestsTo(QStringLiteral("/claims")).size(), 1);
        if (listFails) {
            EXPECT_FALSE(entry->listedBefore.has_value());
            continue;
        }
        ASSERT_TRUE(entry->listedBefore.has_value());
        EXPECT_EQ(*entry->listedBefore, idsUpTo(61));
        // Both pages were read, and before the create went out.
        const QStringList traffic = list.server.traffic();
        EXPECT_LT(traffic.lastIndexOf(QRegularExpression(QStringLiteral("^> .*/claims/page"))),
                  traffic.indexOf(QRegularExpression(QStringLiteral("^> .*/claims$"))));
        EXPECT_EQ(list.server.requestsTo(QString::fromLatin1(kClaimsPath)).size(), 2);
    }
}

// A newest-first list that tells when each row was made is read only down to its first page of rows
// from before the send, and those rows are never compared: an identical earlier claim there proves
// nothing, whether or not the ids before the send are known. The read before a send stops alike.
TEST(WrittenReader, ANewestFirstListIsReadOnlyDownToTheRowsFromBeforeTheSend)
{
    constexpr qint64 kSentAt = 1'700'000'000'000;
    constexpr qint64 kMinute = 60'000;
    struct Case
    {
        const char *name;
        std::optional<qint64> newRowMadeAt;  // an identical claim on top, made then; none: nothing new
        bool idsKnown;
        CreateFinding finding;
        const char *id;
    };
    const Case cases[] = {
        {"the new claim on top", kSentAt + kMinute, true, CreateFinding::written, "1000"},
        {"nothing new", std::nullopt, true, CreateFinding::notWritten, ""},
        {"nothing new, ids before unknown", std::nullopt, false, CreateFinding::notWritten, ""},
        {"a twin from just before the send, ids before unknown", kSentAt - 5 * kMinute, false, CreateFinding::undecided, ""},
    };
    CreatedList list = claimList();
    list.newestFirst = true;
    list.madeAtOf = [](const Json &row) -> std::optional<qint64> {
        const Json &at = jsonAt(row, "madeAt");
        return at.is_number_integer() ? std::optional<qint64>(at.get<qint64>()) : std::nullopt;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClaimList claims;
        if (c.newRowMadeAt) {
            Json made = claimWithId(1000);
            made["madeAt"] = *c.newRowMadeAt;
            claims.rows.push_back(made);
        }
        for (int id = 500; id >= 1; --id) {
            Json earlier = claimWithId(id);
            earlier["madeAt"] = kSentAt - 3 * 24 * 60 * kMinute - (500 - id) * kMinute;
            claims.rows.push_back(earlier);
        }
        std::optional<QSet<QString>> before;
        if (c.idsKnown) {
            const kestrin::ui::ClockOverride clock(QDateTime::fromMSecsSinceEpoch(kSentAt));
            ClaimList beforeSend;
            beforeSend.rows = Json(claims.rows.begin() + (c.newRowMadeAt ? 1 : 0), claims.rows.end());
            before = waitForTask(readListedIds(*beforeSend.client(), list));
            EXPECT_EQ(beforeSend.server.requestsTo(QString::fromLatin1(kClaimsPath)).size(), 1) << "the read before the send";
        }
        const CreateReadOutcome outcome = waitForTask(readWhetherCreated(
            claims.client(), list, rowShowsNow([](const Json &row) { return recordShows(kSentClaim, row); }), before, kSentAt));
        EXPECT_EQ(outcome.finding, c.finding);
        EXPECT_EQ(outcome.id, QString::fromUtf8(c.id));
        EXPECT_EQ(claims.server.requestsTo(QString::fromLatin1(kClaimsPath)).size(), 1) << "pages read by the check";
    }
}

// The read before a create does not hold the save back for a long list: past its page bound it
// counts as failed (the create then goes with no ids kept), where the check itself reads on.
TEST(WrittenReader, TheReadBeforeASendStopsAtItsPageBound)
{
    ClaimList list;
    for (int id = 1; id <= 50 * kListedBeforeMostPages + 1; ++id)
        list.rows.push_back(Json{{"id", id}, {"title", "其他"}, {"amount", id}});
    list.rows.push_back(claimWithId(9000));
    CreatedList claims = claimList();
    claims.pageSize = 50;
    const ApiClientPtr client = list.client();
    EXPECT_TRUE(kestrin::backend::testing::exceptionOf(readListedIds(*client, claims)));
    EXPECT_EQ(list.server.requestsTo(QString::fromLatin1(kClaimsPath)).size(), kListedBeforeMostPages);
    const CreateReadOutcome outcome = waitForTask(readWhetherCreated(
        client, claims, rowShowsNow([](const Json &row) { return recordShows(kSentClaim, row); }), QSet<QString>{}));
    EXPECT_EQ(outcome.finding, CreateFinding::written);
    EXPECT_EQ(outcome.id, QStringLiteral("9000"));
}

// A list said to be newest first that gives its rows oldest first is read to the end: stopping at
// its first page of old rows would miss the new claim at the bottom and call it not written.
TEST(WrittenReader, AListOutOfItsSaidOrderIsReadToTheEnd)
{
    constexpr qint64 kSentAt = 1'700'000'000'000;
    constexpr qint64 kMinute = 60'000;
    CreatedList list = claimList();
    list.newestFirst = true;
    list.madeAtOf = [](const Json &row) -> std::optional<qint64> {
        const Json &at = jsonAt(row, "madeAt");
        return at.is_number_integer() ? std::optional<qint64>(at.get<qint64>()) : std::nullopt;
    };
    ClaimList claims;
    for (int id = 1; id <= 120; ++id) {
        Json earlier = claimWithId(id);
        earlier["madeAt"] = kSentAt - 3 * 24 * 60 * kMinute + id * kMinute;
        claims.rows.push_back(earlier);
    }
    Json made = claimWithId(1000);
    made["madeAt"] = kSentAt + kMinute;
    claims.rows.push_back(made);
    const CreateReadOutcome outcome = waitForTask(readWhetherCreated(
        claims.client(), list, rowShowsNow([](const Json &row) { return recordShows(kSentClaim, row); }), idsUpTo(120), kSentAt));
    EXPECT_EQ(outcome.finding, CreateFinding::written);
    EXPECT_EQ(outcome.id, QStringLiteral("1000"));
}
