/*
 * Shows how ready the enterprise tax, individual income tax and social insurance accounts of one
 * subject are, and offers their logins and forms. TaxAccountPageState holds the data and runs the
 * work; its changed signal starts a timer, and render() then rebuilds the content from the state.
 * The page also serves as the state's prompts, opening the login dialog and the account sheets and
 * handing back their answers as tasks. The status panel is built by free functions from plain
 * inputs, with an empty handler meaning that the action is not available now.
 */
#include "app/finance/tax_filing/views/tax_account_page.h"

#include "app/finance/tax_filing/tax_login_records.h"
#include "app/finance/tax_filing/views/enterprise_tax_login_dialog.h"
#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/finance/tax_filing/views/tax_account_sheets.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

namespace {

QLabel *accountPageIcon(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(name, ui::IconStyle::outlined, colour, size));
    label->setFixedSize(size, size);
    return label;
}

// What one row shows and does. The table in taxAccountStatusPanel() fills these members by
// position, so their order is part of the contract.
struct AccountRowInputs
{
    QString icon;
    QString title;
    QString key;
    TaxAccessCheck check;
    QString actionLabel;
    std::function<void()> onAction;
    bool busy = false;
    bool checking = false;
    std::function<void()> onCheck;
};

QWidget *taxAccountRow(const AccountRowInputs &inputs, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("desktop-tax-account-row-") + inputs.key);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(accountPageIcon(inputs.icon, style::kSecondaryText, 22, rowWidget));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(filingLabel(inputs.title, style::kDarkText, 14, true, rowWidget));
    // Only the ready flag picks the colours; the status label is shown as it comes and has no
    // influence on them.
    const QColor colour = inputs.check.ready ? style::kSuccess : style::kAttention;
    QLabel *chip = filingStatusChip(inputs.check.statusLabel, inputs.check.ready ? style::kGreenTone.background : style::kAmberTone.background,
                                    colour, rowWidget);
    chip->setObjectName(QStringLiteral("desktop-tax-account-chip-") + inputs.key);
    titleRow->addWidget(chip);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    if (!inputs.check.message.isEmpty())
        texts->addWidget(filingElidedLabel(inputs.check.message, style::kSecondaryText, 12, false, rowWidget));
    row->addLayout(texts, 1);
    // The button stays, disabled, while a check runs, even though the page then passes no handler.
    // With neither a handler nor a running check the row has no such button.
    if (inputs.onCheck || inputs.checking) {
        auto *check = new QPushButton(rowWidget);
        check->setObjectName(QStringLiteral("desktop-tax-account-check"));
        check->setProperty("kind", QStringLiteral("icon"));
        check->setToolTip(QStringLiteral("检测企业税登录状态"));
        check->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, style::kSecondaryText, 20));
        check->setEnabled(!inputs.checking && bool(inputs.onCheck));
        if (inputs.onCheck)
            QObject::connect(check, &QPushButton::clicked, check, inputs.onCheck);
        row->addWidget(check);
    }
    // A busy action shows a ring in place of its label; the minimum width below keeps the button
    // from shrinking around the empty text.
    auto *action = new QPushButton(inputs.busy ? QString() : inputs.actionLabel, rowWidget);
    action->setObjectName(QStringLiteral("desktop-tax-account-action-") + inputs.key);
    action->setProperty("kind", QStringLiteral("text"));
    if (inputs.busy) {
        auto *inner = new QHBoxLayout(action);
        inner->setContentsMargins(8, 0, 8, 0);
        inner->addWidget(new ui::ProgressRing(14, action), 0, Qt::AlignCenter);
        action->setMinimumWidth(72);
    }
    // Busy or without a handler, the action cannot be pressed; an empty handler is not connected
    // either, since calling it would throw.
    action->setEnabled(!inputs.busy && bool(inputs.onAction));
    if (inputs.onAction)
        QObject::connect(action, &QPushButton::clicked, action, inputs.onAction);
    row->addWidget(action);
    return rowWidget;
}

}  // namespace

