// The signed-in frame: update banner on top, the sidebar on the left and one page per section,
// all kept alive in a stack. The frame is the first page of a full-window stack, so that a page
// pushed there covers the whole window, sidebar included. It also joins the host's desktop channel
// to the pages: the tray's unread count, the capture hotkey and clicked notifications.
#pragma once

#include "app/ui/app_enums.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::ui {
class PageStack;
}

namespace kestrin::frame {

class ApprovalCentreHandle;
class DesktopSidebar;
class IdleHeapTrim;
class IntNotifier;
class ShellContentArea;
enum class SectionPageKind;

class AppShell : public QWidget {
    Q_OBJECT
public:
    // View key "desktop-app-shell". Shown only while the store has a signed-in user.
    explicit AppShell(std::shared_ptr<backend::SessionStore> store, QWidget *parent = nullptr);
    ~AppShell() override;

    backend::SessionStore &store() const { return *m_store; }
    std::shared_ptr<backend::SessionStore> sharedStore() const { return m_store; }

    ui::AppShellTab currentSection() const { return m_current; }
    ui::AppShellTab displayedSection() const { return m_displayed; }
    QList<ui::AppShellTab> shownSections() const { return m_shown; }
    bool isWide() const { return m_wide; }
    bool payrollOpen() const { return m_payrollOpen; }
    bool chronicleOpen() const { return m_chronicleOpen; }
    bool captureBusy() const { return *m_captureBusy; }

    // Written by the message page; shown as the sidebar badge and sent to the host.
    IntNotifier *unreadCount() const { return m_unreadCount; }
    // Raised each time the business section is entered from another section.
    IntNotifier *businessRefreshCounter() const { return m_businessRefresh; }

    // The page the stack holds for a section (none for a section that is not shown).
    QWidget *sectionPage(ui::AppShellTab tab) const;
    QWidget *currentPage() const;
    QStackedWidget *pageStack() const { return m_stack; }
    // The full-window stack (view key "desktop-app-window-stack"): its first page is the frame
    // (view key "desktop-app-frame"); pages pushed on it cover the sidebar too.
    ui::PageStack *windowStack() const { return m_windowStack; }
    DesktopSidebar *sidebar() const { return m_sidebar; }
    ShellContentArea *contentArea() const { return m_content; }

    // sessionScopeKey of the store's connection; pages reload when it changes.
    QString sessionScopeKey() const;
    QString currentSpaceName() const;

    // The update banner goes into this slot (zero height while empty or hidden).
    QWidget *updateBannerSlot() const { return m_bannerSlot; }
    void setUpdateBanner(QWidget *banner);

    // Frame operations handed to the sidebar and the pages. Those that would close an open
    // sub-page (the chronicle, my payroll) run once its typed work may go.
    void switchAppSection(ui::AppShellTab tab);
    void showStartApprovalWorkspace();
    void openApprovalCentre();
    // From a notice of the message page: the approval section, then the item in its centre.
    QCoro::Task<> openApprovalFromNotification(ui::ApprovalBucket bucket, std::optional<qint64> taskId = std::nullopt,
                                               std::optional<qint64> instanceId = std::nullopt);
    void openMyPayroll();
    void closeMeSubpage();
    void openChronicle();
    void closeChronicle();
    // Before a space switch: closes the personal payroll (and the chronicle with it), else the chronicle.
    void closeOpenSubpage();
    // The space picker; the chosen switch runs once the pages may leave (mayLeavePagesForSpaceSwitch).
    void chooseAndSwitchSpace();
    // Before a switch runs, every page it would drop is asked about typed work: an open sub-page,
    // the pages over the frame, the business forms, an editor dialog over the window, the approval
    // section's start workspace and the finance centre's pushed pages (these two wait for their
    // save, in sight); true when the switch may run.
    QCoro::Task<bool> mayLeavePagesForSpaceSwitch();
    void confirmLogout();
    QCoro::Task<> showFramePanelDialog(QWidget *panel);
    // Shows the message section while a clicked notification is pending.
    void onPendingNotificationRoute();

Q_SIGNALS:
    void sessionScopeKeyChanged(const QString &key);
    void displayedSectionChanged(kestrin::ui::AppShellTab section);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct PageSlot {
        QPointer<QWidget> page;
        SectionPageKind kind;
    };

    void rebuild();
    void syncPages(ui::AppIdentityMode mode, ui::AppShellTab displayed);
    void applyWidth(int width, bool animate);
    void selectSection(ui::AppShellTab tab);
    void applySectionSwitch(ui::AppShellTab tab);
    // The open sub-page's section page, none when neither is open.
    QWidget *openSubpage() const;
    // Runs then once the open sub-page, if any, may be left; not when it is kept or the frame went.
    QCoro::Task<> runOnceSubpageLeft(std::function<void()> then);
    void approvalCentreAfterFrame(bool startWorkspace);
    // The approval centre page of the approval section, when one is built.
    ApprovalCentreHandle *approvalCentre() const;
    void onCapturePresses(int presses);
    // Closes every page pushed over the frame at once, before what they show goes.
    void closeWindowPages();

    std::shared_ptr<backend::SessionStore> m_store;
    ui::AppShellTab m_current = ui::AppShellTab::workbench;
    ui::AppShellTab m_displayed = ui::AppShellTab::workbench;
    QList<ui::AppShellTab> m_shown;
    bool m_wide = false;
    bool m_laidOut = false;
    bool m_firstShowDone = false;
    bool m_payrollOpen = false;
    bool m_chronicleOpen = false;
    int m_lastCaptureCount = 0;
    std::shared_ptr<bool> m_captureBusy = std::make_shared<bool>(false);
    QString m_lastScopeKey;
    QString m_lastUserId;

    IntNotifier *m_unreadCount;
    IntNotifier *m_businessRefresh;
    ui::PageStack *m_windowStack;
    QWidget *m_frame;
    DesktopSidebar *m_sidebar;
    QWidget *m_bannerSlot;
    QVBoxLayout *m_bannerLayout;
    QStackedWidget *m_stack;
    ShellContentArea *m_content;
    QMap<ui::AppShellTab, PageSlot> m_pages;
    IdleHeapTrim *m_heapTrim;
    QList<QMetaObject::Connection> m_integrationConnections;
    QMetaObject::Connection m_unreadConnection;
};

}  // namespace kestrin::frame
