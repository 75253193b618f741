#include "app/finance/payroll/views/payroll_page.h"

#include "app/finance/payroll/views/payroll_dialogs.h"
#include "app/finance/payroll/views/payroll_elements.h"
#include "app/finance/payroll/views/payroll_management_view.h"
#include "app/finance/payroll/views/payroll_page_prompts.h"
#include "app/finance/payroll/views/payroll_record_views.h"
#include "app/finance/payroll/views/payroll_self_view.h"
#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace ps = payroll_style;

PayrollPageOpening myPayrollOpening(std::shared_ptr<kestrin::backend::SessionStore> store,
                                    kestrin::backend::SignedInUser user, std::function<void()> onClose)
{
    PayrollPageOpening opening;
    opening.store = std::move(store);
    opening.user = std::move(user);
    opening.initialView = PayrollViewTab::self;
    opening.personalOnly = true;
    opening.embedded = true;
    opening.onClose = std::move(onClose);
    return opening;
}

PayrollPageOpening financePayrollOpening(std::shared_ptr<kestrin::backend::SessionStore> store,
                                         kestrin::backend::SignedInUser user, std::function<void()> openApprovals)
{
    PayrollPageOpening opening;
    opening.store = std::move(store);
    opening.user = std::move(user);
    opening.onOpenApprovals = std::move(openApprovals);
    return opening;
}

