#pragma once
// What the composer accepts: at most 9 attachments per send, no duplicates, the size and type
// limits with their refusal texts, the notices of one add, the composer's height rules and the
// emoji of the picker.

#include "app/messaging/views/pending_attachment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::messaging {

inline constexpr int kMaxPendingAttachments = 9;
inline constexpr qint64 kMaxImageBytes = 20971520;
inline constexpr qint64 kMaxFileBytes = 104857600;
// The characters one message takes: 5000 of four UTF-8 bytes each, with their JSON, encrypted and in
// Base64, still fit the 32767 bytes a messaging frame carries as one payload.
inline constexpr int kComposerTextMax = 5000;
inline constexpr double kComposerMinHeight = 132;
inline constexpr double kComposerMaxHeight = 360;
inline constexpr double kComposerDefaultHeight = 216;

bool isComposerImageExtension(const QString &extension);
// The first failing check's text, else none.
std::optional<QString> validatePendingAttachment(const QString &name, qint64 size, bool readable, const QString &kind);
// "path:" + the trimmed, lower-cased path, else "memory:" + lower-cased name + ":" + size.
QString pendingAttachmentKey(const PickedFile &file);

struct AttachmentAddPlan {
    QList<PendingAttachment> accepted;
    std::optional<QString> notice;  // all notices of the add, joined by "；"
};
// Which of files join the pending ones, and what the user is told. micros: the add's time.
AttachmentAddPlan planPendingAttachments(const QList<PendingAttachment> &pending, const QList<PickedFile> &files,
                                         const std::optional<QString> &forcedKind, qint64 micros);
// "已跳过" + "N 个文件夹" and "M 个无法读取的文件" joined by "、"; none when both are 0.
std::optional<QString> droppedItemsNotice(int folders, int unreadable);

// The height the desktop composer takes: what the user chose, but room for the reply bar (44) and
// the attachment strip (70) above the 132 px minimum.
double effectiveComposerHeight(double chosen, bool hasReply, bool hasAttachments);
double clampComposerHeight(double height);

// The 70 emoji of the picker in order (the heart, the sun and the aeroplane with U+FE0F).
const QStringList &composerEmoji();

}  // namespace kestrin::messaging
