// A message centre state of an enterprise user on the fake backend with its AI controller, for the
// AI assistant's tests.
#pragma once

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_assistant.h"
#include "app/message_centre/message_centre_state.h"
#include "fakes/fake_ai_backend.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace kestrin::testing {

inline message_centre::CentreSession aiTestSession(fakes::FakeBackend &server, const QString &spaceType = QStringLiteral("STANDARD"))
{
    message_centre::CentreSession session;
    session.connection.baseUrl = server.baseUrl();
    session.connection.token = QStringLiteral("token-1");
    session.connection.tenantId = QStringLiteral("t1");
    session.user.id = QStringLiteral("u1");
    session.user.name = QStringLiteral("王小明");
    session.user.currentOrgId = QStringLiteral("org-1");
    session.user.spaceType = spaceType;
    session.sessionKey = QStringLiteral("key-") + spaceType;
    return session;
}

struct AiAssistantFixture : ::testing::Test {
    fakes::FakeBackend server;
    fakes::FakeAiBackend ai{server};
    QWidget host;
    kestrin::testing::SnackRecorder snacks{&host};
    std::unique_ptr<message_centre::MessageCentreState> centre;
    assistant::AiConversationController *controller = nullptr;
    std::shared_ptr<message_centre::AiAssistantOperations> operations;
    qint64 micros = 1'700'000'000'000'000;

    void SetUp() override
    {
        host.resize(480, 720);
        host.show();  // snack bars and dialogs show over it
        makeCentre(aiTestSession(server));
    }

    void makeCentre(message_centre::CentreSession session, bool aiOnly = true)
    {
        centre = std::make_unique<message_centre::MessageCentreState>(std::move(session), aiOnly);
        centre->cancelCentreRefreshTimer();
        centre->setHostPage(&host);
        operations = assistant::createAiAssistant(*centre, [] { return QStringLiteral("星河科技"); });
        centre->setAiAssistant(operations);
        controller = &assistant::aiControllerOf(*centre);
        controller->setClock([this] { return std::chrono::system_clock::time_point(std::chrono::microseconds(micros++)); });
    }
    const assistant::AiPaneState &pane() const { return controller->pane(); }
    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return fakes::waitForTask(std::move(task));
    }
    QList<qint64> messageIds() const
    {
        QList<qint64> ids;
        for (const assistant::AiMessage &message : pane().messages)
            ids.append(message.id);
        return ids;
    }
    QList<qint64> conversationIds() const
    {
        QList<qint64> ids;
        for (const assistant::AiConversation &conversation : pane().conversations)
            ids.append(conversation.id);
        return ids;
    }
    // Waits for the reply's stream request and writes its head.
    fakes::HeldResponse *openedStream(int count = 1)
    {
        EXPECT_TRUE(waitFor([&] { return ai.streamCount() >= count && ai.stream(count - 1)->isAttached(); }, 3000));
        fakes::HeldResponse *held = ai.stream(count - 1);
        held->writeHead();
        EXPECT_TRUE(waitFor([&] { return controller->hasRunningReply(); }, 3000));
        return held;
    }
};

}  // namespace kestrin::testing
