#pragma once
// The ways the answer of a request that went out is lost: the connection closed before any answer,
// a gateway time-out, and an answer cut short after a few bytes of its body. A change whose answer
// is lost in any of them may have been carried out.

#include "fakes/fake_http_server.h"

#include <QByteArray>
#include <QList>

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

// One of lostAnswers by its name.
inline kestrin::fakes::FakeResponse lostAnswer(const QByteArray &name)
{
    for (const LostAnswer &lost : lostAnswers())
        if (name == lost.name)
            return lost.response;
    return {};
}

} // namespace kestrin::testing
