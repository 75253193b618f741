#include "app/frame/shell/app_shell.h"

#include "app/backend/session_store.h"
#include "app/desktop/desktop_integration.h"
#include "app/desktop/update/frame_update_setup.h"
#include "app/desktop/update/update_banner.h"
#include "app/business/section/business_section.h"
#include "app/finance/invoice/views/issue_invoice_page.h"
#include "app/finance/spending/views/finance_centre.h"
#include "app/ui/controls/leave_guard.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"
#include "app/frame/shell/approval_centre_handle.h"
#include "app/frame/shell/frame_panel_dialog.h"
#include "app/frame/shell/idle_heap_trim.h"
#include "app/frame/shell/int_notifier.h"
#include "app/frame/shell/section_pages.h"
#include "app/frame/shell/shell_content_area.h"
#include "app/frame/shell/shell_sections.h"
#include "app/frame/shell/shell_style.h"
#include "app/frame/shell/start_business_views.h"
#include "app/backend/space_display.h"
#include "app/frame/sidebar/desktop_sidebar.h"
#include "app/frame/spaces/account_flows_ui.h"
#include "app/messaging/im_connection_service.h"

#include <QCoroTimer>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace st = shell_style;
using desktop::DesktopIntegration;

AppShell::AppShell(std::shared_ptr<backend::SessionStore> store, QWidget *parent)
    : QWidget(parent),
      m_store(std::move(store)),
      m_unreadCount(new IntNotifier(0, this)),
      m_businessRefresh(new IntNotifier(0, this)),
      m_windowStack(new ui::PageStack(this)),
      m_frame(new QWidget),
      m_sidebar(new DesktopSidebar(m_frame)),
      m_bannerSlot(new QWidget(m_frame)),
      m_bannerLayout(new QVBoxLayout(m_bannerSlot)),
      m_stack(new QStackedWidget),
      m_heapTrim(new IdleHeapTrim(this))
{
    setObjectName(QStringLiteral("desktop-app-shell"));
    // The business pages open the invoice form by page id; app/business cannot see app/finance.
    finance::registerInvoicePages();
    // The start-business views that the approval workspace opens, wherever it is shown.
    installFrameStartBusinessViews(m_store);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(st::kFrameBackground));
    setPalette(pal);

    m_stack->setObjectName(QStringLiteral("desktop-app-section-stack"));
    m_content = new ShellContentArea(m_stack, m_frame);

    m_bannerSlot->setObjectName(QStringLiteral("desktop-update-banner-slot"));
    m_bannerSlot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_bannerLayout->setContentsMargins(0, 0, 0, 0);
    m_bannerLayout->setSpacing(0);

    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(m_windowStack);
    m_windowStack->setObjectName(QStringLiteral("desktop-app-window-stack"));
    m_frame->setObjectName(QStringLiteral("desktop-app-frame"));
    m_windowStack->setRootPage(m_frame);

    auto *row = new QHBoxLayout(m_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    auto *divider = new QFrame(m_frame);
    divider->setObjectName(QStringLiteral("desktop-app-shell-divider"));
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(QColor::fromRgb(ui::colors::kDivider).name()));
    row->addWidget(divider);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bannerSlot);
    column->addWidget(m_content, 1);
    row->addLayout(column, 1);

    connect(m_sidebar, &DesktopSidebar::sectionSelected, this, &AppShell::switchAppSection);
    connect(m_sidebar, &DesktopSidebar::switchSpaceRequested, this, &AppShell::chooseAndSwitchSpace);
    connect(m_sidebar, &DesktopSidebar::logoutRequested, this, &AppShell::confirmLogout);
    connect(m_store.get(), &backend::SessionStore::changed, this, &AppShell::rebuild);
    // An outcome whose page has gone is told over the window and stays until it is read.
    connect(m_store.get(), &backend::SessionStore::lateOutcome, this, [this](const QString &text) {
        ui::showSnackAction(this, text, {QStringLiteral("知道了"), [] {}});
    });

    // Set-up, in this order. The banner owns the frame's update controller and shows its state; the
    // controller's start step (its one check, 3 s later) runs once the rest is set up.
    auto *banner = desktop::frameUpdateSetup(
        *m_store, [] { messaging::ImConnectionService::instance().disconnectIm(false); }, m_bannerSlot);
    DesktopIntegration &integration = DesktopIntegration::instance();
    m_unreadConnection = connect(m_unreadCount, &IntNotifier::valueChanged, this, [this](int count) {
        m_sidebar->setUnreadCount(count);
        DesktopIntegration::instance().setUnreadCount(count);
    });
    m_integrationConnections.append(connect(&integration, &DesktopIntegration::pendingNotificationTapChanged, this,
                                            &AppShell::onPendingNotificationRoute));
    // Presses made before the frame existed are not replayed.
    m_lastCaptureCount = integration.capturePresses();
    m_integrationConnections.append(
        connect(&integration, &DesktopIntegration::capturePressesChanged, this, &AppShell::onCapturePresses));
    integration.configureScreenCaptureHotkey();
    integration.setUnreadCount(0);

    applyWidth(width(), false);
    rebuild();
    setUpdateBanner(banner);
}

