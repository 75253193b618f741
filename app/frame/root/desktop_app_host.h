// The outer root view: turns every message received by the messaging service into a desktop
// notice and shows the root application object inside.
#pragma once

#include "app/frame/root/root_app.h"

#include <QWidget>

namespace kestrin::messaging {
struct ImEvent;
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
    void onImEvent(const messaging::ImEvent &event);

    RootApp *m_root;
    QMetaObject::Connection m_subscription;
};

}  // namespace kestrin::frame
