#include "app/frame/shell/section_pages.h"

#include "app/backend/api_url.h"
#include "app/business/home/home_workbench_page.h"
#include "app/business/section/business_section.h"
#include "app/business/shared/business_session.h"
#include "app/backend/session_store.h"
#include "app/chronicle/views/chronicle_page.h"
#include "app/finance/payroll/views/payroll_page.h"
#include "app/finance/spending/views/finance_centre.h"
#include "app/frame/shell/int_notifier.h"
#include "app/frame/shell/message_section.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/frame/mine/mine_section_page.h"
#include "app/frame/shell/app_shell.h"
#include "app/frame/shell/approval_section.h"
#include "app/frame/shell/shell_sections.h"
#include "app/schedule/schedule_host.h"
#include "app/schedule/views/schedule_calendar_card.h"
#include "app/ui/theme/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::frame {

SectionPageKind sectionPageKind(ui::AppShellTab tab, ui::AppIdentityMode mode, bool chronicleOpen, bool payrollOpen)
{
    switch (tab) {
    case ui::AppShellTab::workbench:
        return mode == ui::AppIdentityMode::personal && chronicleOpen ? SectionPageKind::chronicle
                                                                  : SectionPageKind::workbench;
    case ui::AppShellTab::message:
        return SectionPageKind::message;
    case ui::AppShellTab::business:
        return SectionPageKind::business;
    case ui::AppShellTab::approval:
        return SectionPageKind::approval;
    case ui::AppShellTab::finance:
        return SectionPageKind::finance;
    case ui::AppShellTab::mine:
        return payrollOpen ? SectionPageKind::myPayroll : SectionPageKind::mine;
    }
    return SectionPageKind::workbench;
}

QString sectionPageKey(SectionPageKind kind)
{
    static const char *const names[] = {"workbench", "chronicle", "message", "business",
                                        "approval",  "finance",   "mine",    "payroll"};
    return QStringLiteral("desktop-section-page-") + QLatin1String(names[int(kind)]);
}

namespace {

// Stands in for a section's page until the feature that owns it is built: the section's title in
// a page header, and for the two sub-pages the back action.
QWidget *sectionContainer(QWidget *content)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(content);
    return page;
}

