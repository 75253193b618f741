/*
 * Answers the message centre's snapshot calls and the friend and notice calls from one shared
 * FakeCentreData. The route handlers share ownership of the data and read it when a request
 * arrives, so edits made between two loads show up in the next answer. A replacement stored for a
 * path takes precedence over the usual answer in both groups of routes.
 */
#include "fakes/fake_message_centre_backend.h"

namespace kestrin::fakes {

namespace {

using Json = nlohmann::ordered_json;

// A replacement keeps its own delay; delayMs slows only the usual answers.
FakeResponse centreAnswer(const FakeCentreData &data, const QString &path, const Json &payload)
{
    FakeResponse response = data.replaced.contains(path) ? data.replaced.value(path) : FakeResponse::envelope(payload);
    if (!data.replaced.contains(path))
        response.delayMs = data.delayMs;
    return response;
}

} // namespace

void routeMessageCentreSnapshot(FakeHttpServer &server, std::shared_ptr<FakeCentreData> data, const QString &contextPath)
{
    // The outer lambda borrows the arguments and is used only during this call. The inner one
    // outlives it and therefore copies the data pointer, the path and the payload function.
    const auto route = [&](QByteArray method, const QString &path, std::function<Json(const FakeCentreData &)> payload) {
        server.route(std::move(method), contextPath + path, [data, path, payload](const FakeRequest &) {
            return centreAnswer(*data, path, payload(*data));
        });
    };
    route("POST", kFakeConversationSyncPath, [](const FakeCentreData &d) { return Json{{"conversations", d.conversations}}; });
    route("GET", kFakeNoticePagePath, [](const FakeCentreData &d) { return d.notices; });
    route("GET", kFakeNoticeUnreadPath, [](const FakeCentreData &d) { return Json(d.noticeUnreadCount); });
    route("GET", kFakeOrgMembersPath, [](const FakeCentreData &d) { return d.orgMembers; });
    route("GET", kFakeFriendsPath, [](const FakeCentreData &d) { return d.friends; });
    route("GET", kFakeIncomingRequestsPath, [](const FakeCentreData &d) { return d.incomingRequests; });
    route("GET", kFakeOutgoingRequestsPath, [](const FakeCentreData &d) { return d.outgoingRequests; });
}

void routeFriendCalls(FakeHttpServer &server, std::shared_ptr<FakeCentreData> data, const QString &contextPath)
{
    // Replacements are keyed without the context path, so it is cut off before the lookup. delayMs
    // is not applied here.
    const auto answer = [data, contextPath](const FakeRequest &request) {
        const QString path = request.path.mid(contextPath.size());
        return data->replaced.contains(path) ? data->replaced.value(path) : FakeResponse::envelope(nullptr);
    };
    server.route("POST", contextPath + QStringLiteral("/im/friends/requests*"), answer);
    server.route("DELETE", contextPath + QStringLiteral("/im/friends/*"), answer);
    server.route("POST", contextPath + QStringLiteral("/im/conversations/direct-scope"), answer);
    server.route("GET", contextPath + QStringLiteral("/im/friends/search"), answer);
    server.route("GET", contextPath + QStringLiteral("/im/users/*"), answer);
    // This pattern also matches the notice page and the unread count. The snapshot must be routed
    // after it, as the latest route wins.
    server.route("GET", contextPath + QStringLiteral("/im/systemNotice/*"), answer);
    server.route("POST", contextPath + QStringLiteral("/im/systemNotice/*"), answer);
    // The snapshot's own notice reads stay theirs.
    routeMessageCentreSnapshot(server, data, contextPath);
}

Json fakeConversation(const QString &channelId, int channelType, qint64 unread, qint64 lastMsgSeq,
                      qint64 timestampSeconds, const QString &title)
{
    Json conversation{{"channelId", channelId.toStdString()},
                      {"channelType", channelType},
                      {"unread", unread},
                      {"lastMsgSeq", lastMsgSeq},
                      {"timestamp", timestampSeconds}};
    // Without a title the "peer" key is left out altogether, rather than sent with an empty name.
    if (!title.isEmpty())
        conversation["peer"] = Json{{"name", title.toStdString()}};
    return conversation;
}

} // namespace kestrin::fakes
