#include "app/finance/invoice/views/late_issue_report.h"

#include "app/backend/change_ledger.h"
#include "app/finance/invoice/views/invoice_form_dialogs.h"
#include "app/finance/invoice/views/issue_invoice_page.h"
#include "app/ui/controls/snack_bar.h"

#include <QCoreApplication>

namespace kestrin::finance {

LateIssueReport::LateIssueReport(BlueInvoiceFormState *form, QWidget *window, std::function<void(const QVariant &)> settle,
                                 ui::PageStack *reopenOn)
    : QObject(QCoreApplication::instance()), m_form(form), m_anchor(window), m_reopenOn(reopenOn),
      m_settle(std::move(settle))
{
    form->setParent(this);
    form->setHost(this);
    // A stack cleared for a tab switch stays in the form's space, and a failure brings the form
    // back there; once that space is left (a space switch, a sign-out) it comes back nowhere.
    if (reopenOn && form->inputs().repository)
        connect(form->inputs().repository->changes().get(), &backend::ChangeLedger::setAsideNow, this,
                [this] { m_reopenOn = nullptr; });
}

void LateIssueReport::showFormMessage(const QString &text)
{
    // One snack bar shows at a time: a later one repeats what was told before it, newest first.
    m_told.prepend(text);
    if (m_anchor)
        ui::showSnackText(m_anchor, m_told.join(QLatin1Char(' ')), 4000);
}

QCoro::Task<bool> LateIssueReport::showIssueAcceptedDialog(ProviderInvokeResult result)
{
    showFormMessage(QStringLiteral("开票请求提交成功：") + result.message);
    co_return false;
}

QCoro::Task<> LateIssueReport::showIssueNotCompletedDialog(ProviderInvokeResult result)
{
    showFormMessage(issueNotCompletedTitle(result) + QStringLiteral("：") + result.message);
    co_return;
}

QCoro::Task<std::optional<TaxClassificationRecord>> LateIssueReport::pickTaxCode(QString, QList<TaxClassificationRecord>)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<GoodsTemplate>> LateIssueReport::pickGoodsTemplate(QList<GoodsTemplate>) { co_return std::nullopt; }

namespace {
QCoro::Task<> settleWhenClosed(QCoro::Task<QVariant> pushed, std::function<void(const QVariant &)> settle)
{
    const QVariant result = co_await std::move(pushed);
    settle(result);
}
}  // namespace

void LateIssueReport::reopenForm()
{
    if (!m_settle)
        return;
    if (!m_reopenOn || !m_form) {
        closeForm(false);
        return;
    }
    const auto settle = std::move(m_settle);
    m_settle = nullptr;
    auto *page = new IssueInvoicePage(m_form.data());  // takes the form over, with what was typed
    settleWhenClosed(m_reopenOn->push(page), settle);
    deleteLater();
}

void LateIssueReport::closeForm(bool result)
{
    if (!m_settle)
        return;
    const auto settle = std::move(m_settle);
    m_settle = nullptr;
    settle(result ? QVariant(true) : QVariant());
    deleteLater();  // the form with it, once its submission has returned
}

}  // namespace kestrin::finance
