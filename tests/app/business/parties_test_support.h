#pragma once
// Helpers of the party and contract tests: a signed-in business session on the fake parties
// backend and a window with a page stack that pages are pushed on.

#include "app/backend/session_store.h"
#include "app/business/section/business_pages.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/theme/theme.h"
#include "business_test_support.h"
#include "fakes/fake_parties_backend.h"
#include "fakes/memory_secure_storage.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <vector>

namespace kestrin::business::testing {

using fakes::FakePartiesBackend;

// A window holding a page stack, signed in on the server; pages are pushed over its root.
struct PartiesHost
{
    explicit PartiesHost(fakes::FakeBackend &server)
    {
        static const bool themed = [] {
            ui::applyTheme(*qApp);
            registerBusinessPages();
            return true;
        }();
        Q_UNUSED(themed);
        auto store = std::make_shared<backend::SessionStore>(std::make_shared<fakes::MemorySecureStorage>());
        store->applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"u1","name":"张三","account":"zs"},
            "orgList":[{"id":"100","name":"星河科技","spaceType":"STANDARD"}]})"),
                                "zs", server.baseUrl());
        session = std::make_unique<BusinessSession>(store, QStringLiteral("scope"));
        stack = new ui::PageStack(&window);
        stack->setRootPage(new QWidget);
        window.resize(1280, 860);
        stack->resize(window.size());
        window.show();
    }

    // Closes every pushed page, so that nothing waits for a page any more.
    ~PartiesHost()
    {
        stack->popToRoot();
        // The popped pages end their pushes on the next turns of the loop.
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            return std::all_of(pushes.begin(), pushes.end(), [](const auto &push) { return push->has_value(); });
        })) << "a popped page never ended its push";
    }

    // Pushes the page and leaves the push running; its result lands in `result` (kept on the heap:
    // the push may finish after the host has gone).
    template <typename Page>
    Page *push(Page *page)
    {
        result = std::make_shared<std::optional<QVariant>>();
        pushes.push_back(result);
        auto run = [](ui::PageStack *stack, QWidget *page, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await stack->push(page);
        };
        run(stack, page, result);
        QApplication::processEvents();
        return page;
    }

    // The window narrowed to a phone's width and the form's compact presentation of the record pushed.
    QWidget *pushCompactForm(BusinessPageId form, qint64 recordId)
    {
        window.resize(420, 860);
        stack->resize(window.size());
        BusinessPageRequest request{form, session.get()};
        request.recordId = recordId;
        request.desktop = false;
        return push(createBusinessPage(request));
    }

    QWidget *top() const { return stack->currentWidget(); }

    // Every push this host started, so that its end waits for each of them.
    std::vector<std::shared_ptr<std::optional<QVariant>>> pushes;
    QWidget window;
    // Every notice shown over the window: a test waits on this, not on the bar still being up.
    kestrin::testing::SnackRecorder snacks{&window};
    std::unique_ptr<BusinessSession> session;
    ui::PageStack *stack;
    std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
};

template <typename T = QWidget>
T *findIn(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// What a user's choice in a drop-down does: the entry becomes current and is reported as chosen.
inline void chooseFormEntry(QComboBox *box, const QVariant &data)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findData(data);
    ASSERT_GE(index, 0) << data.toString().toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Replaces the input's text as a user types it, through the input method as Chinese text arrives.
inline void replaceFormText(QLineEdit *edit, const QString &text)
{
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QApplication::sendEvent(edit, &typing);
}

// The text of the snack bar shown over the window now; "" when none is shown. A wait for a notice
// uses the host's snacks instead: a bar goes after a few seconds or when a newer one replaces it.
inline QString snackShown(QWidget &window)
{
    // The newest shown bar: an older one may still be on its way out.
    const QList<QLabel *> labels = window.findChildren<QLabel *>("desktop-snack-bar-text");
    for (auto it = labels.crbegin(); it != labels.crend(); ++it) {
        if ((*it)->isVisible())
            return (*it)->text();
    }
    return QString();
}

// The visible dialog of that view key, waited for up to 2 s.
inline QDialog *visibleDialog(const QString &key)
{
    QDialog *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == key && w->isVisible())
                found = qobject_cast<QDialog *>(w);
        return found != nullptr;
    }, 2000));
    return found;
}

}  // namespace kestrin::business::testing
