/*
 * Builds a page state on fake routes and keeps what it tells its host. ReceivedFixture fills the
 * fakes with two subjects and three rows, and startedState makes a state on the shared repository
 * and waits out its first load. Host and repository outlive the states a test makes, so several
 * states, one after another or side by side, share one ledger and one list of messages. A test
 * that changes the fakes' data does so before startedState, or reloads afterwards.
 */
#pragma once
// What the received-invoice state and page tests share: the invoice fake with a general and a
// small-scale subject, the received routes, a live repository with short limits and a host that
// records what the state asks of its page.

#include "app/finance/received_invoice/received_invoices_page_state.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_received_invoice_backend.h"
#include "../invoice/invoice_test_support.h"
#include "support/eventually.h"

namespace received_testing {

using namespace invoice_testing;
using kestrin::fakes::FakeReceivedInvoiceBackend;

inline constexpr const char *kGeneralSubject = "91310000GEN00001";
inline constexpr const char *kSmallSubject = "91310000SML00002";

// 2026-12-17 10:30 local: the range starts 2026-12-01 and ends 2026-12-17 (local midnights).
inline QDateTime pinnedNow() { return QDateTime(QDate(2026, 12, 17), QTime(10, 30)); }
inline QString midnightMs(QDate date) { return QString::number(date.startOfDay().toMSecsSinceEpoch()); }
inline QString rangeQuery()
{
    return "invoiceDateStart=" + midnightMs(QDate(2026, 12, 1)) + "&invoiceDateEnd=" + midnightMs(QDate(2026, 12, 17));
}

// Rows "1" … "n": even ids selectable (AVAILABLE, deductible), validTaxAmount 10.50 for "2", 0 for
// the others (taxAmount 3.20).
inline Json receivedRows(int count)
{
    Json rows = Json::array();
    // Ids start at 1, so records()[1] is invoice "2", the first that can be ticked, and
    // records()[3] is "4", which needs a count of four or more.
    for (int i = 1; i <= count; ++i) {
        const bool selectable = i % 2 == 0;
        rows.push_back(Json{{"id", std::to_string(i)},
                            {"sellerName", "供应商" + std::to_string(i)},
                            {"electronicInvoiceNo", "2632000000" + std::to_string(i)},
                            {"amountWithTax", "106.00"},
                            {"taxAmount", "3.20"},
                            {"validTaxAmount", i == 2 ? "10.50" : "0"},
                            {"deductible", selectable},
                            {"deductionStatus", selectable ? "AVAILABLE" : "SELECTED"},
                            {"invalidFlag", "NOT_DESTROY"},
                            {"redFlag", "NOT_RED"}});
    }
    return rows;
}

struct RecordingHost : kestrin::finance::ReceivedInvoicesPageHost
{
    struct Message
    {
        QString text;
        bool isError;
        bool operator==(const Message &) const = default;
    };
    QList<Message> messages;
    // Set this before submitting: the question is answered at once, with no pause in which a test
    // could change it. An empty value is a question dismissed without an answer.
    std::optional<bool> answer = true;
    QStringList questions;
    QStringList previews;  // "name|path|mime"

    void showReceivedInvoiceMessage(const QString &text, bool isError) override { messages.append({text, isError}); }
    QCoro::Task<std::optional<bool>> confirmDeductionSelection(QString text) override
    {
        questions.append(text);
        co_return answer;
    }
    QCoro::Task<> previewReceivedInvoiceFile(QString name, QString path, QString mimeType) override
    {
        previews.append(name + "|" + path + "|" + mimeType);
        co_return;
    }
    // Text and kind must both match. A check that a message was not seen rules out just the one
    // kind asked for, so an error with the same text would go unnoticed.
    bool saw(const QString &text, bool isError = false) const { return messages.contains(Message{text, isError}); }
};

class ReceivedFixture : public ::testing::Test
{
protected:
    ReceivedFixture()
    {
        // The default subject stands second, so a state that simply took the first would show it.
        invoices.subjects = Json::array({Json{{"taxpayerNum", kSmallSubject}, {"subjectName", "小规模公司"}, {"taxpayerType", "SMALL_SCALE"}},
                                         Json{{"taxpayerNum", kGeneralSubject}, {"subjectName", "一般纳税人公司"},
                                              {"taxpayerType", "GENERAL"}, {"defaultSubject", true}}});
        received.invoices = receivedRows(3);
        received.summary = Json{{"invoiceCount", 3}, {"noTaxAmount", "300"}, {"taxAmount", "9.60"}, {"amountWithTax", "318"}};
    }

    // Both flags are turned, which keeps exactly one default. Call it before the state loads its
    // subjects.
    void useSmallScaleSubject() { invoices.subjects[1]["defaultSubject"] = false; invoices.subjects[0]["defaultSubject"] = true; }

    // A started state whose first load has ended.
    std::unique_ptr<kestrin::finance::ReceivedInvoicesPageState> startedState()
    {
        auto state = std::make_unique<kestrin::finance::ReceivedInvoicesPageState>(repository, &host);
        // Polls follow each other after 5 ms to keep tests short; a test that must act between two
        // polls sets a longer interval on the state it gets back.
        state->setPollIntervalMs(5);
        state->initReceivedInvoicesPage();
        const bool settled = kestrin::testing::waitFor(
            [&] { return !state->loadingSubjects() && !state->loadingList(); }, 5000);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(settled);
        return state;
    }

    // Declared first, so the pinned time is in force before the other members are made and until
    // they are gone.
    kestrin::ui::ClockOverride clock{pinnedNow()};
    FakeBackend server;
    FakeInvoiceBackend invoices{server};
    FakeReceivedInvoiceBackend received{server};
    std::shared_ptr<kestrin::finance::HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    RecordingHost host;
};

}  // namespace received_testing
