/*
 * Decides which picked files join a message's pending attachments and composes the text the user
 * reads about the rest. planPendingAttachments drives the others: each file passes the slot limit,
 * the duplicate key and then validation, and the outcomes are merged into one notice. The
 * functions keep no state between calls beyond constant tables, so the caller applies the returned
 * plan. The composer's height limits and emoji list are here too.
 */
#include "app/messaging/conversation/composer_rules.h"

#include "app/backend/files/file_kinds.h"

#include <QSet>

#include <algorithm>

namespace kestrin::messaging {

bool isComposerImageExtension(const QString &extension)
{
    static const QSet<QString> images{QStringLiteral("bmp"),  QStringLiteral("gif"), QStringLiteral("heic"),
                                      QStringLiteral("heif"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                      QStringLiteral("png"),  QStringLiteral("webp")};
    // The comparison is exact: the extension must come in lower case and without its dot.
    return images.contains(extension);
}

std::optional<QString> validatePendingAttachment(const QString &name, qint64 size, bool readable, const QString &kind)
{
    if (!readable)
        return QStringLiteral("当前文件无法读取，请重新选择");
    if (name.trimmed().isEmpty())
        return QStringLiteral("文件名不能为空");
    if (size < 1)
        return QStringLiteral("文件不能为空");
    const QString extension = backend::fileExtensionOf(name);
    // Checked before the kind, so a blocked extension is refused whether it goes as image or file.
    if (backend::isBlockedExtension(extension))
        return QStringLiteral("出于安全原因，不支持发送 .") + extension + QStringLiteral(" 文件");
    // The kind picks the limit: a 25 MB PNG is refused as "image" but passes as "file".
    if (kind == QStringLiteral("image")) {
        if (!isComposerImageExtension(extension))
            return QStringLiteral("请选择 JPG、PNG、GIF、WebP、BMP 或 HEIC 图片");
        if (size > kMaxImageBytes)
            return QStringLiteral("图片大小不能超过20MB");
    } else if (size > kMaxFileBytes) {
        return QStringLiteral("文件大小不能超过100MB");
    }
    return std::nullopt;
}

QString pendingAttachmentKey(const PickedFile &file)
{
    const QString path = file.path.trimmed().toLower();
    if (!path.isEmpty())
        return QStringLiteral("path:") + path;
    // Without a path, name and size alone identify the file; its bytes are not compared.
    return QStringLiteral("memory:") + file.name.toLower() + QLatin1Char(':') + QString::number(file.size);
}

AttachmentAddPlan planPendingAttachments(const QList<PendingAttachment> &pending, const QList<PickedFile> &files,
                                         const std::optional<QString> &forcedKind, qint64 micros)
{
    AttachmentAddPlan plan;
    const int existing = int(pending.size());
    if (files.isEmpty())
        return plan;
    if (existing >= kMaxPendingAttachments) {
        plan.notice = QStringLiteral("每次最多发送 9 个附件");
        return plan;
    }
    QSet<QString> keys;
    for (const PendingAttachment &attachment : pending)
        keys.insert(pendingAttachmentKey(attachment.file));
    int overflow = 0;
    int duplicates = 0;
    QStringList rejections;
    for (const PickedFile &file : files) {
        // Only accepted files use a slot: with 7 pending and 4 valid new files, 2 are accepted and
        // 2 counted as overflow. Once the slots are full, duplicates count as overflow too.
        if (plan.accepted.size() >= kMaxPendingAttachments - existing) {
            ++overflow;
            continue;
        }
        const QString key = pendingAttachmentKey(file);
        if (keys.contains(key)) {
            ++duplicates;
            continue;
        }
        const QString name = file.name.trimmed().toLower();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // "a.PNG" gives "png"; a name without a dot or ending in one gives an empty extension and
        // so the kind "file", unless a kind is forced.
        const QString extension = (dot < 0 || dot == name.size() - 1) ? QString() : name.mid(dot + 1);
        const QString kind = forcedKind.value_or(isComposerImageExtension(extension) ? QStringLiteral("image")
                                                                                     : QStringLiteral("file"));
        // Judged from the path or bytes at hand; the disk is not touched.
        const bool readable = !file.path.trimmed().isEmpty() || (file.bytes && !file.bytes->isEmpty());
        if (const auto reason = validatePendingAttachment(file.name, file.size, readable, kind)) {
            rejections.append(file.name + QStringLiteral("：") + *reason);
            continue;
        }
        // Recorded only on acceptance, so a refused file listed twice is reported as two
        // rejections, not as a duplicate.
        keys.insert(key);
        PendingAttachment attachment;
        // The index is taken before the append and counts 0, 1, 2 within one add; micros tells
        // separate adds apart.
        attachment.id = QStringLiteral("pending-%1-%2").arg(micros).arg(plan.accepted.size());
        attachment.file = file;
        attachment.kind = kind;
        if (kind == QStringLiteral("image"))
            attachment.previewBytes = file.bytes;
        plan.accepted.append(attachment);
    }
    QStringList notices;
    if (overflow > 0)
        notices.append(QStringLiteral("每次最多发送 %1 个附件，已跳过 %2 个").arg(kMaxPendingAttachments).arg(overflow));
    if (duplicates > 0)
        notices.append(QStringLiteral("已跳过 %1 个重复附件").arg(duplicates));
    // Only the first reason is spelled out: three rejections show the first and mention 2 more.
    if (rejections.size() == 1)
        notices.append(rejections.first());
    else if (rejections.size() > 1)
        notices.append(rejections.first() + QStringLiteral("，另有 %1 个附件不符合要求").arg(rejections.size() - 1));
    if (!notices.isEmpty())
        plan.notice = notices.join(QStringLiteral("；"));
    return plan;
}

std::optional<QString> droppedItemsNotice(int folders, int unreadable)
{
    QStringList parts;
    if (folders > 0)
        parts.append(QStringLiteral("%1 个文件夹").arg(folders));
    if (unreadable > 0)
        parts.append(QStringLiteral("%1 个无法读取的文件").arg(unreadable));
    if (parts.isEmpty())
        return std::nullopt;
    return QStringLiteral("已跳过") + parts.join(QStringLiteral("、"));
}

double effectiveComposerHeight(double chosen, bool hasReply, bool hasAttachments)
{
    // With reply and attachments the floor is 132 + 44 + 70 = 246: a chosen 150 becomes 246, a
    // chosen 300 stays.
    return std::max(chosen, kComposerMinHeight + (hasReply ? 44 : 0) + (hasAttachments ? 70 : 0));
}

double clampComposerHeight(double height)
{
    return std::clamp(height, kComposerMinHeight, kComposerMaxHeight);
}

const QStringList &composerEmoji()
{
    // Split at spaces because one emoji can span several UTF-16 units.
    static const QStringList emoji = QStringLiteral(
        "😀 😁 😂 🤣 😊 😍 😘 😋 😎 🤩 🥳 😢 😭 😡 👍 👎 👏 🙏 💪 👀 🤝 🙌 👌 🤗 🎉 🎁 🎈 🎂 🍰 ❤️ 💔 💯 🔥 ✨ ⭐ "
        "💡 🌹 🌈 ☀️ 🌙 ⚡ 🍀 🍎 🍉 🍻 ☕ ⚽ 🏀 🏓 🎮 🚗 ✈️ 🚀 🏠 📱 💻 📷 🔔 📌 ✅ ❌ ❓ ❗ ⌛ ⏰ 😅 😇 🥰 🤭 🤔")
                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return emoji;
}

}  // namespace kestrin::messaging
