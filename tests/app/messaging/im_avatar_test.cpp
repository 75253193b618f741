/*
 * Checks the avatar in two stages: the plain functions that lay out grid cells, filter members and
 * word the badge, then the widget that draws with them. Widget tests render onto white and count
 * the pixels near a colour inside a rectangle, taking the rectangles from the same layout
 * functions, so a layout error shows up in the plain tests first. Pictures come from a local HTTP
 * server, and a test learns the outcome of a load from the pictureSettled signal. The base address
 * and the retry pause are shared by the whole process, so tests that change them put them back.
 */
#include "app/backend/api_url.h"
#include "app/backend/views/picture_retry_pause.h"
#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/im_avatar.h"
#include "fakes/fake_http_server.h"
#include "message_views_test_support.h"
#include "support/eventually.h"
#include "support/pixel_checks.h"

#include <QSignalSpy>
#include <QTest>

namespace kestrin::messaging::im_avatar_test {

using fakes::FakeHttpServer;
using fakes::FakeResponse;
using test_support::pixelsNear;
using view_testing::MessageViewTest;

// QColor::fromRgb ignores the alpha byte, so 0xFF334155 and 0x334155 give the same opaque colour.
AvatarMemberItem member(const QString &initial, QRgb color, const QString &imageUrl = {})
{
    return {initial, QColor::fromRgb(color), imageUrl};
}

// Hues lie 40 degrees apart, so up to nine members (0 to 320) can be told apart by colour; a tenth
// would come round to the first one's red. The initials "1", "2" and so on record the original
// order.
QList<AvatarMemberItem> coloredMembers(int count)
{
    QList<AvatarMemberItem> members;
    for (int i = 0; i < count; ++i)
        members.append(member(QString::number(i + 1), QColor::fromHsv(i * 40, 220, 200).rgb()));
    return members;
}

// The short row comes first: seven members give 1, 3, 3 and not 3, 3, 1. Up to four members a row
// holds at most two, from five on at most three.
TEST(ImAvatarGrid, RowLengthsForOneToNineMembers)
{
    const QList<QList<int>> expected = {{1}, {2}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {1, 3, 3}, {2, 3, 3}, {3, 3, 3}};
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(avatarGridRowLengths(n), expected.at(n - 1)) << n;
        EXPECT_EQ(avatarGridCells(n, 62).size(), n) << n;
    }
    // Counts outside one to nine give an empty list and are not clamped; cutting a longer list
    // down to nine is the work of keptAvatarMembers.
    EXPECT_TRUE(avatarGridRowLengths(0).isEmpty());
    EXPECT_TRUE(avatarGridRowLengths(10).isEmpty());
}

TEST(ImAvatarGrid, CellsFollowTheSizeFormulaAndCentreEachRow)
{
    // 100 wide: padding 6, gap 3.5; two columns and rows: (100 - 12 - 3.5) / 2.
    const QList<QRectF> four = avatarGridCells(4, 100);
    EXPECT_DOUBLE_EQ(four.at(0).width(), 42.25);
    EXPECT_DOUBLE_EQ(four.at(0).left(), 6);
    EXPECT_DOUBLE_EQ(four.at(1).left(), 6 + 42.25 + 3.5);
    // Cell 2 opens the second row, so its top is 51.75, the same step from the padding as the
    // second column's left edge.
    EXPECT_DOUBLE_EQ(four.at(2).top(), 6 + 42.25 + 3.5);

    // Two members: one row of two columns, the row centred vertically.
    const QList<QRectF> two = avatarGridCells(2, 100);
    EXPECT_DOUBLE_EQ(two.at(0).width(), 42.25);
    // A single row does not stick to the top padding: half the spare height goes above it.
    EXPECT_DOUBLE_EQ(two.at(0).center().y(), 50);

    // Seven members: 1, 3, 3 with the single one over the middle column.
    const QList<QRectF> seven = avatarGridCells(7, 100);
    // Three columns have two gaps of 3.5 between them, so a cell is (100 - 12 - 7) / 3 = 27 wide.
    const qreal cell = (100 - 12 - 7) / 3.0;
    EXPECT_DOUBLE_EQ(seven.at(0).width(), cell);
    // Cells are listed row by row: 0 is the lone top one, 1 to 3 the second row, 4 to 6 the third.
    // Cell 2 is therefore the middle column, from 36.5 to 63.5.
    EXPECT_DOUBLE_EQ(seven.at(0).center().x(), seven.at(2).center().x());
    EXPECT_DOUBLE_EQ(seven.at(2).center().x(), 50);
    EXPECT_DOUBLE_EQ(seven.at(1).top(), seven.at(2).top());
    EXPECT_DOUBLE_EQ(seven.at(4).top(), seven.at(1).top() + cell + 3.5);
    EXPECT_DOUBLE_EQ(seven.at(0).top(), 6);  // three rows fill the height
}

