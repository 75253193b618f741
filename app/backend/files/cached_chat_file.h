// Whether a chat file attachment is already in the local media cache, so its bubble can offer
// "view" instead of "download" for a file an earlier download left behind.
#pragma once

#include <QCoroTask>

class QWidget;

namespace kestrin::backend {

class ChatFileDownloadState;
class MediaCache;
struct ChatFileMessage;

// Run when the bubble is first shown and whenever its message id, file URL or cache scope change.
// Clears state->downloaded, then looks the trimmed URL up under the message's cache scope (off the
// UI thread) and sets the flag to whether the cached file still exists. The result is stored, with
// state->notifyChanged(), only while view and state exist; a failed lookup leaves the flag false.
// A blank URL stops after the clearing. cache defaults to the shared media cache.
QCoro::Task<> checkCachedChatFile(QWidget *view, ChatFileDownloadState *state, ChatFileMessage message,
                                  MediaCache *cache = nullptr);

}  // namespace kestrin::backend
