/*
 * Runs a page that lists accounts, searches them by keyword and opens the login panel for one of
 * them. The part below the search field is thrown away and built anew by rebuildContent from the
 * members whenever a load starts or ends or a status is remembered. Loads are coroutines: a
 * generation number lets only the newest write its answer, and guarded pointers stop callbacks
 * whose page is gone. A status returned by the panel is stored first and then either closes the
 * page or starts another load.
 */
#include "app/finance/invoice/accounts/views/seller_tax_account_list_page.h"

#include "app/backend/user_error_text.h"
#include "app/finance/invoice/accounts/seller_account_labels.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/login/tax_bureau_login_rules.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/after_first_paint.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace kestrin::finance {

namespace {

QLabel *styledText(const QString &text, const QString &css, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(css);
    return label;
}

QString orDash(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text.trimmed(); }

}  // namespace

SellerTaxAccountListPage::SellerTaxAccountListPage(SellerTaxAccountListOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("desktop-tax-account-list-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-tax-account-list-page{background:#F5F7FB;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("desktop-tax-account-list-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    scroll->setWidget(body);

    auto *titleRow = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("返回"), body);
    back->setObjectName(QStringLiteral("desktop-tax-account-back"));
    back->setFlat(true);
    // The page leaves its stack if it has one; the signal goes out either way, so a host without a
    // stack hears of it too.
    connect(back, &QPushButton::clicked, this, [this] {
        if (ui::PageStack *stack = ui::PageStack::of(this))
            stack->pop(this);
        Q_EMIT closeRequested();
    });
    titleRow->addWidget(back);
    titleRow->addWidget(InvoicePageTitle(QStringLiteral("税局登录"), body), 1);
    column->addLayout(titleRow);
    column->addSpacing(12);

    auto *searchCard = new QWidget(body);
    searchCard->setObjectName(QStringLiteral("desktop-tax-account-search-card"));
    searchCard->setAttribute(Qt::WA_StyledBackground);
    searchCard->setStyleSheet(QStringLiteral("#desktop-tax-account-search-card{background:white;border-radius:18px;}"));
    auto *searchLayout = new QVBoxLayout(searchCard);
    searchLayout->setContentsMargins(12, 12, 12, 12);
    m_search = new QLineEdit(m_options.initialKeyword, searchCard);
    m_search->setObjectName(QStringLiteral("desktop-tax-account-search"));
    outlinedFieldDecoration(m_search, QStringLiteral("搜索税号 / 账号 / 姓名 / 手机号"));
    // The limit also cuts an initial keyword that is longer.
    m_search->setMaxLength(kFinanceLineTextMax);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { loadTaxAccountList(); });
    searchLayout->addWidget(m_search);
    column->addWidget(searchCard);
    column->addSpacing(12);

    m_contentSlot = new QVBoxLayout;
    m_contentSlot->setSpacing(12);
    column->addLayout(m_contentSlot);
    column->addStretch(1);
    rebuildContent();
    // The search field has to exist by now: the load reads its keyword there, so the first list is
    // already filtered by initialKeyword. The task is not awaited; it runs up to its first wait
    // and carries on from the event loop.
    loadTaxAccountList();
}

// Looks up by the account's key and not by the object, so a status survives the reload that
// replaces m_accounts.
std::optional<TaxBureauLoginStatus> SellerTaxAccountListPage::rememberedStatus(const SellerTaxAccount &account) const
{
    const auto found = m_remembered.constFind(accountStatusKey(account));
    return found == m_remembered.constEnd() ? std::nullopt : std::optional(*found);
}

