// The outer root view: points the messaging service at the databases folder, owns the notifier
// that turns received messages into desktop notices, and shows the root application object inside.
#pragma once

#include "app/frame/root/root_app.h"

#include <QWidget>

namespace kestrin::messaging {
class NewMessageNotifier;
}

namespace kestrin::frame {

class DesktopAppHost : public QWidget {
    Q_OBJECT
public:
    // View key "desktop-app-host".
    explicit DesktopAppHost(RootAppConfig config = {}, QWidget *parent = nullptr);
    ~DesktopAppHost() override;

    RootApp *rootApp() const { return m_root; }

private:
    messaging::NewMessageNotifier *m_notifier;
    RootApp *m_root;
};

}  // namespace kestrin::frame