// An unconfigured account gets the configuring label whatever its ready flag says; for every other
// status the flag decides.
QString accountActionLabel(const TaxAccessCheck &check)
{
    if (check.status == QLatin1String("UNCONFIGURED"))
        return QStringLiteral("配置");
    return check.ready ? QStringLiteral("账号设置") : QStringLiteral("重新校验");
}

QWidget *taxAccountStatusPanel(const TaxAccountPanelInputs &inputs, QWidget *parent)
{
    QFrame *card = filingCard(parent);
    card->setAccessibleName(QStringLiteral("desktop-tax-account-status-panel"));
    auto *column = new QVBoxLayout(card);
    // No side margins on the card, so the divider under the title spans its full width; the title
    // and the rows bring their own 16.
    column->setContentsMargins(0, 12, 0, 6);
    column->setSpacing(0);
    auto *title = new QHBoxLayout;
    title->setContentsMargins(16, 0, 16, 10);
    title->addWidget(accountPageIcon(QStringLiteral("shield"), style::kProgress, 20, card));
    title->addWidget(filingLabel(QStringLiteral("账号状态"), style::kDarkText, 15, true, card), 1);
    column->addLayout(title);
    column->addWidget(horizontalDivider(card));
    const FilingBusinessAccess &access = inputs.access;
    const TaxAccessCheck &social = access.socialSecurityAccess;
    // Only the enterprise row can get a check handler or a busy ring, which also keeps the fixed
    // object name of the check button unique. A shared social insurance account is reached through
    // a login, so its labels speak of the login rather than of settings. The entries follow the
    // member order of AccountRowInputs.
    const AccountRowInputs rows[] = {
        {QStringLiteral("account_balance"), QStringLiteral("企业税"), QStringLiteral("enterprise"), access.enterpriseTaxAccess,
         access.enterpriseTaxAccess.ready ? QStringLiteral("重新登录") : QStringLiteral("登录"), inputs.onEnterpriseLogin, inputs.loggingIn,
         inputs.checkingStatus, inputs.onCheckLogin},
        {QStringLiteral("badge"), QStringLiteral("个人所得税"), QStringLiteral("iit"), access.individualIncomeTaxAccess,
         accountActionLabel(access.individualIncomeTaxAccess), inputs.onIitAction, false, false, {}},
        {QStringLiteral("groups"), QStringLiteral("社会保险费"), QStringLiteral("social"), social,
         social.shared ? (social.ready ? QStringLiteral("查看登录") : QStringLiteral("处理登录")) : accountActionLabel(social),
         inputs.onSocialSecurityAction, false, false, {}},
    };
    // The bound must match the number of rows above.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            QFrame *divider = horizontalDivider(card);
            auto *indent = new QHBoxLayout;
            // Lines the divider up with the texts of the row: 16 margin, 22 icon and 12 spacing
            // make 50.
            indent->setContentsMargins(50, 0, 0, 0);
            indent->addWidget(divider);
            column->addLayout(indent);
        }
        column->addWidget(taxAccountRow(rows[i], card));
    }
    return card;
}

TaxAccountPage::TaxAccountPage(TaxAccountPageInputs inputs, FilingFollowUpSchedule schedule, QWidget *parent)
    : QWidget(parent)
    , m_schedule(schedule)
{
    setObjectName(QStringLiteral("desktop-tax-account-page"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("desktop-tax-account-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#desktop-tax-account-bar { background: white; border-bottom: 1px solid %1; }").arg(style::kBorder.name()));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("desktop-tax-account-back"));
    back->setProperty("kind", QStringLiteral("icon"));
    back->setToolTip(QStringLiteral("返回"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, style::kDarkText, 22));
    connect(back, &QPushButton::clicked, this, [this] {
        // Outside a page stack the back button does nothing.
        if (ui::PageStack *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    barRow->addWidget(back);
    barRow->addWidget(filingLabel(QStringLiteral("办税账号"), style::kDarkText, 17, true, bar), 1);
    m_refresh = new QPushButton(bar);
    m_refresh->setObjectName(QStringLiteral("desktop-tax-account-refresh"));
    m_refresh->setProperty("kind", QStringLiteral("icon"));
    m_refresh->setToolTip(QStringLiteral("刷新账号状态"));
    m_refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, style::kDarkText, 22));
    barRow->addWidget(m_refresh);
    column->addWidget(bar);

    // Stands outside the body, so render() can replace the body without disturbing a pull in
    // progress.
    m_pullIndicator = new ui::ProgressRing(20, this);
    m_pullIndicator->setObjectName(QStringLiteral("desktop-tax-account-pull"));
    m_pullIndicator->hide();
    column->addWidget(m_pullIndicator, 0, Qt::AlignHCenter);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyLayout, 1);

    // Created after the bar and the body layout, because render() works on both.
    m_state = std::make_unique<TaxAccountPageState>(std::move(inputs), static_cast<TaxAccountPagePrompts &>(*this));
    connect(m_state.get(), &TaxAccountPageState::changed, this, &TaxAccountPage::scheduleRender);
    // The handler holds a guarded pointer because the destructor drops the state while the buttons
    // still exist.
    const QPointer<TaxAccountPageState> state(m_state.get());
    connect(m_refresh, &QPushButton::clicked, this, [state] {
        if (state)
            (void)state->refreshBusinessAccess(false);
    });
    // The changed signal is connected before start(), so that no early change is lost. The direct
    // render() fills the page at once instead of waiting for the timer.
    m_state->start();
    render();
}