PayrollPage::PayrollPage(PayrollPageOpening opening, QWidget *parent) : QWidget(parent), m_opening(std::move(opening))
{
    setObjectName(QStringLiteral("desktop-payroll-page"));
    PayrollPageInputs inputs;
    inputs.repository = createPayrollRepository(*m_opening.store, m_opening.production);
    inputs.prompts = std::make_shared<PayrollPagePrompts>(this);
    inputs.user = m_opening.user;
    inputs.initialView = m_opening.initialView;
    inputs.personalOnly = m_opening.personalOnly;
    inputs.embedded = m_opening.embedded;
    inputs.onOpenApprovals = m_opening.onOpenApprovals;
    inputs.onClose = m_opening.onClose;
    QPointer<PayrollPage> self = this;
    inputs.closeRoute = [self] {
        if (self)
            self->closeRoute();
    };
    m_state = std::make_unique<PayrollPageState>(std::move(inputs));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("desktop-payroll-progress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    // The line keeps its place while hidden, so that a reload does not move the content.
    QSizePolicy keepPlace = m_progress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepPlace);
    column->addWidget(m_progress);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("desktop-payroll-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(20, 16, 20, 20);
    bodyColumn->addStretch(1);
    m_scroll->setWidget(m_body);
    column->addWidget(m_scroll, 1);

    connect(m_state.get(), &PayrollPageState::changed, this, &PayrollPage::refresh);
    connect(m_state.get(), &PayrollPageState::changed, this, [this] {
        const bool writing = m_state->monthLocked();
        if (m_writingShown && !writing)
            writeEnded();
        m_writingShown = writing;
    });
    connect(m_state.get(), &PayrollPageState::message, this,
            [this](const QString &text, bool isError) { showPayrollMessage(this, text, isError); });
    m_state->start();
    refresh();
}

PayrollPage::~PayrollPage()
{
    // The views hold the state: they go first.
    delete m_scroll;
    delete m_header;
}

QCoro::Task<bool> PayrollPage::mayLeavePage()
{
    QPointer<PayrollPage> self = this;
    const bool mayLeave = co_await m_state->confirmLeave();
    co_return self && mayLeave;
}

void PayrollPage::closeRoute()
{
    // The page itself, or the box the navigator holds it in.
    QWidget *page = this;
    while (page->parentWidget() && !qobject_cast<kestrin::ui::PageStack *>(page->parentWidget()))
        page = page->parentWidget();
    if (auto *stack = qobject_cast<kestrin::ui::PageStack *>(page->parentWidget()))
        stack->pop(page);
}

void PayrollPage::rebuildHeader()
{
    const std::pair<PayrollViewTab, bool> shown{m_state->viewTab(), m_state->canManagePayroll()};
    if (m_headerShown == shown)
        return;
    m_headerShown = shown;
    delete m_header;
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("desktop-payroll-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("QFrame#desktop-payroll-header{background:#FFFFFF;border-bottom:1px solid #DDE4ED;}"));
    header->setFixedHeight(58);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(8);
    const bool personal = m_opening.personalOnly;
    auto *back = new QPushButton(personal ? QStringLiteral("返回我的") : QStringLiteral("返回支出页面"), header);
    back->setObjectName(QStringLiteral("desktop-payroll-back"));
    back->setIcon(kestrin::ui::materialIcon(QStringLiteral("arrow_back"), kestrin::ui::IconStyle::outlined, ps::kLink, 16));
    kestrin::ui::setButtonKind(back, kestrin::ui::ButtonKind::text);
    connect(back, &QPushButton::clicked, this, [this] { m_state->closePayrollPage(); });
    row->addWidget(back);
    QLabel *title = payrollLabel(personal ? QStringLiteral("我的工资") : QStringLiteral("工资薪金"), 17, 700, ps::kDark, header);
    title->setObjectName(QStringLiteral("desktop-payroll-title"));
    row->addWidget(title);
    if (!personal) {
        row->addSpacing(24);
        const auto chip = [&](const QString &label, PayrollViewTab view, const char *key) {
            const bool selected = m_state->viewTab() == view;
            auto *button = new QPushButton(label, header);
            button->setObjectName(QString::fromLatin1(key));
            button->setCheckable(true);
            button->setChecked(selected);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(
                QStringLiteral("QPushButton{font-size:13px;font-weight:%1;color:%2;background:%3;border:none;"
                               "border-radius:16px;padding:8px 16px;}")
                    .arg(selected ? 700 : 500)
                    .arg((selected ? ps::kLink : ps::kSecondary).name(),
                         selected ? ps::kSelectedChipBackground.name() : QStringLiteral("transparent")));
            connect(button, &QPushButton::clicked, this, [this, view, button] {
                button->setChecked(m_state->viewTab() == view);
                m_state->switchPayrollView(view);
            });
            row->addWidget(button);
        };
        if (m_state->canManagePayroll())
            chip(QStringLiteral("工资管理"), PayrollViewTab::management, "desktop-payroll-view-management");
        chip(QStringLiteral("我的工资"), PayrollViewTab::self, "desktop-payroll-view-self");
    }
    row->addStretch(1);
    m_header = header;
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, header);
}

void PayrollPage::refresh()
{
    rebuildHeader();
    // Back and the view chips wait for a running save: it reloads the sheet when it ends.
    for (QPushButton *button : m_header->findChildren<QPushButton *>())
        button->setEnabled(!m_state->monthLocked());
    m_progress->setVisible(m_state->loading());
    showBody();
}

void PayrollPage::addBody(QWidget *part)
{
    auto *column = static_cast<QVBoxLayout *>(m_body->layout());
    column->insertWidget(column->count() - 1, part);
}

void PayrollPage::showOnly(QWidget *part)
{
    // Hidden parts take no height, so the scroll area is as long as the shown body.
    for (QWidget *candidate : {m_error, m_skeleton, static_cast<QWidget *>(m_self), static_cast<QWidget *>(m_management)})
        if (candidate && candidate != part)
            candidate->hide();
    part->show();
}

void PayrollPage::showBody()
{
    const PayrollBodyKind kind =
        payrollBodyKind(m_state->loading(), m_state->loadError().has_value(), !m_state->items().isEmpty());
    if (kind == PayrollBodyKind::error) {
        if (!m_error || m_shownError != m_state->loadError()) {
            delete m_error;
            m_shownError = m_state->loadError();
            m_error = payrollLoadError(*m_shownError, [this] { m_state->loadPayrollSheet(); });
            addBody(m_error);
        }
        showOnly(m_error);
        return;
    }
    if (kind == PayrollBodyKind::skeleton) {
        if (!m_skeleton) {
            m_skeleton = payrollPageSkeleton();
            addBody(m_skeleton);
        }
        showOnly(m_skeleton);
        return;
    }
    const auto openDetail = [this](const PayrollRecord &record) {
        openPayrollDetailDialog(this, payrollDetailInputs(*m_state, record));
    };
    if (m_state->isPayrollManagementTab()) {
        if (!m_management) {
            m_management = new PayrollManagementView(*m_state, openDetail);
            addBody(m_management);
        }
        m_management->showState();
        showOnly(m_management);
        return;
    }
    if (!m_self) {
        PayrollSelfViewActions actions;
        actions.previousMonth = [this] { m_state->shiftPayrollMonth(-1); };
        actions.nextMonth = [this] { m_state->shiftPayrollMonth(1); };
        actions.pickMonth = [this] { m_state->pickPayrollMonth(); };
        actions.reload = [this] { m_state->loadPayrollSheet(); };
        actions.openDetail = openDetail;
        m_self = new PayrollSelfView(std::move(actions));
        addBody(m_self);
    }
    m_self->showState(*m_state, kestrin::ui::currentDateTime().date());
    showOnly(m_self);
}

}  // namespace kestrin::finance
