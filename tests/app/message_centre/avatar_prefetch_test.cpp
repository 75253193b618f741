// Avatar prefetch: which avatars a snapshot warms, and the shared image cache fetching only web
// addresses.
#include "app/backend/views/network_image_cache.h"
#include "app/message_centre/message_centre_state.h"
#include "fakes/fake_http_server.h"
#include "fakes/wait_for_task.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace kestrin;

TEST(AvatarPrefetchTest, LimitsPerSourceAndDistinctTexts)
{
    messaging::MessageCentreSnapshot snapshot;
    for (int i = 0; i < 25; ++i) {
        messaging::ConversationSummary c;
        c.avatarUrl = QStringLiteral(" /c%1.png ").arg(i % 20);  // 20 distinct, trimmed
        snapshot.conversations.append(c);
    }
    messaging::ContactGroup group;
    for (int i = 0; i < 20; ++i)
        group.members.append(messaging::ContactEntry{i, {}, {}, {}, {}, QStringLiteral("/m%1.png").arg(i)});
    group.members.append(messaging::ContactEntry{99, {}, {}, {}, {}, QStringLiteral("/c0.png")});
    snapshot.contactGroups.append(group);
    for (int i = 0; i < 10; ++i)
        snapshot.friends.append(messaging::ContactEntry{i, {}, {}, {}, {}, QStringLiteral("/f%1.png").arg(i)});
    for (int i = 0; i < 10; ++i) {
        messaging::FriendRequest r;
        r.avatarUrl = QStringLiteral("/r%1.png").arg(i);
        snapshot.friendRequests.append(r);
    }
    const QStringList avatars = message_centre::MessageCentreState::centreAvatarsToPrefetch(snapshot);
    ASSERT_EQ(avatars.size(), 40);
    EXPECT_EQ(avatars[0], QStringLiteral("/c0.png"));
    EXPECT_EQ(avatars[17], QStringLiteral("/c17.png"));
    EXPECT_EQ(avatars[18], QStringLiteral("/m0.png"));
    EXPECT_EQ(avatars[29], QStringLiteral("/m11.png"));
    EXPECT_EQ(avatars[30], QStringLiteral("/f0.png"));
    EXPECT_EQ(avatars[35], QStringLiteral("/f5.png"));
    EXPECT_EQ(avatars[36], QStringLiteral("/r0.png"));
    EXPECT_EQ(avatars[39], QStringLiteral("/r3.png"));
}

TEST(AvatarPrefetchTest, SharedCacheFetchesOnlyWebAddresses)
{
    fakes::FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    server.route("GET", QStringLiteral("/a.png"), fakes::FakeResponse::text(png, 200, "image/png"));
    const QString url = server.baseUrl().toString() + QStringLiteral("/a.png");

    EXPECT_FALSE(backend::findCachedNetworkImage(url));
    EXPECT_TRUE(fakes::waitForTask(backend::prefetchNetworkImage(url)));
    ASSERT_TRUE(backend::findCachedNetworkImage(url));
    EXPECT_EQ(backend::findCachedNetworkImage(url)->size(), QSize(8, 8));
    EXPECT_TRUE(fakes::waitForTask(backend::prefetchNetworkImage(url)));
    EXPECT_EQ(server.requestCount(), 1);  // the second time from the cache

    EXPECT_FALSE(fakes::waitForTask(backend::prefetchNetworkImage(server.baseUrl().toString() + QStringLiteral("/missing.png"))));
    EXPECT_FALSE(fakes::waitForTask(backend::prefetchNetworkImage(QStringLiteral("file:///etc/hosts"))));
    EXPECT_FALSE(fakes::waitForTask(backend::prefetchNetworkImage(QStringLiteral("data:image/png;base64,AA"))));
    EXPECT_EQ(server.requestCount(), 2);
}