// The three blank members stand in front on purpose. Cutting to nine before dropping the blanks
// would leave only six of the twelve, so the order of the two steps matters. An address made of
// spaces counts as blank too.
TEST(ImAvatarMembers, BlankMembersAreLeftOutAndNineAreKept)
{
    QList<AvatarMemberItem> members = {member(QStringLiteral(" "), 0xFF000000), member({}, 0xFF000000),
                                       member(QStringLiteral("\t"), 0xFF000000, QStringLiteral("  "))};
    members += coloredMembers(9);
    const QList<AvatarMemberItem> kept = keptAvatarMembers(members);
    ASSERT_EQ(kept.size(), 9);
    EXPECT_EQ(kept.first().initial, QStringLiteral("1"));
    EXPECT_EQ(kept.last().initial, QStringLiteral("9"));
    EXPECT_EQ(avatarGridRowLengths(int(kept.size())), (QList<int>{3, 3, 3}));

    // A picture address is enough to keep a member that has no initial.
    const QList<AvatarMemberItem> addressOnly = keptAvatarMembers({member({}, 0xFF000000, QStringLiteral("http://x/a.png"))});
    EXPECT_EQ(addressOnly.size(), 1);
}

// Whole numbers are trimmed, lose leading zeros and stop at 99. The 21-digit case does not fit in
// 64 bits and must still read "99+", so a failed integer conversion may not be taken to mean
// ordinary text. Text that is not a whole number, such as "1.5", is shown as it is.
TEST(ImAvatarBadge, TextRules)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("7"), QStringLiteral("7")},       {QStringLiteral("99"), QStringLiteral("99")},
        {QStringLiteral("100"), QStringLiteral("99+")},   {QStringLiteral(" 250 "), QStringLiteral("99+")},
        {QStringLiteral("007"), QStringLiteral("7")},     {QStringLiteral("123456789012345678901"), QStringLiteral("99+")},
        {QStringLiteral(" 新 "), QStringLiteral("新")},    {QStringLiteral("1.5"), QStringLiteral("1.5")},
        {QStringLiteral("   "), QString()},               {QString(), QString()},
    };
    for (const auto &[badge, shown] : cases)
        EXPECT_EQ(avatarBadgeText(badge), shown) << badge.toStdString();
}

// The avatar spans 10 to 38 across and starts at 20, so the expected badge edges are 38 + 6 = 44
// and 20 - 4 = 16. QRectF::right() is left plus width, without the minus one of QRect.
TEST(ImAvatarBadge, SizeAndPlaceFollowTheAvatar)
{
    const QRectF small(10, 20, 28, 28);
    const QRectF badge = avatarBadgeRect(small, QStringLiteral("5"));
    // 11.2 is 0.4 times the avatar's 28; a one-digit badge may be larger than that but not
    // smaller.
    EXPECT_GE(badge.width(), 11.2);
    EXPECT_GE(badge.height(), 11.2);
    EXPECT_DOUBLE_EQ(badge.top(), 16);       // 4 above the avatar
    EXPECT_DOUBLE_EQ(badge.right(), 44);     // 6 beyond its right edge
    EXPECT_DOUBLE_EQ(avatarBadgeFontSize(28), 9.5);
    EXPECT_DOUBLE_EQ(avatarBadgeFontSize(52), 10.5);
    EXPECT_GT(avatarBadgeRect(small, QStringLiteral("99+")).width(), badge.width());
    // A blank badge yields a null rectangle, which stands for no badge at all.
    EXPECT_TRUE(avatarBadgeRect(small, QStringLiteral("  ")).isNull());
}

class ImAvatarWidgetTest : public MessageViewTest {
protected:
    // A base address left behind would make relative picture addresses in a later test resolve
    // against a server that has already gone.
    void TearDown() override { backend::rememberCurrentBaseUrl(QString()); }
};