TaxAccountPage::~TaxAccountPage()
{
    // The state was given this page as its prompts, so it goes first, while the page's members and
    // child widgets are still there.
    m_state.reset();
}

// The timer is made on first use. Changes that arrive before it fires share one render.
void TaxAccountPage::scheduleRender()
{
    if (!m_renderTimer)
        m_renderTimer = coalescedRenderTimer(this, [this] { render(); });
    m_renderTimer->start();
}

// Switches between two bodies, the loading view and the scrolling list. The list stays from one
// render to the next and only its content is built anew.
void TaxAccountPage::render()
{
    const TaxAccountPageState &state = *m_state;
    m_refresh->setEnabled(!state.loading());
    // The loading view is for a load with no access data yet; a reload keeps the list on screen. A
    // loading view already showing is left alone, so its animation does not start over.
    if (state.loading() && !state.access()) {
        if (m_body && m_body->objectName() == QLatin1String("desktop-tax-account-loading"))
            return;
        if (m_body)
            m_body->deleteLater();
        auto *loading = new ui::LoadingStateView;
        loading->setObjectName(QStringLiteral("desktop-tax-account-loading"));
        m_bodyLayout->addWidget(loading);
        m_body = loading;
        // The old body may have been this very list; cleared, the pointer makes the next render
        // build a new one instead of using one about to be deleted.
        m_list = nullptr;
        return;
    }
    if (!m_list) {
        if (m_body)
            m_body->deleteLater();
        m_list = new QScrollArea;
        m_list->setObjectName(QStringLiteral("desktop-tax-account-list"));
        m_list->setWidgetResizable(true);
        m_list->setFrameShape(QFrame::NoFrame);
        auto *pull = new ui::PullToRefresh(m_list);
        connect(pull, &ui::PullToRefresh::refreshRequested, this, [this] { (void)pullRefresh(); });
        m_bodyLayout->addWidget(m_list);
        m_body = m_list;
    }
    // takeWidget() passes ownership of the old content to the caller, so it has to be deleted
    // here.
    if (QWidget *old = m_list->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(style::kPageMargin, style::kPageMargin, style::kPageMargin, style::kPageMargin);
    column->setSpacing(style::kSectionGap);

    QFrame *subject = filingCard(content);
    auto *subjectRow = new QHBoxLayout(subject);
    subjectRow->setContentsMargins(16, 14, 16, 14);
    subjectRow->setSpacing(12);
    subjectRow->addWidget(accountPageIcon(QStringLiteral("business"), style::kProgress, 28, subject));
    auto *names = new QVBoxLayout;
    names->addWidget(filingElidedLabel(state.session().subjectName, style::kDarkText, 16, true, subject));
    QLabel *second = filingElidedLabel(maskTaxpayerNumber(state.session().taxpayerNum) + QStringLiteral("  ·  ") + periodTitle(state.period()),
                                       style::kSecondaryText, 12, false, subject);
    second->setObjectName(QStringLiteral("desktop-tax-account-subject-line"));
    names->addWidget(second);
    subjectRow->addLayout(names, 1);
    // Missing access data counts as 0. The badge takes the success colour at 3, the attention
    // colour at 0 and the progress colour between: two ready accounts give "2/3 可用" in the
    // progress colour.
    const int ready = state.access() ? readyCheckCount(*state.access()) : 0;
    const QColor badgeColour = ready == 3 ? style::kSuccess : ready == 0 ? style::kAttention : style::kProgress;
    QColor badgeTint = badgeColour;
    // The chip's background is its text colour at a tenth of the opacity.
    badgeTint.setAlphaF(0.1f);
    QLabel *badge = filingStatusChip(QStringLiteral("%1/3 可用").arg(ready), badgeTint, badgeColour, subject);
    badge->setObjectName(QStringLiteral("desktop-tax-account-badge"));
    badge->setProperty("colour", badgeColour.name());
    subjectRow->addWidget(badge);
    column->addWidget(subject);

    // The notice stands above the panel and does not replace it: after a failed reload, access
    // data still held shows below it.
    if (state.errorText())
        column->addWidget(filingErrorNotice(*state.errorText(), content));
    if (state.access()) {
        // The buttons built here can outlast the state, so their handlers go through a guarded
        // pointer.
        const QPointer<TaxAccountPageState> guard(m_state.get());
        // A login and a status check exclude each other: while either runs, both handlers are
        // empty.
        const bool idle = !state.loggingIn() && !state.checkingStatus();
        // Wraps a state method that returns a task into a plain click handler; the task is started
        // and not waited for.
        const auto run = [guard](auto action) -> std::function<void()> {
            return [guard, action] {
                if (guard)
                    (void)action(*guard);
            };
        };
        // Used by the enterprise row and, when the login is shared, by the social insurance row,
        // so a running login or check disables both.
        std::function<void()> login = idle ? run([](TaxAccountPageState &s) { return s.startEnterpriseTaxLogin(); }) : std::function<void()>{};
        TaxAccountPanelInputs panel{*state.access(),
                                    state.loggingIn(),
                                    state.checkingStatus(),
                                    idle ? run([](TaxAccountPageState &s) { return s.checkEnterpriseLoginStatus(); }) : std::function<void()>{},
                                    login,
                                    run([](TaxAccountPageState &s) { return s.openIitAccountForm(); }),
                                    state.access()->socialSecurityAccess.shared
                                        ? login
                                        : run([](TaxAccountPageState &s) { return s.runSocialSecurityAction(); })};
        column->addWidget(taxAccountStatusPanel(panel, content));
    }
    column->addStretch(1);
    // Set last, with the layout filled: QScrollArea needs the layout in place before it takes the
    // widget. It then owns the content until the next render takes it back.
    m_list->setWidget(content);
}

QCoro::Task<> TaxAccountPage::pullRefresh()
{
    // The page may be destroyed while the refresh is pending, and its indicator with it.
    const QPointer<TaxAccountPage> self(this);
    m_pullIndicator->show();
    co_await m_state->refreshBusinessAccess(true);
    if (self)
        m_pullIndicator->hide();
}

QCoro::Task<bool> TaxAccountPage::openEnterpriseTaxLogin(EnterpriseTaxLoginInputs inputs)
{
    // Not a coroutine itself: the dialog's own task goes back to the caller. The sheets below work
    // the same way.
    return showEnterpriseTaxLoginDialog(this, std::move(inputs), m_schedule);
}

QCoro::Task<bool> TaxAccountPage::openIitAccountForm(FiscoraClientPtr client, QString subjectId, QString subjectName)
{
    return showIitAccountSheet(this, TaxAccountFormInputs{std::move(client), std::move(subjectId), std::move(subjectName)});
}

QCoro::Task<bool> TaxAccountPage::openSocialSecurityAccountForm(FiscoraClientPtr client, QString subjectId, QString subjectName)
{
    return showSocialSecurityAccountSheet(this, TaxAccountFormInputs{std::move(client), std::move(subjectId), std::move(subjectName)});
}

}  // namespace kestrin::finance::tax_filing
