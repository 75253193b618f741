// What the tests of the project and sales-order detail share: the project of two milestones on the
// fake sales backend, a wait for a page's load, and whether a text is shown.
#pragma once

#include "app/ui/controls/elided_label.h"
#include "fakes/fake_sales_backend.h"
#include "parties_test_support.h"

#include <QApplication>
#include <QLabel>

namespace kestrin::business::testing {

// Project 7, approved and running, of milestones 31 "联调" (needs acceptance) and 32 "上线".
inline void projectFixture(fakes::FakeSalesBackend &server)
{
    server.projects[7] = json(R"({"id":7,"projectNo":"XM-7","projectName":"智慧园区","partyName":"星河科技","totalAmount":5000,
        "approvalStatus":{"code":3,"value":"已通过"},"projectStatus":{"code":3,"value":"执行中"},
        "milestones":[{"id":31,"milestoneName":"联调","progressPercent":40,"status":2,"acceptanceRequired":true,"planEndDate":"2025-06-01"},
                      {"id":32,"milestoneName":"上线","progressPercent":0,"status":1}]})");
}

template <typename Page>
Page *waitLoaded(Page *page)
{
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page->loading(); }, 3000));
    QApplication::processEvents();
    return page;
}

// Whether a label under root shows the text whole (an elided one by its full text).
inline bool salesShowsText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        const auto *elided = qobject_cast<ui::ElidedLabel *>(label);
        if ((elided ? elided->fullText() : label->text()) == text && label->isVisibleTo(root))
            return true;
    }
    return false;
}

// The requests of one method to path, in order.
inline QList<fakes::FakeRequest> salesRequestsBy(const fakes::FakeSalesBackend &server, const char *method, const QString &path)
{
    QList<fakes::FakeRequest> found;
    for (const fakes::FakeRequest &request : server.requestsTo(path))
        if (request.method == method)
            found.append(request);
    return found;
}

}  // namespace kestrin::business::testing