TEST_F(ImAvatarWidgetTest, SevenMembersDrawOneOverThreeOverThree)
{
    ImAvatarLook look;
    look.size = 62;
    look.initial = QStringLiteral("群");
    // Black is far from every member colour, so finding no black pixel below proves that the
    // group's own tile stayed out of the picture.
    look.backgroundColor = Qt::black;
    look.members = coloredMembers(7);
    ImAvatar avatar(look);
    const QImage shot = view_testing::renderOnWhite(avatar, QStringLiteral("avatar-seven-members"));
    EXPECT_EQ(avatar.size(), QSize(62, 62));

    const QList<QRectF> cells = avatarGridCells(7, 62);
    // Cell 1 is the left one of the second row. Moved up by the distance between the two rows, it
    // marks where a left cell of the top row would be if that row were full.
    const QRect topLeftSlot = cells.at(1).translated(0, -(cells.at(1).top() - cells.at(0).top())).toRect();
    EXPECT_EQ(pixelsNear(shot, look.members.at(0).backgroundColor, 8, cells.at(0).toRect().adjusted(1, 1, -1, -1)) > 20, true);
    // Insetting by one pixel keeps soft edges out of the count, and each side then loses two
    // pixels. The match must be complete: one member pixel inside the slot fails the test.
    EXPECT_EQ(pixelsNear(shot, QColor::fromRgb(0xEFF3F8), 4, topLeftSlot.adjusted(1, 1, -1, -1)),
              (topLeftSlot.width() - 2) * (topLeftSlot.height() - 2));  // the left slot of the top row is empty
    for (int i = 1; i < 7; ++i)
        EXPECT_GT(pixelsNear(shot, look.members.at(i).backgroundColor, 8, cells.at(i).toRect()), 20) << i;
    EXPECT_EQ(pixelsNear(shot, Qt::black, 8), 0);  // the group's own tile is not drawn
}

TEST_F(ImAvatarWidgetTest, BadgeStandsOutsideTheAvatarUnclipped)
{
    ImAvatarLook look;
    look.size = 40;
    look.initial = QStringLiteral("张");
    look.backgroundColor = QColor::fromRgb(0x3B82F6);
    look.badge = QStringLiteral("150");
    ImAvatar avatar(look);
    // The widget grows by the badge's overhang, 40 + 6 wide and 40 + 4 high, and the avatar moves
    // down by 4. Without that room the widget's own bounds would clip the badge.
    EXPECT_EQ(avatar.size(), QSize(46, 44));
    EXPECT_EQ(avatar.avatarRect(), QRectF(0, 4, 40, 40));
    const QImage shot = view_testing::renderOnWhite(avatar, QStringLiteral("avatar-badge"));
    const QColor red = QColor::fromRgb(0xFA5151);
    // The two strips lie wholly outside avatarRect(), so red found there can only come from the
    // overhanging part of the badge.
    EXPECT_GT(pixelsNear(shot, red, 10, QRect(40, 0, 6, 12)), 5);    // beyond the avatar's right edge
    EXPECT_GT(pixelsNear(shot, red, 10, QRect(20, 0, 20, 4)), 5);    // above its top edge
    EXPECT_GT(pixelsNear(shot, look.backgroundColor, 8, QRect(0, 20, 20, 20)), 200);

    look.badge = QStringLiteral("  ");
    avatar.setLook(look);
    // Changing the look on a live widget must give the overhang back, or layouts would keep an
    // empty margin.
    EXPECT_EQ(avatar.size(), QSize(40, 40));
    EXPECT_EQ(pixelsNear(view_testing::renderOnWhite(avatar, QStringLiteral("avatar-no-badge")), red, 10), 0);
}