AppShell::~AppShell()
{
    // Release, in this order: the update banner with its controller, the unread listener, the desktop
    // integration's listeners, the hotkey, the tray's count; the notifiers go with this object. The
    // integration itself stays. Pages pushed over the frame go before the sections they came from.
    closeWindowPages();
    setUpdateBanner(nullptr);
    disconnect(m_unreadConnection);
    for (const QMetaObject::Connection &connection : std::as_const(m_integrationConnections))
        disconnect(connection);
    DesktopIntegration &integration = DesktopIntegration::instance();
    integration.disableScreenCaptureHotkey();
    integration.setUnreadCount(0);
}

QWidget *AppShell::sectionPage(ui::AppShellTab tab) const
{
    const auto it = m_pages.constFind(tab);
    return it == m_pages.constEnd() ? nullptr : it->page.data();
}

QWidget *AppShell::currentPage() const
{
    return m_stack->currentWidget();
}

QString AppShell::sessionScopeKey() const
{
    return backend::sessionScopeKey(m_store->connection());
}

QString AppShell::currentSpaceName() const
{
    return backend::currentSpaceName(*m_store);
}

void AppShell::setUpdateBanner(QWidget *banner)
{
    while (QLayoutItem *item = m_bannerLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (banner)
        m_bannerLayout->addWidget(banner);
}

void AppShell::rebuild()
{
    const auto &user = m_store->user();
    if (!user)
        return;  // signed out: the root replaces the frame
    const backend::AppIdentityMode mode = backend::identityModeOf(*user);
    m_shown = frame::shownSections(*user);
    const ui::AppShellTab displayed = frame::displayedSection(m_current, m_shown);
    syncPages(mode, displayed);
    if (QWidget *page = sectionPage(displayed))
        m_stack->setCurrentWidget(page);
    m_sidebar->setSections(m_shown, displayed);
    m_sidebar->setUnreadCount(m_unreadCount->value());
    m_sidebar->setAccount(user->name, user->avatar.value_or(QString()), currentSpaceName());
    if (displayed != m_displayed) {
        m_displayed = displayed;
        Q_EMIT displayedSectionChanged(displayed);
    }
    const QString key = sessionScopeKey();
    if (key != m_lastScopeKey) {
        // A page of the previous space or account does not stay over the new one; a renewed token
        // of the same account and space changes neither.
        if (user->id != m_lastUserId || !backend::isTokenRenewalKey(m_lastScopeKey, key))
            closeWindowPages();
        m_lastScopeKey = key;
        m_lastUserId = user->id;
        Q_EMIT sessionScopeKeyChanged(key);
    }
}

void AppShell::syncPages(ui::AppIdentityMode mode, ui::AppShellTab displayed)
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (!m_shown.contains(it.key())) {
            delete it->page.data();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    int position = 0;
    for (ui::AppShellTab tab : std::as_const(m_shown)) {
        const SectionPageKind kind = sectionPageKind(tab, mode, m_chronicleOpen, m_payrollOpen);
        auto it = m_pages.find(tab);
        const bool built = it != m_pages.end() && it->page;
        // Every page but the message page is built when first shown and kept from then on; the
        // message page is built at sign-in, as it counts the unread messages for the sidebar.
        const bool onFirstShow = tab != ui::AppShellTab::message;
        if (!built && onFirstShow && tab != displayed)
            continue;
        if (!built || it->kind != kind) {
            if (it != m_pages.end())
                delete it->page.data();
            QWidget *page = buildSectionPage(*this, kind);
            m_stack->insertWidget(position, page);
            m_pages.insert(tab, PageSlot{page, kind});
        }
        ++position;
    }
}

void AppShell::selectSection(ui::AppShellTab tab)
{
    m_current = tab;
    m_payrollOpen = false;
    m_chronicleOpen = false;
    rebuild();
}

QWidget *AppShell::openSubpage() const
{
    if (m_chronicleOpen)
        return sectionPage(ui::AppShellTab::workbench);
    if (m_payrollOpen)
        return sectionPage(ui::AppShellTab::mine);
    return nullptr;
}

QCoro::Task<> AppShell::runOnceSubpageLeft(std::function<void()> then)
{
    QPointer<AppShell> self = this;
    if (QWidget *subpage = openSubpage()) {
        const bool mayLeave = co_await ui::mayLeavePages({subpage});
        if (!self || !mayLeave)
            co_return;
    }
    then();
}

void AppShell::switchAppSection(ui::AppShellTab tab)
{
    if (tab == m_current && !openSubpage())
        return;
    runOnceSubpageLeft([this, tab] { applySectionSwitch(tab); });
}

void AppShell::applySectionSwitch(ui::AppShellTab tab)
{
    if (tab != m_current) {
        selectSection(tab);
        if (tab == ui::AppShellTab::business)
            m_businessRefresh->increment();
        return;
    }
    // Choosing the current section again closes an open sub-page.
    if (m_payrollOpen || m_chronicleOpen) {
        m_payrollOpen = false;
        m_chronicleOpen = false;
        rebuild();
    }
}

void AppShell::approvalCentreAfterFrame(bool startWorkspace)
{
    QPointer<AppShell> self = this;
    QTimer::singleShot(0, this, [self, startWorkspace] {
        if (!self)
            return;
        // Nothing more happens when the approval centre is not built (a personal space).
        ApprovalCentreHandle *centre = self->approvalCentre();
        if (!centre)
            return;
        if (startWorkspace)
            centre->openStartWorkspace();
        else
            centre->showApprovalList();
    });
}

ApprovalCentreHandle *AppShell::approvalCentre() const
{
    QWidget *page = sectionPage(ui::AppShellTab::approval);
    if (!page)
        return nullptr;
    if (auto *centre = dynamic_cast<ApprovalCentreHandle *>(page))
        return centre;
    // The stack's child may hold the centre inside it.
    for (QWidget *child : page->findChildren<QWidget *>()) {
        if (auto *centre = dynamic_cast<ApprovalCentreHandle *>(child))
            return centre;
    }
    return nullptr;
}

QCoro::Task<> AppShell::openApprovalFromNotification(ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                                     std::optional<qint64> instanceId)
{
    QPointer<AppShell> self = this;
    if (QWidget *subpage = openSubpage()) {
        const bool mayLeave = co_await ui::mayLeavePages({subpage});
        if (!self || !mayLeave)
            co_return;
    }
    selectSection(ui::AppShellTab::approval);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));  // the next frame
    if (!self)
        co_return;
    ApprovalCentreHandle *centre = self->approvalCentre();
    if (!centre)
        co_return;
    co_await centre->openApprovalItem(bucket, instanceId, taskId);
}

