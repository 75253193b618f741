#pragma once
// The frame's two account flows as the user sees them: choosing another space, and signing out
// after a confirmation.

#include <QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::frame {

// The space picker over the store's spaces; a chosen other space is first asked of the pages
// (mayLeavePages: they may wait for a save and ask about typed edits; false keeps the space), then
// closes an open sub-page (closeSubpage) and is switched to. "当前没有可切换的空间" without spaces;
// a failure shows "空间切换失败：" + the error's text form while frame is shown.
QCoro::Task<> chooseAndSwitchSpace(QWidget *frame, std::shared_ptr<backend::SessionStore> store,
                                   std::function<void()> closeSubpage = {},
                                   std::function<QCoro::Task<bool>()> mayLeavePages = {});

// "退出登录" confirmation, then the store's logout.
QCoro::Task<> confirmLogout(QWidget *frame, std::shared_ptr<backend::SessionStore> store);

}  // namespace kestrin::frame
