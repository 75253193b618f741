// A MessageCentrePage in a window against the fake message-centre backend, with helpers that find
// list rows by their view key and click them where they are drawn.
#pragma once

#include "app/message_centre/views/keyed_list_model.h"
#include "app/message_centre/views/message_centre_page.h"
#include "fakes/fake_message_centre_backend.h"
#include "support/snack_recorder.h"

#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrin::centre_testing {

using Json = nlohmann::ordered_json;

struct CentrePageFixture : ::testing::Test {
    fakes::FakeHttpServer server;
    std::shared_ptr<fakes::FakeCentreData> data = std::make_shared<fakes::FakeCentreData>();
    std::unique_ptr<QWidget> window;
    message_centre::MessageCentrePage *page = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        fakes::routeMessageCentreSnapshot(server, data);
        fakes::routeFriendCalls(server, data);
    }

    // Opens the page width × height (in desktop mode unless told) for an enterprise user unless told.
    void openPage(int width, int height = 640, bool personal = false, bool withSession = true, bool desktopMode = true)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        message_centre::MessageCentreInputs inputs;
        if (withSession)
            inputs.session.connection = backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), {}};
        inputs.session.user.id = QStringLiteral("7");
        inputs.session.user.name = QStringLiteral("张三");
        inputs.session.user.spaceType = personal ? QStringLiteral("PERSONAL") : QStringLiteral("STANDARD");
        inputs.session.sessionKey = backend::sessionScopeKey(inputs.session.connection);
        inputs.desktopMode = desktopMode;
        page = new message_centre::MessageCentrePage(std::move(inputs), window.get());
        page->resize(width, height);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kestrin::testing::kWaitCeilingMs));
        if (withSession)
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state()->data().loading; }, 5000));
        server.clearRequests();
    }

    void resizePage(int width, int height = 640)
    {
        window->resize(width, height);
        page->resize(width, height);
        QCoreApplication::processEvents();
    }

    message_centre::MessageCentreState *state() const { return page->state(); }

    // Runs a quiet refresh and waits until its snapshot is applied.
    void waitForRefresh()
    {
        QSignalSpy applied(state(), &message_centre::MessageCentreState::snapshotApplied);
        state()->refreshAll(false);
        ASSERT_TRUE(applied.wait(kestrin::testing::kWaitCeilingMs));
    }

    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    // The model index of a list's row by its view key; invalid when not listed.
    static QModelIndex rowIndex(QAbstractItemView *view, const QString &viewKey)
    {
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(message_centre::kViewKeyRole).toString() == viewKey)
                return index;
        }
        return {};
    }

    static QStringList viewKeys(QAbstractItemView *view)
    {
        QStringList keys;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            keys.append(view->model()->index(row, 0).data(message_centre::kViewKeyRole).toString());
        return keys;
    }

    // Clicks a row found by its view key at the given point of its rectangle (its centre by default).
    static bool clickRow(QAbstractItemView *view, const QString &viewKey, Qt::MouseButton button = Qt::LeftButton,
                         std::optional<QPoint> offset = std::nullopt)
    {
        const QModelIndex index = rowIndex(view, viewKey);
        if (!index.isValid())
            return false;
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        const QPoint at = offset ? rect.topLeft() + *offset : QPoint(rect.center().x(), rect.top() + 20);
        QTest::mouseClick(view->viewport(), button, {}, at);
        return true;
    }

    // Types text the way an input method commits it (also text QTest cannot type key by key).
    static void typeText(QWidget *field, const QString &text)
    {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(field, &commit);
    }

    kestrin::testing::SnackRecorder snacks;
};

}  // namespace kestrin::centre_testing
