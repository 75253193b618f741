// What a file is taken for: extension, preview kind, presentation by size, size text, text decoding,
// image signatures, cache keys and the save-as suggestion.
#include "app/backend/files/attachment_preview_file.h"
#include "app/backend/files/attachment_opening.h"
#include "app/backend/files/file_kinds.h"
#include "app/backend/files/file_size_text.h"
#include "app/backend/files/media_cache.h"
#include "app/backend/files/save_file_as.h"
#include "app/backend/files/text_file_reader.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace kestrin::backend;
using Kind = kestrin::ui::MessageAttachmentPreviewKind;

namespace {

TEST(FileKindsTest, ExtensionOfANameTable)
{
    EXPECT_EQ(fileExtensionOf(QStringLiteral("Report.PDF")), "pdf");
    EXPECT_EQ(fileExtensionOf(QStringLiteral(" archive.tar.gz ")), "gz");
    EXPECT_EQ(fileExtensionOf(QStringLiteral("README")), "");
    EXPECT_EQ(fileExtensionOf(QStringLiteral("name.")), "");
    EXPECT_EQ(fileExtensionOf(QString()), "");
    EXPECT_EQ(linkExtensionOf(QStringLiteral("https://h/files/a.PNG?x=1")), "png");
    EXPECT_EQ(linkExtensionOf(QStringLiteral("https://h"), QStringLiteral("合同.pdf")), "pdf");
}

TEST(FileKindsTest, PreviewKindTable)
{
    struct Case {
        const char *name;
        std::optional<QString> mime;
        Kind kind;
    };
    const Case cases[] = {
        {"setup.EXE", QStringLiteral("application/pdf"), Kind::blocked},
        {"run.sh", std::nullopt, Kind::blocked},
        {"lib.so", std::nullopt, Kind::blocked},
        {"报告.pdf", std::nullopt, Kind::pdf},
        {"scan", QStringLiteral(" Application/PDF "), Kind::pdf},
        {"data.csv", std::nullopt, Kind::text},
        {"notes.md", std::nullopt, Kind::text},
        {"export", QStringLiteral("text/csv"), Kind::text},
        {"payload", QStringLiteral("application/vnd.api+json"), Kind::text},
        {"feed", QStringLiteral("application/atom+xml"), Kind::text},
        {"合同.docx", std::nullopt, Kind::office},
        {"unknown.bin", QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
         Kind::office},
        {"sheet", QStringLiteral("application/vnd.ms-excel"), Kind::office},
        {"report.TAR.GZ", std::nullopt, Kind::archive},
        {"pack", QStringLiteral("application/zip"), Kind::archive},
        {"letter.rtf", std::nullopt, Kind::external},
        {"drawing.dwg", std::nullopt, Kind::external},
        {"", std::nullopt, Kind::external},
    };
    for (const Case &c : cases)
        EXPECT_EQ(attachmentPreviewKindOf(QString::fromUtf8(c.name), c.mime), c.kind) << c.name;
    EXPECT_EQ(blockedFileExtensions().size(), 23);
    EXPECT_EQ(blockedExtensionText(QStringLiteral("exe")), "出于安全原因，不支持打开 .exe 文件");
}

TEST(FileKindsTest, PresentationFollowsKindAndSizeLimits)
{
    EXPECT_EQ(previewPresentationFor(Kind::pdf, 52428800), PreviewPresentation::pdf);
    EXPECT_EQ(previewPresentationFor(Kind::pdf, 52428801), PreviewPresentation::fileCard);
    EXPECT_EQ(previewPresentationFor(Kind::text, 5242880), PreviewPresentation::text);
    EXPECT_EQ(previewPresentationFor(Kind::text, 5242881), PreviewPresentation::fileCard);
    EXPECT_EQ(previewPresentationFor(Kind::text, 0), PreviewPresentation::text);
    for (Kind kind : {Kind::office, Kind::archive, Kind::external, Kind::blocked})
        EXPECT_EQ(previewPresentationFor(kind, 10), PreviewPresentation::fileCard);
}

TEST(FileKindsTest, FileSizeTextTable)
{
    const std::pair<std::optional<qint64>, const char *> cases[] = {
        {std::nullopt, "未知大小"}, {0, "未知大小"},          {-5, "未知大小"},
        {1, "1 B"},                 {1023, "1023 B"},         {1024, "1.0 KB"},
        {1536, "1.5 KB"},           {102399, "100.0 KB"},     {102400, "100 KB"},
        {1048576, "1.0 MB"},        {2621440, "2.5 MB"},      {12582912, "12.0 MB"},
        {104857600, "100 MB"},      {157286400, "150 MB"},    {1073741824, "1.0 GB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(formatFileSize(bytes), QString::fromUtf8(text)) << (bytes ? *bytes : -1);
}

TEST(FileKindsTest, TextDecodingHonoursTheByteOrderMark)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray(), QString()},
        {QByteArray("\x41", 1), QStringLiteral("A")},
        {QByteArray("\xFF\xFE", 2), QString()},
        {QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD", 6), QStringLiteral("中")},
        {QByteArray("\xFF\xFE\x2D\x4E\x41\x00", 6), QStringLiteral("中A")},
        {QByteArray("\xFE\xFF\x4E\x2D\x00\x41", 6), QStringLiteral("中A")},
        {QByteArray("\xFF\xFE\x41\x00\x42", 5), QStringLiteral("A")},  // odd byte dropped
        {QByteArray("ok\xFFok", 5), QStringLiteral("ok\uFFFDok")},
        {QByteArray("\xE4\xB8\xAD\xE6\x96\x87", 6), QStringLiteral("中文")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeTextForPreview(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(FileKindsTest, ImageSignatureTable)
{
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d");
    EXPECT_TRUE(imageBytesMatchExtension(png, QStringLiteral(" PNG ")));
    EXPECT_FALSE(imageBytesMatchExtension(QByteArray::fromHex("88504e470d0a1a0a"), QStringLiteral("png")));
    EXPECT_TRUE(imageBytesMatchExtension(QByteArray::fromHex("ffd8ffe0"), QStringLiteral("jpeg")));
    EXPECT_TRUE(imageBytesMatchExtension("GIF89a....", QStringLiteral("gif")));
    EXPECT_FALSE(imageBytesMatchExtension("GIF88a....", QStringLiteral("gif")));
    // Literals with embedded zero bytes: a plain C string would end at the first one.
    EXPECT_TRUE(imageBytesMatchExtension(QByteArrayLiteral("RIFF\x10\x00\x00\x00WEBPVP8 "), QStringLiteral("webp")));
    EXPECT_FALSE(imageBytesMatchExtension(QByteArrayLiteral("RIFF\x10\x00\x00\x00WEBQVP8 "), QStringLiteral("webp")));
    EXPECT_FALSE(imageBytesMatchExtension(QByteArrayLiteral("RIFF\x10\x00\x00\x00WE"), QStringLiteral("webp")));
    EXPECT_TRUE(imageBytesMatchExtension("BM", QStringLiteral("bmp")));
    EXPECT_FALSE(imageBytesMatchExtension("<html>", QStringLiteral("png")));
    EXPECT_TRUE(imageBytesMatchExtension(QByteArray(), QStringLiteral("txt")));
}

TEST(FileKindsTest, MimeTypesOfExtensions)
{
    EXPECT_EQ(mimeTypeForExtension(QStringLiteral("pdf")).value_or(QString()), "application/pdf");
    EXPECT_EQ(mimeTypeForExtension(QStringLiteral("jpg")).value_or(QString()), "image/jpeg");
    EXPECT_EQ(mimeTypeForExtension(QStringLiteral("csv")).value_or(QString()), "text/csv");
    EXPECT_FALSE(mimeTypeForExtension(QStringLiteral("PDF")).has_value());
    EXPECT_FALSE(mimeTypeForExtension(QStringLiteral("docx")).has_value());
}

TEST(FileKindsTest, CacheKeysAreStableAndShareTheFileId)
{
    // FNV-1a of the UTF-16 code units of "s\nx".
    quint32 expected = 0x811C9DC5u;
    for (char16_t unit : std::u16string(u"s\nx")) {
        expected ^= unit;
        expected *= 16777619u;
    }
    EXPECT_EQ(mediaCacheFileName(QStringLiteral("s"), QStringLiteral("x")),
              QStringLiteral("media-%1").arg(expected, 8, 16, QLatin1Char('0')));
    EXPECT_NE(mediaCacheFileName(QStringLiteral("a"), QStringLiteral("x")),
              mediaCacheFileName(QStringLiteral("b"), QStringLiteral("x")));
    const ApprovalAttachmentEntry first{QStringLiteral("a.pdf"), QStringLiteral("https://h/1"), 42};
    const ApprovalAttachmentEntry second{QStringLiteral("a.pdf"), QStringLiteral("https://h/2"), 42};
    const ApprovalAttachmentEntry byUrl{QStringLiteral("a.pdf"), QStringLiteral(" https://h/1 "), std::nullopt};
    EXPECT_EQ(approvalAttachmentCacheKey(first), approvalAttachmentCacheKey(second));
    EXPECT_NE(approvalAttachmentCacheKey(first), approvalAttachmentCacheKey(byUrl));
    EXPECT_EQ(approvalAttachmentCacheKey(byUrl),
              mediaCacheFileName(QStringLiteral("approval-attachment"), QStringLiteral("file-id:https://h/1")));
}

TEST(FileKindsTest, DownloadFractionNeedsAKnownTotal)
{
    EXPECT_FALSE(downloadFraction(10, std::nullopt).has_value());
    EXPECT_FALSE(downloadFraction(10, 5).has_value());
    EXPECT_FALSE(downloadFraction(0, 0).has_value());
    EXPECT_DOUBLE_EQ(downloadFraction(25, 100).value_or(-1), 0.25);
}

TEST(FileKindsTest, SaveSuggestionLosesSeparatorsAndControls)
{
    EXPECT_EQ(suggestedSaveName(QStringLiteral("../../etc/passwd")), "....etcpasswd");
    EXPECT_EQ(suggestedSaveName(QStringLiteral("a\\b\nc\td\x7f.txt")), "abcd.txt");
    EXPECT_EQ(suggestedSaveName(QStringLiteral("   ")), "附件");
    EXPECT_EQ(suggestedSaveName(QStringLiteral(" 合同 v2.pdf ")), "合同 v2.pdf");
}

TEST(FileKindsTest, LaunchModeByLinkExtension)
{
    EXPECT_EQ(attachmentLaunchMode(QUrl(QStringLiteral("https://h/a.png"))), UrlLaunchMode::inAppBrowserView);
    EXPECT_EQ(attachmentLaunchMode(QUrl(QStringLiteral("https://h/a.pdf"))), UrlLaunchMode::inAppBrowserView);
    EXPECT_EQ(attachmentLaunchMode(QUrl(QStringLiteral("https://h/a.docx"))), UrlLaunchMode::externalApplication);
}

}  // namespace
