#pragma once
// Raises a desktop notice for every chat message that arrives from someone else, also while the
// window is hidden in the tray. Owned by the desktop application host view; created with it and
// gone with it (the subscription goes too).

#include "app/messaging/im_event.h"

#include <QObject>

#include <functional>

namespace kestrin::messaging {

class ImConnectionService;

class NewMessageNotifier : public QObject {
    Q_OBJECT
public:
    // (text, channelId, channelType, messageSeq): shows the notice; not awaited.
    using ShowNotice = std::function<void(const QString &, const QString &, int, qint64)>;

    // show defaults to the desktop integration's message notice.
    explicit NewMessageNotifier(ImConnectionService &service, QObject *parent = nullptr, ShowNotice show = {});
    ~NewMessageNotifier() override;

    void handleEvent(const WuKongImEvent &event);

private:
    ShowNotice m_show;
    QMetaObject::Connection m_subscription;
};

}  // namespace kestrin::messaging
