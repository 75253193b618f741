#include "app/finance/invoice/views/late_issue_report.h"

#include "app/finance/invoice/views/invoice_form_dialogs.h"
#include "app/ui/controls/snack_bar.h"

#include <QCoreApplication>

namespace kestrin::finance {

LateIssueReport::LateIssueReport(BlueInvoiceFormState *form, QWidget *window, std::function<void(const QVariant &)> settle)
    : QObject(QCoreApplication::instance()), m_anchor(window), m_settle(std::move(settle))
{
    form->setParent(this);
    form->setHost(this);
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
