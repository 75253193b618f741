// The body of a change: read whole once, told at the first read, and never rewound.
#include "app/backend/send_once_body.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using kestrin::backend::detail::SendOnceBody;

TEST(SendOnceBody, IsReadWholeOnceAndRefusesEveryRewind)
{
    SendOnceBody body(QByteArray("{\"a\":1}"));
    QSignalSpy started(&body, &SendOnceBody::startedReading);
    QSignalSpy refused(&body, &SendOnceBody::rewindRefused);
    EXPECT_EQ(body.size(), 7);
    EXPECT_TRUE(body.seek(0));  // staying at the unread start moves nothing
    EXPECT_EQ(body.read(3), "{\"a");
    EXPECT_EQ(body.readAll(), "\":1}");
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(body.atEnd());

    EXPECT_FALSE(body.reset());
    EXPECT_FALSE(body.seek(0));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(body.read(3), QByteArray());
}