void AppShell::showStartApprovalWorkspace()
{
    runOnceSubpageLeft([this] {
        selectSection(ui::AppShellTab::approval);
        approvalCentreAfterFrame(true);
    });
}

void AppShell::openApprovalCentre()
{
    runOnceSubpageLeft([this] {
        selectSection(ui::AppShellTab::approval);
        approvalCentreAfterFrame(false);
    });
}

void AppShell::openMyPayroll()
{
    const auto &user = m_store->user();
    if (!user || backend::identityModeOf(*user) != backend::AppIdentityMode::enterprise)
        return;
    m_payrollOpen = true;
    m_chronicleOpen = false;
    rebuild();
}

void AppShell::closeMeSubpage()
{
    if (!m_payrollOpen)
        return;
    m_payrollOpen = false;
    rebuild();
}

void AppShell::openChronicle()
{
    const auto &user = m_store->user();
    if (!user || backend::identityModeOf(*user) != backend::AppIdentityMode::personal)
        return;
    m_current = ui::AppShellTab::workbench;
    m_payrollOpen = false;
    m_chronicleOpen = true;
    rebuild();
}

void AppShell::closeChronicle()
{
    if (!m_chronicleOpen)
        return;
    m_chronicleOpen = false;
    rebuild();
}

void AppShell::closeOpenSubpage()
{
    if (m_payrollOpen) {
        m_payrollOpen = false;
        m_chronicleOpen = false;
    } else if (m_chronicleOpen) {
        m_chronicleOpen = false;
    } else {
        return;
    }
    rebuild();
}

