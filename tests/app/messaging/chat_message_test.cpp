// The chat message model: parsing of backend and client messages, identity keys, copies and order.
#include "messaging_test_support.h"

#include "app/messaging/conversation_history.h"
#include "app/messaging/im/wk_message.h"
#include "app/messaging/im_repository.h"

#include <algorithm>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;

namespace {

// Feeds literal JSON and hand-built client messages through a repository and checks the resulting
// message field by field. The repository's user is "u1" and its API address includes the path
// /harbor, so expectations about own messages and resolved addresses depend on these two values.
// Backend JSON can be rejected as a whole, while client messages always convert and fall back to
// their plain text when the content cannot be read. The last test needs no repository: it works on
// message values directly.
ImRepository repository()
{
    return ImRepository(kestrin::backend::newApiClient(QStringLiteral("https://oa.example.com/harbor")),
                        QStringLiteral("u1"));
}

// The content is the raw JSON string as the client delivers it, and the text is the separate plain
// version used when that JSON is unreadable. The sender is "u2", so these messages come from the
// other side.
WuKongImMessage imMessage(int contentType, const QString &content, const QString &text = {})
{
    WuKongImMessage m;
    m.clientMsgNo = QStringLiteral("c1");
    m.messageId = QStringLiteral("88");
    m.messageSeq = 3;
    m.channelId = QStringLiteral("u2");
    m.channelType = 1;
    m.contentType = contentType;
    m.content = content;
    m.text = text;
    m.fromUid = QStringLiteral("u2");
    m.timestamp = 1700000000000;
    return m;
}

}  // namespace

TEST(ChatMessageTest, BackendJsonParsesWithItsFallbacks)
{
    const ImRepository repo = repository();
    // A channel id is the one thing a message cannot do without: blank counts as missing, and both
    // give no message at all.
    EXPECT_FALSE(repo.parseChatMessage(Json::parse(R"({"channelId": "  "})")).has_value());
    EXPECT_FALSE(repo.parseChatMessage(Json::parse(R"({"text": "x"})")).has_value());

    // Several fields lead to their second choice: the blank fromUid to fromUID, the non-numeric
    // messageId to messageIdStr, and the missing top-level text to the content object. The
    // timestamp is in seconds and comes out in milliseconds, 1700000000 × 1000, and the missing
    // channel type becomes 1.
    const auto text = repo.parseChatMessage(Json::parse(
        R"({"channelId": "u2", "fromUid": " ", "fromUID": "u1", "messageId": "x", "messageIdStr": "55",
            "timestamp": 1700000000, "type": 1, "contentObject": {"text": "hi"}})"));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->fromUid, QStringLiteral("u1"));
    EXPECT_TRUE(text->mine);
    EXPECT_EQ(text->messageId, 55);
    EXPECT_EQ(text->timestamp, 1700000000000);
    EXPECT_EQ(text->channelType, 1);
    EXPECT_EQ(text->text, QStringLiteral("hi"));

    // The header flag overrides the type 2 sent with it. The sender is dropped as well, so the
    // message is not "mine" although it names the repository's own user.
    const auto tip = repo.parseChatMessage(Json::parse(
        R"({"channelId": "u2", "fromUid": "u1", "type": 2, "text": "已撤回", "header": {"localSystemTip": true}})"));
    EXPECT_EQ(tip->type, kLocalSystemTipType);
    EXPECT_EQ(tip->fromUid, QString());
    EXPECT_FALSE(tip->mine);

    // A timestamp already in milliseconds is kept as it is, unlike the one in seconds above. The
    // relative address is placed under the API's /harbor path, and a picture without text gets a
    // placeholder.
    const auto image = repo.parseChatMessage(Json::parse(
        R"({"channelId": "u2", "type": 2, "timestamp": 1700000000123, "contentObject": {"remoteUrl": "/file/a.png", "width": 4}})"));
    EXPECT_EQ(image->url, QStringLiteral("https://oa.example.com/harbor/file/a.png"));
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->timestamp, 1700000000123);
    EXPECT_EQ(image->text, QStringLiteral("[图片]"));

    const auto file = repo.parseChatMessage(Json::parse(R"({"channelId": "u2", "type": 8, "contentObject": {"url": "x"}})"));
    EXPECT_EQ(file->text, QStringLiteral("[文件]"));
    // A missing timestamp reads as 0, not as the current time.
    EXPECT_EQ(file->timestamp, 0);
}