// The schedule card in the workbench's slot, fed by the workbench's state: its client, the session
// key and the reload version that a save or change raises.
void attachScheduleCard(AppShell &shell, business::HomeWorkbenchPage *page)
{
    QPointer<AppShell> frame = &shell;
    QPointer<business::HomeWorkbenchPage> guard = page;
    const auto host = [guard] {
        schedule::ScheduleHost host;
        host.page = guard.data();
        if (guard)
            host.client = guard->state().apiClient();
        host.raiseReloadVersion = [guard] {
            if (guard)
                guard->state().bumpScheduleRevision();
        };
        host.showNotice = [guard](const QString &title, const QString &message) {
            if (guard)
                business::showWorkbenchNotice(guard, title, message);
        };
        return host;
    };
    schedule::ScheduleCardActions actions;
    actions.create = [host] { schedule::createScheduleFromCard(host()); };
    actions.openEntry = [host](const schedule::ScheduleEntry &entry) { schedule::openScheduleEntry(host(), entry); };
    auto *card = new schedule::ScheduleCalendarCard(backend::isProductionBuild(), actions);
    QLayout *slot = page->scheduleSlot()->layout();
    while (QLayoutItem *item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    slot->setContentsMargins(0, 0, 0, 0);
    slot->addWidget(card);
    QPointer<schedule::ScheduleCalendarCard> cardGuard = card;
    // The workbench's own key: a renewed token of its space reloads neither.
    const auto follow = [guard, cardGuard] {
        if (guard && cardGuard)
            cardGuard->setHost(guard->state().apiClient(), guard->state().scopeKey(), guard->state().scheduleRevision());
    };
    QObject::connect(&page->state(), &business::HomeWorkbenchState::changed, card, follow);
    QObject::connect(&shell, &AppShell::sessionScopeKeyChanged, card, follow);
    follow();
}

QWidget *homeWorkbenchPage(AppShell &shell)
{
    QPointer<AppShell> frame = &shell;
    business::HomeWorkbenchActions actions;
    actions.switchSection = [frame](ui::AppShellTab tab) {
        if (frame)
            frame->switchAppSection(tab);
    };
    actions.openApprovalCentre = [frame] {
        if (frame)
            frame->openApprovalCentre();
    };
    actions.switchSpace = [frame] {
        if (frame)
            frame->chooseAndSwitchSpace();
    };
    actions.openChronicle = [frame] {
        if (frame)
            frame->openChronicle();
    };
    auto *page = new business::HomeWorkbenchPage(shell.sharedStore(), actions, backend::isProductionBuild());
    page->setView(shell.sessionScopeKey(), shell.currentSpaceName());
    QPointer<business::HomeWorkbenchPage> guard = page;
    QObject::connect(&shell, &AppShell::sessionScopeKeyChanged, page, [frame, guard](const QString &key) {
        if (frame && guard)
            guard->setView(key, frame->currentSpaceName());
    });
    attachScheduleCard(shell, page);
    return page;
}

QWidget *businessSectionPage(AppShell &shell)
{
    auto *section = new business::BusinessSection(shell.sharedStore(), shell.sessionScopeKey());
    business::BusinessSession *session = section->session();
    QObject::connect(shell.businessRefreshCounter(), &IntNotifier::valueChanged, session,
                     [session](int) { session->notifyRefresh(); });
    QObject::connect(&shell, &AppShell::sessionScopeKeyChanged, session, &business::BusinessSession::setScopeKey);
    return section;
}

QWidget *financeCentrePage(AppShell &shell)
{
    QPointer<AppShell> frame = &shell;
    finance::FinanceCentreInputs inputs;
    inputs.store = shell.sharedStore();
    inputs.user = shell.store().user().value_or(backend::SignedInUser{});
    inputs.scopeKey = shell.sessionScopeKey();
    inputs.openApprovalSection = [frame] {
        if (frame)
            frame->switchAppSection(ui::AppShellTab::approval);
    };
    auto *centre = new finance::FinanceCentre(std::move(inputs));
    QPointer<finance::FinanceCentre> guard = centre;
    // The key and the user's role decide whether the centre starts afresh.
    const auto follow = [frame, guard] {
        if (frame && guard && frame->store().user())
            guard->setSession(frame->sessionScopeKey(), *frame->store().user());
    };
    QObject::connect(&shell, &AppShell::sessionScopeKeyChanged, centre, follow);
    QObject::connect(&shell.store(), &backend::SessionStore::changed, centre, follow);
    return centre;
}

}  // namespace

QWidget *buildSectionPage(AppShell &shell, SectionPageKind kind)
{
    QPointer<AppShell> frame = &shell;
    QWidget *page = nullptr;
    switch (kind) {
    case SectionPageKind::workbench:
        page = sectionContainer(homeWorkbenchPage(shell));
        break;
    case SectionPageKind::chronicle:
        page = sectionContainer(new chronicle::ChroniclePage({shell.sharedStore(), [frame] {
                                                                  if (frame)
                                                                      frame->closeChronicle();
                                                              },
                                                              shell.isWide(), std::nullopt}));
        break;
    case SectionPageKind::message:
        page = sectionContainer(buildMessageSectionPage(shell));
        break;
    case SectionPageKind::business:
        page = sectionContainer(businessSectionPage(shell));
        break;
    case SectionPageKind::approval:
        page = sectionContainer(new ApprovalSectionPage(shell));
        break;
    case SectionPageKind::finance:
        page = sectionContainer(financeCentrePage(shell));
        break;
    case SectionPageKind::mine:
        page = sectionContainer(buildMineSectionPage(shell));
        break;
    case SectionPageKind::myPayroll:
        page = sectionContainer(new finance::PayrollPage(
            finance::myPayrollOpening(shell.sharedStore(), shell.store().user().value_or(backend::SignedInUser()), [frame] {
                if (frame)
                    frame->closeMeSubpage();
            })));
        break;
    }
    page->setObjectName(sectionPageKey(kind));
    return page;
}

}  // namespace kestrin::frame
