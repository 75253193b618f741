/*
 * Checks the widgets around the message input and the helpers that supply their texts, icons and
 * colours. The helpers are tested as plain functions from input to result. The widgets are built
 * directly, found by object name and clicked, and their callbacks write into local variables that
 * the test then reads. An empty callback stands for an action that is not available and must leave
 * its control disabled. Attachment pictures are decoded in the background, so tests wait for them
 * instead of checking right after construction.
 */
#include "app/messaging/views/composer_views.h"
#include "app/messaging/views/message_file_kinds.h"
#include "app/ui/controls/elided_label.h"
#include "message_views_test_support.h"
#include "support/pixel_checks.h"

#include <QLabel>
#include <QTest>

namespace kestrin::messaging::composer_views_test {

using view_testing::MessageViewTest;

// Without a preview the attachment has no picture data at all, which is the case for ordinary
// files.
PendingAttachment attachment(const QString &id, const QString &name, qint64 size, const QString &kind,
                             std::optional<QByteArray> preview = {})
{
    return {id, {name, size, {}, {}}, kind, std::move(preview)};
}

// The unit follows from the byte count before rounding, so 1048575 bytes are still KB and show as
// 1024 KB. One decimal is shown below 100 units and none from 100 on: 102399 bytes are just under
// 100 KB and give 100.0 KB, 102400 give 100 KB, and 102912, which is 100.5 KB, rounds up to 101.
// MB is the largest unit, so 5368709120 bytes read 5120 MB.
TEST(PendingAttachmentSize, FormattedByUnitWithHalvesAwayFromZero)
{
    const QList<QPair<qint64, QString>> cases = {
        {0, QStringLiteral("0 B")},           {1023, QStringLiteral("1023 B")},
        {1024, QStringLiteral("1.0 KB")},     {1280, QStringLiteral("1.3 KB")},  // 1.25: a half, away from zero
        {102399, QStringLiteral("100.0 KB")}, {102400, QStringLiteral("100 KB")},
        {102912, QStringLiteral("101 KB")},   {1048575, QStringLiteral("1024 KB")},
        {1048576, QStringLiteral("1.0 MB")},  {1310720, QStringLiteral("1.3 MB")},
        {104857599, QStringLiteral("100.0 MB")}, {104857600, QStringLiteral("100 MB")},
        {5368709120, QStringLiteral("5120 MB")},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(formatPendingAttachmentSize(bytes), text) << bytes;
}

// The extension is compared without regard to case, and only the part after the last dot counts,
// so `a.tar.gz` is treated as `gz`. A name without a dot gets the general file icon.
TEST(MessageFileKinds, IconAndColourByExtension)
{
    EXPECT_EQ(fileIconForName(QStringLiteral("周报.DOCX")), QStringLiteral("description"));
    EXPECT_EQ(fileIconForName(QStringLiteral("a.tar.gz")), QStringLiteral("folder_zip"));
    EXPECT_EQ(fileIconForName(QStringLiteral("noextension")), QStringLiteral("insert_drive_file"));
    EXPECT_EQ(fileColorForName(QStringLiteral("数据.csv")), QColor::fromRgb(0x2F9E62));
    EXPECT_EQ(fileColorForName(QStringLiteral("方案.pptx")), QColor::fromRgb(0xE07A32));
    EXPECT_EQ(fileColorForName(QStringLiteral("合同.pdf")), QColor::fromRgb(0xD94A4A));
    EXPECT_EQ(fileColorForName(QStringLiteral("a.txt")), QColor::fromRgb(0x4C6EF5));
}

class ComposerViewsTest : public MessageViewTest {};

TEST_F(ComposerViewsTest, StripHasAChipPerAttachmentAndRemovesById)
{
    const QByteArray picture = view_testing::solidPng(Qt::blue);
    // Declared before the strip, whose callback refers to it, so it is still there for as long as
    // the strip can call back.
    QList<QString> removed;
    // The `true` selects the desktop form, which decides the prefix of the object names and the
    // sizes; the other tests pass `false` and get the mobile names.
    ComposerAttachmentStrip strip({attachment(QStringLiteral("a1"), QStringLiteral("现场照片.png"), 2048, QStringLiteral("image"), picture),
                                   attachment(QStringLiteral("a2"), QStringLiteral("报价单.xlsx"), 1048576, QStringLiteral("file"))},
                                  true, [&](const QString &id) { removed.append(id); });
    // Only the width is set; the strip keeps the height it has chosen for itself, which is checked
    // below.
    strip.resize(700, strip.height());
    strip.show();
    EXPECT_EQ(strip.objectName(), QStringLiteral("desktop-composer-attachment-strip"));
    EXPECT_EQ(strip.height(), 62);
    auto *image = strip.findChild<ComposerAttachmentChip *>(QStringLiteral("desktop-composer-attachment-a1"));
    auto *file = strip.findChild<ComposerAttachmentChip *>(QStringLiteral("desktop-composer-attachment-a2"));
    ASSERT_TRUE(image && file);
    EXPECT_EQ(image->width(), 224);
    EXPECT_EQ(file->width(), 286);
    // The picture appears only after decoding in the background, so it has to be waited for. The
    // file chip has no preview and stays with its icon.
    EVENTUALLY_TRUE(image->showsPicture(), 2000);
    EXPECT_FALSE(file->showsPicture());
    EXPECT_EQ(file->findChild<ui::ElidedLabel *>(QStringLiteral("composer-attachment-size"))->fullText(),
              QStringLiteral("1.0 MB · 待发送"));
    auto *remove = file->findChild<QToolButton *>(QStringLiteral("composer-attachment-remove"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("移除附件"));
    QTest::mouseClick(remove, Qt::LeftButton);
    // The callback gets the id of the chip that was clicked, not its position, so the right
    // attachment goes even if the list has changed.
    EXPECT_EQ(removed, QList<QString>{QStringLiteral("a2")});
    view_testing::renderOnWhite(strip, QStringLiteral("composer-strip"));
}

TEST_F(ComposerViewsTest, SixteenPreviewBytesAreNoPicture)
{
    const QByteArray png = view_testing::solidPng(Qt::blue);
    // Makes sure that the first 16 bytes are a real cut of the picture and that the whole picture
    // is longer than both short samples.
    ASSERT_GT(png.size(), 17);
    ComposerAttachmentChip sixteen(attachment(QStringLiteral("s"), QStringLiteral("a.png"), 16, QStringLiteral("image"), png.left(16)), false, {});
    EXPECT_FALSE(sixteen.showsPicture());
    EXPECT_EQ(sixteen.objectName(), QStringLiteral("mobile-composer-attachment-s"));
    EXPECT_EQ(sixteen.width(), 252);
    ComposerAttachmentChip whole(attachment(QStringLiteral("w"), QStringLiteral("a.png"), png.size(), QStringLiteral("image"), png), false, {});
    // The picture decodes on a worker: the chip is built with its icon tile and never waits for it.
    EXPECT_FALSE(whole.showsPicture());
    // Seventeen bytes, one more than the sample above, but with content that is no image. It shows
    // that a long enough preview still has to decode before the chip counts it as a picture.
    ComposerAttachmentChip broken(attachment(QStringLiteral("b"), QStringLiteral("a.png"), 17, QStringLiteral("image"), QByteArray(17, 'z')), false, {});
    EVENTUALLY_TRUE(whole.showsPicture(), 2000);
    // Given the same time to decode, bytes that are no picture keep the icon tile.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_FALSE(broken.showsPicture());
    EXPECT_FALSE(sixteen.showsPicture());
}

// Builds each control once without a callback and expects it disabled; the toolbar button and the
// quote bar are then built with one, and a click must call it exactly once.
TEST_F(ComposerViewsTest, WithoutCallbacksTheControlsAreDisabled)
{
    ComposerAttachmentStrip busyStrip({attachment(QStringLiteral("a1"), QStringLiteral("a.txt"), 10, QStringLiteral("file"))}, false, {});
    EXPECT_EQ(busyStrip.objectName(), QStringLiteral("mobile-composer-attachment-strip"));
    EXPECT_EQ(busyStrip.height(), 64);
    EXPECT_FALSE(busyStrip.findChild<QToolButton *>(QStringLiteral("composer-attachment-remove"))->isEnabled());

    // The blank sender name is replaced by the general word 消息, and the quoted text loses the
    // blanks around it.
    ComposerQuoteBar busyQuote(MessageQuote{{}, {}, 0, {}, QStringLiteral("  "), 1, QStringLiteral(" 明天见 ")}, {});
    EXPECT_EQ(busyQuote.findChild<ui::ElidedLabel *>(QStringLiteral("composer-quote-title"))->fullText(), QStringLiteral("回复 消息"));
    EXPECT_EQ(busyQuote.findChild<ui::ElidedLabel *>(QStringLiteral("composer-quote-text"))->fullText(), QStringLiteral("明天见"));
    auto *cancel = busyQuote.findChild<QToolButton *>(QStringLiteral("composer-quote-cancel"));
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(cancel->toolTip(), QStringLiteral("取消引用"));

    ComposerToolbarButton idle(QStringLiteral("发送图片"), QStringLiteral("image"), {});
    EXPECT_FALSE(idle.isEnabled());
    EXPECT_EQ(idle.iconColour(), QColor::fromRgb(0xB8C1CC));
    EXPECT_EQ(idle.size(), QSize(32, 28));
    int sent = 0;
    // With a callback the button is enabled and takes the darker icon colour, so the two states
    // can be told apart by sight as well.
    ComposerToolbarButton ready(QStringLiteral("发送文件"), QStringLiteral("attach_file"), [&] { ++sent; });
    EXPECT_EQ(ready.iconColour(), QColor::fromRgb(0x5F6C7B));
    QTest::mouseClick(&ready, Qt::LeftButton);
    EXPECT_EQ(sent, 1);

    int cancelled = 0;
    ComposerQuoteBar quote(MessageQuote{{}, {}, 0, {}, QStringLiteral("李四"), 1, QStringLiteral("好")}, [&] { ++cancelled; });
    EXPECT_EQ(quote.findChild<ui::ElidedLabel *>(QStringLiteral("composer-quote-title"))->fullText(), QStringLiteral("回复 李四"));
    QTest::mouseClick(quote.findChild<QToolButton *>(QStringLiteral("composer-quote-cancel")), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    quote.resize(400, quote.sizeHint().height());
    view_testing::renderOnWhite(quote, QStringLiteral("composer-quote-bar"));
}

// A count of zero shows no badge, 5 is shown as it is, and 100 becomes 99+, which keeps the badge
// narrow.
TEST_F(ComposerViewsTest, BackButtonBadge)
{
    ConversationBackButton back;
    EXPECT_EQ(back.badgeText(), QString());
    back.setCount(5);
    EXPECT_EQ(back.badgeText(), QStringLiteral("5"));
    back.setCount(100);
    EXPECT_EQ(back.badgeText(), QStringLiteral("99+"));
    const QImage shot = view_testing::renderOnWhite(back, QStringLiteral("composer-back-badge"));
    // The area at the upper right, 28 by 16 pixels, has 448 pixels. More than 60 of them must be
    // close to the badge's red, which leaves room for the digits and the rounded edge.
    EXPECT_GT(test_support::pixelsNear(shot, QColor::fromRgb(0xFA5151), 4, QRect(back.width() - 30, 6, 28, 16)), 60);
    MobileComposerIconButton more(QStringLiteral("add_circle_outline"), {});
    EXPECT_EQ(more.size(), QSize(34, 34));
    EXPECT_FALSE(more.isEnabled());
}

}  // namespace kestrin::messaging::composer_views_test