QCoro::Task<> SellerTaxAccountListPage::loadTaxAccountList()
{
    // The page may be deleted while the request runs, so self has to be tested before any member
    // is touched after the wait.
    QPointer<SellerTaxAccountListPage> self = this;
    const InvoiceRepositoryPtr repository = m_options.repository;
    const QString keyword = m_search->text();
    // If one search takes number 5 and a second takes 6 before the first has answered, the first
    // finds 5 != 6 and leaves. It does not clear m_loading either, which the second still needs.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    rebuildContent();
    std::optional<SellerAccountPage> page;
    std::exception_ptr failure;
    try {
        page = co_await repository->fetchSellerAccounts(false, keyword);
    } catch (...) {
        // The exception is only kept here, so that the test for an overtaken load comes first and
        // an old failure cannot put up its error card.
        failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (failure) {
        // The accounts and the total of the last good load stay, so the heading still shows that
        // count above the error card.
        m_error = backend::userErrorText(failure);
        rebuildContent();
        co_return;
    }
    // page holds a value here: it stays empty only when the fetch threw, and that path has
    // returned.
    m_total = page->total;
    m_accounts = page->items;
    rebuildContent();
    // Comes after the rebuild, because the opening waits for the first paint of the content just
    // made.
    autoOpenTaxBureauLogin(m_accounts);
}

void SellerTaxAccountListPage::autoOpenTaxBureauLogin(const QList<SellerTaxAccount> &accounts)
{
    if (!m_options.autoOpenLogin || m_autoOpenDone || accounts.isEmpty())
        return;
    // Set before the panel opens, so the reload that follows its return does not open it again. An
    // empty list has returned above and leaves the attempt to a later load.
    m_autoOpenDone = true;
    // autoLoginTarget returns nothing only for an empty list, which is ruled out here, so the
    // target can be dereferenced.
    const std::optional<SellerTaxAccount> target = autoLoginTarget(accounts);
    QPointer<SellerTaxAccountListPage> self = this;
    // After the listed accounts have been drawn, if the page is still there.
    ui::runAfterFirstPaint(m_content, [self, account = *target] {
        if (self)
            self->openTaxBureauLogin(account);
    });
}

void SellerTaxAccountListPage::openTaxBureauLogin(const SellerTaxAccount &account)
{
    QPointer<SellerTaxAccountListPage> self = this;
    TaxBureauLoginOpening opening{m_options.repository, account, rememberedStatus(account), m_options.dialogMode, m_options.timings};
    // The finance:: prefix is needed, as the plain name would find this method itself. The
    // callback carries its own copy of the account, because a rebuild while the panel is open
    // deletes the card whose handler held the one passed in.
    finance::openTaxBureauLogin(this, std::move(opening), [self, account](std::optional<TaxBureauLoginStatus> status) {
        if (self)
            self->handleLoginClosed(account, std::move(status));
    });
}

void SellerTaxAccountListPage::handleLoginClosed(const SellerTaxAccount &account, std::optional<TaxBureauLoginStatus> status)
{
    // Without a status nothing is remembered and the list is not loaded again.
    if (!status)
        return;
    rememberLoginStatus(account, *status);
    // A finished login ends the page without another load. A status that still needs action, or a
    // page that is to stay open, goes on to the reload so the cards show the accounts as the
    // repository now has them.
    if (m_options.closeWhenLoggedIn && !status->needAction) {
        if (ui::PageStack *stack = ui::PageStack::of(this))
            stack->pop(this);
        Q_EMIT closeRequested();
        return;
    }
    loadTaxAccountList();
}

void SellerTaxAccountListPage::rememberLoginStatus(const SellerTaxAccount &account, const TaxBureauLoginStatus &status)
{
    // Replaces an earlier status of the same account, so its card shows the latest answer.
    m_remembered.insert(accountStatusKey(account), status);
    rebuildContent();
}

void SellerTaxAccountListPage::rebuildContent()
{
    // Deleting the old widget also takes it and its cards out of the slot's layout; before the
    // first build the pointer is null and nothing happens. Pointers into the old content must not
    // be kept across this call.
    delete m_content;
    // Starts without a parent; adding it to the slot at the end gives it one.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QWidget *heading = InvoiceSectionHeading(QStringLiteral("账号列表（%1个）").arg(m_total), nullptr, m_content);
    heading->setObjectName(QStringLiteral("desktop-tax-account-heading"));
    column->addWidget(heading);
    // One of three bodies is shown: loading goes before an error, and an error before the list.
    if (m_loading) {
        column->addWidget(InvoiceLoadingCard(QStringLiteral("正在加载账号..."), m_content));
    } else if (m_error) {
        QPointer<SellerTaxAccountListPage> self = this;
        column->addWidget(InvoiceErrorCard(*m_error, [self] {
            if (self)
                self->loadTaxAccountList();
        }, m_content));
    } else {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        if (m_accounts.isEmpty())
            rows->addWidget(styledText(QStringLiteral("当前没有符合条件的账号。"), QStringLiteral("color:#98A2B3;font-size:12px;"), list));
        for (qsizetype i = 0; i < m_accounts.size(); ++i) {
            if (i > 0) {
                auto *divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color:#EEF2F6;"));
                divider->setFixedHeight(24);
                rows->addWidget(divider);
            }
            QWidget *card = accountCard(m_accounts[i], list);
            // Numbered by position from 0, so after a reload the same name can belong to another
            // account.
            card->setObjectName(QStringLiteral("desktop-tax-account-card-%1").arg(i));
            rows->addWidget(card);
        }
        column->addWidget(InvoiceSectionCard(list, m_content));
    }
    m_contentSlot->addWidget(m_content);
}

QWidget *SellerTaxAccountListPage::accountCard(const SellerTaxAccount &account, QWidget *parent)
{
    auto *card = new QWidget(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->addWidget(styledText(taxAccountDisplayName(account), QStringLiteral("font-size:14px;font-weight:700;color:#1F2937;"), card), 1);
    QLabel *pill = InvoiceStatusPill(accountLoginLabel(account), accountLoginColor(account), card);
    pill->setObjectName(QStringLiteral("desktop-tax-account-login-pill"));
    top->addWidget(pill);
    column->addLayout(top);
    // Filling both places in one call keeps a "%2" inside the first value from being taken for a
    // placeholder.
    column->addWidget(styledText(QStringLiteral("税号：%1    账号：%2").arg(account.taxpayerNum, orDash(account.accountNo)),
                                 QStringLiteral("font-size:12px;font-weight:600;color:#475467;"), card));
    column->addWidget(styledText(QStringLiteral("姓名：%1    手机号：%2    绑定：%3")
                                     .arg(orDash(account.accountName), orDash(account.mobile), bindingLabel(account)),
                                 QStringLiteral("font-size:12px;color:#667085;"), card));
    column->addSpacing(2);
    auto *action = new QPushButton(accountActionLabel(account), card);
    action->setObjectName(QStringLiteral("desktop-tax-account-open"));
    action->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #1565C0;color:#1565C0;border-radius:10px;padding:6px 14px;}"));
    QPointer<SellerTaxAccountListPage> self = this;
    // The account parameter is a reference into the list, so the click handler keeps a copy that a
    // later load cannot change.
    connect(action, &QPushButton::clicked, this, [self, account] {
        if (self)
            self->openTaxBureauLogin(account);
    });
    column->addWidget(action, 0, Qt::AlignLeft);
    // The pill above comes from the last load and this box from the panel's last answer, so the
    // two can differ. Accounts for which the panel returned nothing have no box.
    if (const auto status = rememberedStatus(account)) {
        auto *box = new QWidget(card);
        box->setObjectName(QStringLiteral("desktop-tax-account-remembered"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(QStringLiteral("#desktop-tax-account-remembered{background:#F8FAFC;border-radius:12px;}"));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(10, 10, 10, 10);
        boxColumn->setSpacing(6);
        auto *row = new QHBoxLayout;
        row->addWidget(styledText(status->sellerName, QStringLiteral("font-size:12px;font-weight:600;"), box), 1);
        row->addWidget(InvoiceStatusPill(statusLoginLabel(*status), statusLoginColor(*status), box));
        boxColumn->addLayout(row);
        QLabel *note = styledText(rememberedStatusNote(*status), QStringLiteral("font-size:12px;color:#667085;"), box);
        note->setObjectName(QStringLiteral("desktop-tax-account-remembered-note"));
        boxColumn->addWidget(note);
        column->addWidget(box);
    }
    return card;
}

}  // namespace kestrin::finance