void AppShell::chooseAndSwitchSpace()
{
    QPointer<AppShell> self = this;
    frame::chooseAndSwitchSpace(
        this, m_store,
        [self] {
            if (self)
                self->closeOpenSubpage();
        },
        [this] { return mayLeavePagesForSpaceSwitch(); });
}

QCoro::Task<bool> AppShell::mayLeavePagesForSpaceSwitch()
{
    // Any switch: the approval and finance sections go for a personal space and change space for
    // another, so their pages are asked before it runs. What only asks comes first: the finance
    // centre closes its pages once they may go.
    QPointer<AppShell> self = this;
    QList<QPointer<QWidget>> dropped;
    if (QWidget *subpage = openSubpage())
        dropped.append(subpage);
    for (int i = m_windowStack->count() - 1; i >= 0; --i)  // the top first
        if (QWidget *page = m_windowStack->widget(i); page != m_windowStack->rootPage())
            dropped.append(page);
    // An editor over the window holds work of the space it was opened in.
    for (QDialog *dialog : window()->findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible())
            dropped.append(dialog);
    QWidget *businessPage = sectionPage(ui::AppShellTab::business);
    QPointer<business::BusinessSection> business =
        businessPage ? businessPage->findChild<business::BusinessSection *>() : nullptr;
    if (business)
        dropped.append(business->pushedForms());
    if (!co_await ui::mayLeavePages(dropped) || !self)
        co_return false;
    if (ApprovalCentreHandle *centre = approvalCentre()) {
        const bool mayLeave = co_await centre->mayLeaveForSpaceSwitch();
        if (!self || !mayLeave)
            co_return false;
    }
    QWidget *financePage = sectionPage(ui::AppShellTab::finance);
    auto *financeCentre = financePage ? financePage->findChild<finance::FinanceCentre *>() : nullptr;
    if (financeCentre && (!co_await financeCentre->leavePagesBeforeSpaceSwitch() || !self))
        co_return false;
    if (business)
        business->closeFormsOfOldSpace();
    co_return true;
}

void AppShell::confirmLogout()
{
    // The flow holds the store until the server has answered, even when the frame goes first.
    frame::confirmLogout(this, m_store);
}

QCoro::Task<> AppShell::showFramePanelDialog(QWidget *panel)
{
    return frame::showFramePanelDialog(this, panel);
}

void AppShell::onPendingNotificationRoute()
{
    // The message page opens the conversation itself; the frame only brings it to the front.
    if (!DesktopIntegration::instance().pendingNotificationTap() || m_current == ui::AppShellTab::message)
        return;
    runOnceSubpageLeft([this] { selectSection(ui::AppShellTab::message); });
}

void AppShell::closeWindowPages()
{
    QList<QPointer<QWidget>> pages;
    for (int i = m_windowStack->count() - 1; i >= 0; --i)  // the top first
        if (QWidget *page = m_windowStack->widget(i); page != m_windowStack->rootPage())
            pages.append(page);
    m_windowStack->popToRoot();  // a page whose work runs on hands it over first
    for (const QPointer<QWidget> &page : std::as_const(pages))
        delete page.data();  // now, not deferred: it may hold on to a section page about to go
}

void AppShell::onCapturePresses(int presses)
{
    if (presses <= m_lastCaptureCount)
        return;
    m_lastCaptureCount = presses;
    QPointer<AppShell> self = this;
    DesktopIntegration::instance().handleCaptureHotkey(QPointer<QObject>(this), m_captureBusy, [self](const QString &text) {
        if (self)
            ui::showSnackText(self, text);
    });
}

void AppShell::applyWidth(int width, bool animate)
{
    m_wide = width >= st::kWideBreakpoint;
    m_sidebar->setExpanded(m_wide, animate);
    m_content->setWide(m_wide);
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= st::kWideBreakpoint;
    if (wide != m_wide || !m_laidOut)
        applyWidth(event->size().width(), m_laidOut && isVisible());
    m_laidOut = true;
}

void AppShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    m_heapTrim->watchWindow(window());
    // After the first frame: a notification clicked before sign-in opens the message section.
    QPointer<AppShell> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->onPendingNotificationRoute();
    });
}

}  // namespace kestrin::frame