TEST_F(ImAvatarWidgetTest, PictureLoadsOverHttpAndReplacesTileAndMembers)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/harbor/files/im-avatar-green.png"),
                 FakeResponse::text(view_testing::solidPng(Qt::green), 200, "image/png"));
    // The base address has a path of its own. The picture's address starts with a slash and must
    // still be appended to "/harbor" and not replace it; the route above answers only the joined
    // path. The spaces around the address are trimmed first.
    backend::rememberCurrentBaseUrl(server.baseUrl().toString() + QStringLiteral("/harbor"));

    ImAvatarLook look;
    look.size = 52;
    look.initial = QStringLiteral("李");
    look.backgroundColor = QColor::fromRgb(0x8B5CF6);
    look.imageUrl = QStringLiteral(" /files/im-avatar-green.png ");
    look.members = coloredMembers(4);  // a picture wins over the members
    ImAvatar avatar(look);
    // Until the picture arrives the avatar shows its own initial tile, not the grid of its four
    // members.
    EXPECT_GT(pixelsNear(view_testing::renderOnWhite(avatar, QStringLiteral("avatar-loading")), look.backgroundColor, 8), 1500);
    // wait() notices only signals that arrive while it runs, so the load must not have settled
    // before this point.
    QSignalSpy settled(avatar.imageLoads(), &AvatarImageLoads::pictureSettled);
    ASSERT_TRUE(settled.wait(kestrin::testing::kWaitCeilingMs));
    EXPECT_TRUE(settled.first().at(1).toBool());
    const QImage shot = view_testing::renderOnWhite(avatar, QStringLiteral("avatar-picture"));
    // The square has 52 * 52 = 2704 pixels, so the limit leaves about 300 for the corners and
    // their soft edges.
    EXPECT_GT(pixelsNear(shot, Qt::green, 4), 2400);  // covers the square but its rounded corners
    EXPECT_EQ(pixelsNear(shot, look.backgroundColor, 8), 0);
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::white));

    // A second avatar of the same address draws from the cache without asking the server again.
    ImAvatar again(look);
    // Nothing waits between construction and rendering, so only a picture that is already in
    // memory can appear here.
    EXPECT_GT(pixelsNear(view_testing::renderOnWhite(again, QStringLiteral("avatar-cached")), Qt::green, 4), 2400);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ImAvatarWidgetTest, FailedAndNonWebPicturesKeepTheInitialTile)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/not-a-picture.png"), FakeResponse::text("plain text", 200, "image/png"));

    ImAvatarLook look;
    look.size = 36;
    look.backgroundColor = QColor::fromRgb(0x10B981);
    // Three ways to end up without a picture: an answer with status 200 and an image type whose
    // bytes are no image, an address that is not a web address, and a path without a route. The
    // third member has no initial and is kept for its address alone.
    look.members = {member(QStringLiteral("甲"), 0xFF334155, server.baseUrl().toString() + QStringLiteral("/not-a-picture.png")),
                    member(QStringLiteral("乙"), 0xFFF59E0B, QStringLiteral("file:///etc/hostname")),
                    member({}, 0xFFEC4899, server.baseUrl().toString() + QStringLiteral("/missing.png"))};
    ImAvatar group(look);
    QSignalSpy settled(group.imageLoads(), &AvatarImageLoads::pictureSettled);
    // Only the two web addresses settle; the file address gives no signal, so waiting for three
    // would time out.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return settled.count() == 2; }, 5000));
    for (const QList<QVariant> &arguments : settled)
        EXPECT_FALSE(arguments.at(1).toBool());
    EXPECT_EQ(server.requestCount(), 2);  // the file address is never fetched
    const QImage shot = view_testing::renderOnWhite(group, QStringLiteral("avatar-failed-members"));
    const QList<QRectF> cells = avatarGridCells(3, 36);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(pixelsNear(shot, look.members.at(i).backgroundColor, 8, cells.at(i).toRect()), 30) << i;

    // Asking again does not retry a failed picture.
    group.setLook(look);
    // That no request comes cannot be waited for as an event, so the test gives a wrong one 50 ms
    // to show up.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(group.imageLoads()->pendingCount(), 0);
}

TEST_F(ImAvatarWidgetTest, AFailedPictureIsAskedForAgainWhenThePauseEnds)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    int asked = 0;
    server.route("GET", QStringLiteral("/once-busy.png"), [&asked](const fakes::FakeRequest &) {
        return ++asked == 1 ? FakeResponse::text("busy", 503, "text/plain")
                            : FakeResponse::text(view_testing::solidPng(Qt::green), 200, "image/png");
    });
    backend::PictureRetryPause::setPauseMs(300);
    // A scope guard: the deleter ignores its pointer, but unique_ptr calls it only for a non-null
    // one, hence the server's address. It also runs when an ASSERT leaves the test early, and the
    // avatar, declared later, is destroyed before it.
    const std::unique_ptr<void, void (*)(void *)> defaultPause(&server, [](void *) { backend::PictureRetryPause::setPauseMs(0); });

    ImAvatarLook look;
    look.size = 52;
    look.initial = QStringLiteral("李");
    look.backgroundColor = QColor::fromRgb(0x8B5CF6);
    look.imageUrl = server.baseUrl().toString() + QStringLiteral("/once-busy.png");
    ImAvatar avatar(look);
    // Connected before the window is shown, because the first failure may already arrive during
    // the wait for exposure. Counting to two covers that case, which a wait() started later would
    // miss.
    QSignalSpy settled(avatar.imageLoads(), &AvatarImageLoads::pictureSettled);
    avatar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&avatar, kestrin::testing::kWaitCeilingMs));
    // Shown and left alone: the failure keeps the initial, the pause's end brings the picture.
    EVENTUALLY_EQ(settled.count(), 2, 5000);
    EXPECT_FALSE(settled.at(0).at(1).toBool());
    EXPECT_TRUE(settled.at(1).at(1).toBool());
    // Exactly two requests: repaints during the pause must not ask again, nor may anything ask
    // once the picture is there.
    EXPECT_EQ(asked, 2);
    EXPECT_GT(pixelsNear(view_testing::renderOnWhite(avatar, QStringLiteral("avatar-after-retry")), Qt::green, 4), 2400);
}

}  // namespace kestrin::messaging::im_avatar_test