TEST(ChatMessageTest, MediaAddressesResolveAgainstTheApi)
{
    const ImRepository repo = repository();
    // Blank means no address, while an inline image is passed through unchanged.
    EXPECT_EQ(repo.resolveImMediaUrl(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(repo.resolveImMediaUrl(QStringLiteral("data:image/png;base64,AA")), QStringLiteral("data:image/png;base64,AA"));
    // Addresses from other users never point at local files or other schemes.
    for (const char *refused : {"file:///etc/passwd", "FILE:///C:/a.png", "data:text/html,<b>x</b>", "ftp://h/a.png",
                                "javascript:alert(1)"})
        EXPECT_EQ(repo.resolveImMediaUrl(QString::fromLatin1(refused)), std::nullopt) << refused;
    // The port is part of the comparison: 8443 differs from the API's default HTTPS port, so this
    // counts as a foreign address and goes through the download endpoint.
    EXPECT_EQ(repo.resolveImMediaUrl(QStringLiteral("https://oa.example.com:8443/files/a.png")),
              QStringLiteral("https://oa.example.com/harbor/file/download/access?url=https%3A%2F%2Foa.example.com%3A8443%2Ffiles%2Fa.png"));
    // Scheme, host and port match the API here, so the address stays direct even though it lies
    // outside /harbor.
    EXPECT_EQ(repo.resolveImMediaUrl(QStringLiteral("https://oa.example.com/files/a.png")),
              QStringLiteral("https://oa.example.com/files/a.png"));
    // The whole foreign address becomes one query value. Its own & must be written as %26, or
    // "y=2" would turn into a second parameter of the download request.
    EXPECT_EQ(repo.resolveImMediaUrl(QStringLiteral("http://cdn.other.com/a b.png?x=1&y=2")),
              QStringLiteral("https://oa.example.com/harbor/file/download/access?url=http%3A%2F%2Fcdn.other.com%2Fa%20b.png%3Fx%3D1%26y%3D2"));
    EXPECT_EQ(repo.resolveImMediaUrl(QStringLiteral("files/a.png")), QStringLiteral("https://oa.example.com/harbor/files/a.png"));
}

TEST(ChatMessageTest, ClientMessagesConvertPerKind)
{
    const ImRepository repo = repository();
    // The message id arrives as the string "88" and is converted, whereas the quoted height inside
    // the content is not.
    const ChatMessage image = repo.chatMessageFromImMessage(
        imMessage(2, R"({"type": 2, "remoteUrl": "/f/a.png", "width": 10, "height": "20"})"));
    EXPECT_EQ(image.url, QStringLiteral("https://oa.example.com/harbor/f/a.png"));
    EXPECT_EQ(image.width, 10);
    EXPECT_FALSE(image.height.has_value());  // not an integer: not coerced
    EXPECT_EQ(image.text, QStringLiteral("[图片]"));
    EXPECT_EQ(image.messageId, 88);

    // The content's byteSize becomes the size, and the file name is appended to the placeholder
    // text.
    const ChatMessage file = repo.chatMessageFromImMessage(
        imMessage(8, R"({"type": 8, "url": "https://oa.example.com/f.pdf", "fileName": "报告.pdf", "byteSize": 12, "mimeType": "application/pdf"})"));
    EXPECT_EQ(file.name, QStringLiteral("报告.pdf"));
    EXPECT_EQ(file.size, 12);
    EXPECT_EQ(file.mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(file.text, QStringLiteral("[文件] 报告.pdf"));

    // Inside a reply, numbers in quotes are accepted: "7" becomes 7, and "2" still selects the
    // picture placeholder. The sender's name is trimmed.
    const ChatMessage quoted = repo.chatMessageFromImMessage(imMessage(
        1, R"({"type": 1, "content": "ok", "reply": {"messageSeq": "7", "type": "2", "text": "", "summary": "s", "senderName": " 李四 "}})"));
    EXPECT_EQ(quoted.text, QStringLiteral("ok"));
    ASSERT_TRUE(quoted.reply.has_value());
    EXPECT_EQ(quoted.reply->messageSeq, 7);
    EXPECT_EQ(quoted.reply->senderName, QStringLiteral("李四"));
    EXPECT_EQ(quoted.reply->text, QStringLiteral("[图片]"));  // a blank text does not fall back here

    const ChatMessage broken = repo.chatMessageFromImMessage(imMessage(1, "not json", QStringLiteral("fallback")));
    EXPECT_EQ(broken.text, QStringLiteral("fallback"));
    EXPECT_FALSE(broken.reply.has_value());
}

TEST(ChatMessageTest, OutsizedNumbersAndDeepContentReadAsAbsent)
{
    const ImRepository repo = repository();
    // 2^32 + 1 fits the 64-bit width but not the int kinds.
    const std::pair<const char *, std::optional<qint64>> numbers[] = {
        {"1e19", std::nullopt}, {"-1e19", std::nullopt}, {"1.5e300", std::nullopt},
        {"18446744073709551615", std::nullopt}, {"4294967297", 4294967297LL},
    };
    // The number is spliced into the JSON as text, so the parser meets it exactly as written. The
    // first four lie outside the signed 64-bit range and must read as absent, not wrapped or
    // clamped: 18446744073709551615 is 2^64 − 1 and would wrap to −1. Type and channel type then
    // take their default of 1, and the rest of the message survives.
    for (const auto &[number, width] : numbers) {
        SCOPED_TRACE(number);
        const std::string json = std::string(R"({"channelId": "u2", "type": )") + number + R"(, "channelType": )" +
                                 number + R"(, "contentObject": {"text": "hi"}})";
        const auto message = repo.parseChatMessage(Json::parse(json));
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->type, 1);
        EXPECT_EQ(message->channelType, 1);
        EXPECT_EQ(message->text, QStringLiteral("hi"));
        const std::string image = std::string(R"({"type": 2, "url": "/a.png", "width": )") + number + "}";
        EXPECT_EQ(repo.chatMessageFromImMessage(imMessage(2, image.c_str())).width, width);
    }
    // 0 stands for "no usable sequence number". The same command with 9 shows that the number
    // alone caused it.
    EXPECT_EQ(parseRecallCommand(R"({"cmd": "message_recall", "messageSeq": 18446744073709551615})"), 0);
    EXPECT_EQ(parseRecallCommand(R"({"cmd": "message_recall", "messageSeq": 9})"), 9);

    // A stored message whose content nests past the limit shows its plain text, as unreadable JSON does.
    const std::string deep = R"({"type": 1, "content": )" + std::string(20000, '[') + std::string(20000, ']') + "}";
    const ChatMessage stored = repo.chatMessageFromImMessage(imMessage(1, deep.c_str(), QStringLiteral("fallback")));
    EXPECT_EQ(stored.text, QStringLiteral("fallback"));
    // This function is given no plain text to fall back on, so the same content yields an empty
    // string.
    EXPECT_EQ(kestrin::messaging::im::wkDisplayText(1, QString::fromStdString(deep)), QString());
}

TEST(ChatMessageTest, IdentityKeysCopiesAndOrder)
{
    // The key uses the strongest identifier present: sequence number, then message id, then client
    // number, and finally time, sender and text. The test adds them from weakest to strongest, and
    // each one has to displace the key before it.
    ChatMessage m;
    m.channelId = QStringLiteral("u2");
    m.fromUid = QStringLiteral("u3");
    m.text = QStringLiteral("hi");
    m.timestamp = 5;
    EXPECT_EQ(messageIdentityKey(m), QStringLiteral("time:5:u3:hi"));
    ChatMessage twin = m;
    EXPECT_EQ(messageIdentityKey(twin), messageIdentityKey(m));
    // The client number is trimmed, so stray blanks do not give the same message two keys.
    m.clientMsgNo = QStringLiteral(" app-1 ");
    EXPECT_EQ(messageIdentityKey(m), QStringLiteral("client:app-1"));
    // A message id of 0 counts as not assigned; otherwise unsent messages would share the key
    // "id:0".
    m.messageId = 0;
    EXPECT_EQ(messageIdentityKey(m), QStringLiteral("client:app-1"));
    m.messageId = 9;
    EXPECT_EQ(messageIdentityKey(m), QStringLiteral("id:9"));
    m.messageSeq = 4;
    EXPECT_EQ(messageIdentityKey(m), QStringLiteral("seq:4"));

    m.failureText = QStringLiteral("网络错误");
    // A new failure text and the clear flag are set together on purpose: clearing wins. Fields
    // left unset in the changes, such as the text, keep the value of the source message.
    ChatMessageChanges changes;
    changes.deliveryStatus = MessageDeliveryStatus::sending;
    changes.failureText = QStringLiteral("new");
    changes.clearFailure = true;
    changes.uploadProgress = 0.5;
    const ChatMessage copy = m.copyWith(changes);
    EXPECT_FALSE(copy.failureText.has_value());
    EXPECT_EQ(copy.deliveryStatus, MessageDeliveryStatus::sending);
    EXPECT_EQ(copy.uploadProgress, 0.5);
    EXPECT_EQ(copy.text, m.text);

    auto at = [](qint64 seq, qint64 time) {
        ChatMessage x;
        x.channelId = QStringLiteral("c");
        x.messageSeq = seq;
        x.timestamp = time;
        return x;
    };
    // The sequence number decides first and the time breaks ties: 3 at 10, 3 at 20, then 5, which
    // stays last although its time is 0.
    QList<ChatMessage> list{at(5, 0), at(3, 20), at(3, 10)};
    std::sort(list.begin(), list.end(), compareMessagesBySeq);
    EXPECT_EQ(list[0].timestamp, 10);
    EXPECT_EQ(list[1].timestamp, 20);
    EXPECT_EQ(list[2].messageSeq, 5);
}
