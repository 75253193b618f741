#pragma once
// The message centre's backend on a FakeHttpServer: the seven snapshot calls answered from data a
// test edits between loads, per-path replacements (failures, delays, silence), and the request log
// of the server underneath.

#include "fakes/fake_http_server.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QString>

#include <memory>

namespace kestrin::fakes {

struct FakeCentreData
{
    nlohmann::ordered_json conversations = nlohmann::ordered_json::array();
    nlohmann::ordered_json notices = nlohmann::ordered_json::array();
    qint64 noticeUnreadCount = 0;
    nlohmann::ordered_json orgMembers = nlohmann::ordered_json::array();
    nlohmann::ordered_json friends = nlohmann::ordered_json::array();
    nlohmann::ordered_json incomingRequests = nlohmann::ordered_json::array();
    nlohmann::ordered_json outgoingRequests = nlohmann::ordered_json::array();
    // Every snapshot answer waits this long.
    int delayMs = 0;
    // Replaces the answer of one path (as FakeRequest::path gives it) while set.
    QHash<QString, FakeResponse> replaced;
};

inline const QString kFakeConversationSyncPath = QStringLiteral("/im/conversations/sync");
inline const QString kFakeNoticePagePath = QStringLiteral("/im/systemNotice/page");
inline const QString kFakeNoticeUnreadPath = QStringLiteral("/im/systemNotice/unread-count");
inline const QString kFakeOrgMembersPath = QStringLiteral("/userOrg/page");
inline const QString kFakeFriendsPath = QStringLiteral("/im/friends");
inline const QString kFakeIncomingRequestsPath = QStringLiteral("/im/friends/requests/incoming");
inline const QString kFakeOutgoingRequestsPath = QStringLiteral("/im/friends/requests/outgoing");

// Routes the seven snapshot calls of the server to the shared data, below the context path (the
// FakeBackend's "/harbor"; replacements in the data are keyed by the path without it).
void routeMessageCentreSnapshot(FakeHttpServer &server, std::shared_ptr<FakeCentreData> data,
                                const QString &contextPath = QString());

// The friend and notice calls (accept, reject, withdraw, send, direct chat, delete, search, profile,
// notice detail and read) and the snapshot's, each answering an empty envelope unless the data
// replaces the answer of the request's exact path.
void routeFriendCalls(FakeHttpServer &server, std::shared_ptr<FakeCentreData> data,
                      const QString &contextPath = QString());

// A conversation of the sync answer.
nlohmann::ordered_json fakeConversation(const QString &channelId, int channelType, qint64 unread, qint64 lastMsgSeq,
                                        qint64 timestampSeconds, const QString &title = QString());

} // namespace kestrin::fakes
