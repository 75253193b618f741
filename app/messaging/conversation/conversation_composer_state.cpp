// The composer's part of the page state: pending attachments from every source, the drop flag, the
// chosen height, the reply target and the page's short notices.
#include "app/backend/background_task.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/conversation/message_list_view.h"

#include <QFile>
#include <QFileInfo>

namespace kestrin::messaging {

namespace {

// Reads a whole file off the UI thread; empty on any failure.
QCoro::Task<QByteArray> readFileBytes(QString path)
{
    // A file that cannot be opened and an empty file both give an empty array, which the caller
    // treats as "no preview".
    co_return co_await backend::runInBackground([path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
}

}  // namespace

// An equal quote, or clearing a reply that is not set, ends early and causes no refresh.
void ConversationPageState::setReplyTarget(std::optional<MessageQuote> quote)
{
    if (quote == m_replyTarget)
        return;
    m_replyTarget = std::move(quote);
    update();
}

double ConversationPageState::effectiveComposerHeight() const
{
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return messaging::effectiveComposerHeight(m_composerHeight, m_replyTarget.has_value(), !m_pending.isEmpty());
}

void ConversationPageState::addPendingAttachments(const QList<PickedFile> &files, std::optional<QString> forcedKind)
{
    if (m_sending || files.isEmpty() || m_disposed)
        return;
    // A plan can carry both accepted files and a notice, so one pick may add some files and still
    // report on the rest.
    const AttachmentAddPlan plan = planPendingAttachments(m_pending, files, forcedKind, nowMicros());
    if (!plan.accepted.isEmpty()) {
        m_pending.append(plan.accepted);
        update();
        QPointer<ConversationPageState> self(this);
        for (const PendingAttachment &attachment : plan.accepted) {
            if (attachment.kind != QStringLiteral("image") || attachment.previewBytes)
                continue;
            const QString path = attachment.file.path;
            if (path.trimmed().isEmpty())
                continue;
            // Everything the coroutine needs comes in as parameters, which are copied into its
            // frame. Captures would live in the temporary lambda object, which is gone before the
            // read ends.
            [](QPointer<ConversationPageState> page, QString id, QString path) -> QCoro::Task<> {
                const QByteArray bytes = co_await readFileBytes(path);
                if (!page || page->m_disposed || bytes.isEmpty())
                    co_return;
                // The list may have changed during the read, so the attachment is looked up again
                // by id. If it was removed meanwhile, the bytes are dropped.
                for (PendingAttachment &pending : page->m_pending) {
                    if (pending.id == id) {
                        pending.previewBytes = bytes;
                        page->update();
                        co_return;
                    }
                }
            }(self, attachment.id, path);
        }
    }
    if (plan.notice)
        showChatToast(*plan.notice);
}

void ConversationPageState::removePendingAttachment(const QString &id)
{
    if (m_sending)
        return;
    const qsizetype removed = m_pending.removeIf([&](const PendingAttachment &a) { return a.id == id; });
    if (removed > 0)
        update();
}

QCoro::Task<> ConversationPageState::handleDroppedFiles(QStringList paths)
{
    if (m_sending || paths.isEmpty())
        co_return;
    QPointer<ConversationPageState> self(this);
    struct DropScan {
        QList<PickedFile> files;
        int folders = 0;
        int unreadable = 0;
    };
    // The file system is queried in the background, since a slow or remote disk would block the
    // UI. Folders are tested first, so they count as folders and not as unreadable files.
    const DropScan scan = co_await backend::runInBackground([paths] {
        DropScan result;
        for (const QString &path : paths) {
            const QFileInfo info(path);
            if (info.isDir()) {
                ++result.folders;
                continue;
            }
            if (!info.exists() || !info.isReadable() || info.fileName().isEmpty()) {
                ++result.unreadable;
                continue;
            }
            result.files.append(PickedFile{info.fileName(), info.size(), path, std::nullopt});
        }
        return result;
    });
    if (!alive(self))
        co_return;
    // This checks again for a running send, because one may have begun during the scan.
    addPendingAttachments(scan.files);
    if (const auto notice = droppedItemsNotice(scan.folders, scan.unreadable))
        showChatToast(*notice);
}

void ConversationPageState::setDragOver(bool over)
{
    if (over == m_dragOver)
        return;
    m_dragOver = over;
    update();
}

void ConversationPageState::setComposerHeight(double height)
{
    // The old height has to be read before m_composerHeight is assigned below, or the difference
    // would come out as zero.
    const double old = effectiveComposerHeight();
    const double next = clampComposerHeight(height);
    if (next == m_composerHeight)
        return;
    const double delta = messaging::effectiveComposerHeight(next, m_replyTarget.has_value(), !m_pending.isEmpty()) - old;
    m_composerHeight = next;
    update();
    // A composer that grows by 40 px takes 40 px from the list, so the offset moves down by 40 to
    // keep the same last line in view. Changes under half a pixel are not worth a jump.
    if (std::abs(delta) < 0.5 || !m_list || !m_list->hasPosition())
        return;
    // The newest message sits at the end: the visible end of the conversation stays where it was.
    const double target = std::clamp(m_list->offset() + delta, 0.0, m_list->maxExtent());
    if (std::abs(target - m_list->offset()) >= 0.5)
        m_list->jumpTo(target);
}

void ConversationPageState::showChatToast(const QString &text)
{
    if (m_disposed)
        return;
    // On desktop the copy confirmation is a badge inside the page. Copying again while it shows
    // restarts the timer, so the badge stays for the full time after the last copy.
    if (m_inputs.desktop && text == QStringLiteral("已复制")) {
        m_copiedBadgeTimer.stop();
        const bool wasVisible = m_copiedBadgeVisible;
        m_copiedBadgeVisible = true;
        if (!wasVisible)
            update();
        m_copiedBadgeTimer.start();
        return;
    }
    Q_EMIT snackRequested(text, 4000);
}

}  // namespace kestrin::messaging
