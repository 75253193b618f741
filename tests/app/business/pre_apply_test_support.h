// The shared fixture of the item-application screen tests: a signed-in session over the fake
// backend, a window with a page stack, and helpers that find, click and type by view key.
#pragma once

#include "support/app_theme.h"
#include "app/backend/session_store.h"
#include "app/business/item_applications/pre_apply_detail_page.h"
#include "app/business/item_applications/pre_apply_form_page.h"
#include "app/business/item_applications/pre_apply_list_page.h"
#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/business/item_applications/pre_apply_workspace.h"
#include "app/business/section/business_pages.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/workbench/business_workbench_page.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/time_of_day_picker.h"
#include "app/ui/theme/theme.h"
#include "business_test_support.h"
#include "fakes/fake_pre_apply_backend.h"
#include "fakes/memory_secure_storage.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::preapply;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakePreApplyBackend;
using kestrin::fakes::FakeRequest;
namespace ui = kestrin::ui;

namespace pre_apply_test {

// Sets up signed-in screens in a test and operates them the way a user would, by object name and
// mouse click. A test makes a session store from the fake server, builds a host with its window
// and page stack, pushes pages onto it and then drives them through the click and type helpers.
// Replies arrive through the event loop, so results are waited for rather than read straight after
// an action. What was sent is read back from the fake server's request log.
inline std::shared_ptr<kestrin::backend::SessionStore> preApplyStore(FakeBackend &server)
{
    kestrin::testing::applyAppThemeOnce();
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    // The current organisation id has to match an entry of orgList; here both are 100.
    store->applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"1001","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"研发部","spaceType":"STANDARD"}]})"),
                            "zs", server.baseUrl());
    return store;
}

// The window with a page stack, the list or another page pushed over its root.
struct PreApplyHost
{
    // Declared before the recorder because the recorder is built on its address. Members are
    // destroyed in reverse order, so the recorder goes before the window it watches.
    QWidget window;
    // Every notice shown over the window: a test waits on this, not on the bar still being up.
    kestrin::testing::SnackRecorder snacks{&window};
    ui::PageStack *stack;

    PreApplyHost()
    {
        window.resize(1100, 820);
        stack = new ui::PageStack(&window);
        stack->setGeometry(0, 0, 1100, 820);
        stack->setRootPage(new QWidget);
        window.show();
    }
    ~PreApplyHost()
    {
        // End the pages' waits while the event loop can still deliver them.
        stack->popToRoot();
        // processEvents alone does not deliver deleteLater events, so they are sent explicitly.
        // Several rounds are run because deleting one object can post further deletions.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    template <typename Page>
    Page *push(Page *page)
    {
        stack->push(page);
        QApplication::processEvents();
        return page;
    }
    // Gives null when the top page is of another type, so a test can use it to ask which page is
    // showing.
    template <typename Page>
    Page *top() const { return qobject_cast<Page *>(stack->topPage()); }
    QString snackText() const
    {
        auto *label = window.findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
        return label ? label->text() : QString();
    }
};

inline bool preApplyWait(const std::function<bool()> &condition, int ms = 5000) { return kestrin::testing::waitFor(condition, ms); }

// Matches the end of the path, so a base URL prefix does not matter, and keeps the order of the
// server's log.
inline QList<FakeRequest> preApplyRequests(FakeBackend &server, const QString &method, const QString &suffix)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : server.requests())
        if (request.method == method.toLatin1() && request.path.endsWith(suffix))
            found.append(request);
    return found;
}

inline void clickPreApplyCard(PreApplyListPage *page, int row, std::optional<PreApplyCardAction> action = std::nullopt)
{
    auto *view = page->findChild<QListView *>(QStringLiteral("desktop-pre-apply-cards"));
    const QModelIndex index = view->model()->index(row, 0);
    // The row has to be scrolled into view first: the click point comes from its visual rectangle,
    // which is in viewport coordinates.
    view->scrollTo(index);
    QApplication::processEvents();
    const PreApplyCardGeometry g = PreApplyCardDelegate::geometry(page->model().item(row), view->visualRect(index));
    // The delegate paints the card's buttons, so there is no widget to look up. If the card does
    // not offer the requested action, the click stays on the title.
    QPoint point = g.title.center();
    if (action)
        for (const auto &[kind, rect] : g.actions)
            if (kind == *action)
                point = rect.center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

inline QPushButton *preApplyButton(QWidget *root, const QString &key) { return root->findChild<QPushButton *>(key); }

inline void typePreApplyText(QWidget *root, const QString &key, const QString &text)
{
    auto *input = root->findChild<PreApplyTextInput *>(key);
    // A failed ASSERT leaves this helper but not the calling test, which runs on with the field
    // untyped.
    ASSERT_TRUE(input) << key.toStdString();
    input->setText(text);
}

// A new leave application pushed over the host's root, with its title and reason typed.
inline PreApplyFormPage *pushTypedLeaveForm(PreApplyHost &host, std::shared_ptr<kestrin::backend::SessionStore> store,
                                            const QString &title, const QString &reason)
{
    PreApplyFormInputs inputs;
    inputs.store = std::move(store);
    inputs.applyType = QStringLiteral("LEAVE");
    auto *form = host.push(new PreApplyFormPage(inputs));
    typePreApplyText(form, "pre-apply-field-title", title);
    typePreApplyText(form, "pre-apply-field-summary", reason);
    return form;
}

inline QWidget *preApplyDialog(const QString &key)
{
    // A dialog is a window of its own, so it is sought among the top-level widgets. Hidden ones
    // are skipped.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == key && widget->isVisible())
            return widget;
    return nullptr;
}

}  // namespace pre_apply_test
