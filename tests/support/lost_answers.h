#pragma once
// The ways the answer of a request that went out is lost: the connection closed before any answer,
// a gateway time-out, and an answer cut short after a few bytes of its body. A change whose answer
// is lost in any of them may have been carried out.

#include "fakes/fake_http_server.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace kestrin::testing {

struct LostAnswer
{
    const char *name;
    kestrin::fakes::FakeResponse response;
};

// whole: an answer of the route, of which the cut one sends only the head and a few bytes.
inline QList<LostAnswer> lostAnswers(kestrin::fakes::FakeResponse whole = kestrin::fakes::FakeResponse::envelope(nullptr))
{
    kestrin::fakes::FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    whole.cutAfterBodyBytes = 4;
    return {{"dropped", dropped},
            {"gateway", kestrin::fakes::FakeResponse::text("Gateway Timeout", 504)},
            {"cut", whole}};
}

// Runs arrived once, as the first method request to a path ending in path comes in and before it
// is answered: what the server holds once a write came (the new row, a list that fails from now on)
// stays unseen by the read a create makes before it is sent.
inline void onFirstArrival(kestrin::fakes::FakeHttpServer &server, const QByteArray &method, const QString &path,
                           std::function<void()> arrived)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(&server, &kestrin::fakes::FakeHttpServer::requestReceived, &server,
                     [method, path, arrived = std::move(arrived), done](const kestrin::fakes::FakeRequest &request) {
                         if (*done || request.method != method || !request.path.endsWith(path))
                             return;
                         *done = true;
                         arrived();
                     });
}

// One of lostAnswers by its name.
inline kestrin::fakes::FakeResponse lostAnswer(const QByteArray &name)
{
    for (const LostAnswer &lost : lostAnswers())
        if (name == lost.name)
            return lost.response;
    return {};
}

} // namespace kestrin::testing
