/*
 * Builds a running finance centre against an in-process fake server and makes the JSON its lists
 * read. CentreFixture ties a fake backend, the spend fake on top of it and a session store with
 * the server's address together, and start() builds and shows the centre from them. Tests must
 * call start() before finding or clicking widgets, since the lookups go through the centre it
 * makes. The free functions stand apart from the fixture: some shape rows and page replies to be
 * served, others pick the list requests out of what the server received.
 */
#pragma once
// What the finance view tests share: a finance centre over the spend fake, page replies and a
// document row literal.

#include "app/ui/format/date_format.h"
#include "../spend_test_support.h"
#include "app/finance/spending/views/finance_centre.h"
#include "app/finance/spending/views/spend_document_table.h"
#include "app/finance/spending/views/spend_page.h"
#include "app/finance/spending/views/spend_table_model.h"
#include "app/ui/controls/page_stack.h"
#include "support/app_theme.h"
#include "support/eventually.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace finance_view_testing {

using namespace spend_testing;
using kestrin::backend::SignedInUser;
using kestrin::finance::FinanceCentre;
using kestrin::finance::FinanceCentreInputs;
using kestrin::ui::UserRole;

// One kind's first page with these rows, answered after delayMs.
inline FakeResponse pageReply(const Json &rows, int delayMs = 0)
{
    // The total is the number of rows given, so the reply describes a list that ends with its
    // first page.
    FakeResponse reply = FakeResponse::json(
        Json{{"code", 0}, {"msg", "ok"}, {"data", rows}, {"total", rows.size()}, {"pageNumber", 0}});
    reply.delayMs = delayMs;
    return reply;
}

// The code and title come from the id: 7 gives "DOC-7" and "单据7", so rows with different ids can
// be told apart by text.
inline Json spendRow(qint64 id, const char *status, const char *submitTime = "2026-05-08 10:00:00")
{
    return Json{{"id", id}, {"code", "DOC-" + std::to_string(id)}, {"title", "单据" + std::to_string(id)},
                {"status", status}, {"submitTime", submitTime}, {"amount", 100}, {"applicant", "张三"},
                {"department", "研发部"}};
}

// The list row of a document stored just now: its listed fields as the document holds them.
inline Json listedSpendRow(const Json &stored, qint64 id)
{
    Json row = spendRow(id, "approval");
    // Walks the row's own keys, so a stored field the list doesn't carry stays out, and a listed
    // field the document lacks keeps its default. The id and status stay as given here.
    for (auto &[key, value] : row.items())
        if (key != "id" && key != "status" && stored.contains(key))
            value = stored[key];
    // Written after the copy, so it replaces a submitTime held by the document. It is put in the
    // app's held zone, not merely the machine's.
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(kestrin::ui::heldLocalZone());
    row["submitTime"] = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    return row;
}

// The spend list's page requests (the cashier tab asks pages of its own).
inline bool isDocumentPageRequest(const FakeRequest &request)
{
    return request.path.endsWith(QLatin1String("/page")) && !request.path.contains(QLatin1String("/financial/cashier/"))
        && !request.path.contains(QLatin1String("/invoice"));  // the invoice workbench's lists
}

// Goes through everything server.requests() returns, so a test after new requests compares with an
// earlier count.
inline int pageRequests(const FakeBackend &server)
{
    int count = 0;
    for (const FakeRequest &request : server.requests())
        if (isDocumentPageRequest(request))
            ++count;
    return count;
}

// A finance centre of the session, shown at 1280 × 820.
struct CentreFixture
{
    // The order matters: the spend fake and the store are initialised from the server, and the
    // centre, declared last, is destroyed before what it uses.
    FakeBackend server;
    FakeSpendBackend spend{server};
    std::shared_ptr<kestrin::backend::SessionStore> store{spendSession(server.baseUrl())};
    int approvalOpened = 0;
    std::unique_ptr<FinanceCentre> centre;

    FinanceCentre &start(UserRole role = UserRole::employee, kestrin::finance::FinanceCentrePages pages =
                                                                 kestrin::finance::defaultFinanceCentrePages())
    {
        kestrin::testing::applyAppThemeOnce();
        FinanceCentreInputs inputs;
        inputs.store = store;
        inputs.user = user(role);
        inputs.scopeKey = QStringLiteral("space-1");
        // Captures this, so the fixture must not be moved or copied away while the centre lives.
        inputs.openApprovalSection = [this] { ++approvalOpened; };
        inputs.pages = std::move(pages);
        inputs.production = false;
        centre = std::make_unique<FinanceCentre>(std::move(inputs));
        centre->resize(1280, 820);
        centre->show();
        return *centre;
    }

    static SignedInUser user(UserRole role)
    {
        SignedInUser signedIn = spendUser();
        signedIn.role = role;
        return signedIn;
    }

    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        return centre->findChild<T *>(key);
    }

    // ASSERT_NE needs a void function and leaves only this helper, so the calling test runs on
    // after a missing button.
    void click(const QString &key) const
    {
        auto *button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    bool settled() const { return !centre->isLoading(); }
};

}  // namespace finance_view_testing
