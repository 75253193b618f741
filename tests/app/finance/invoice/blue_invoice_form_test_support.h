#pragma once
// A blue-invoice form state on the fake backend with a recording host: messages, dialogs answered
// as the test says, picks chosen by the test, closes kept.

#include "app/finance/invoice/blue_invoice_form_state.h"
#include "invoice_test_support.h"

#include <functional>

namespace invoice_testing {

using namespace kestrin::finance;

struct RecordingFormHost : BlueInvoiceFormHost
{
    QStringList messages;
    QList<ProviderInvokeResult> acceptedDialogs, notCompletedDialogs;
    bool continueAfterAccepted = false;
    QList<bool> closes;
    QStringList pickedFromCodes;  // the row's current code at each tax-code pick
    std::function<std::optional<TaxClassificationRecord>(const QList<TaxClassificationRecord> &)> chooseCode;
    std::function<std::optional<GoodsTemplate>(const QList<GoodsTemplate> &)> chooseTemplate;

    void showFormMessage(const QString &text) override { messages.append(text); }
    QCoro::Task<bool> showIssueAcceptedDialog(ProviderInvokeResult result) override
    {
        acceptedDialogs.append(result);
        co_return continueAfterAccepted;
    }
    QCoro::Task<> showIssueNotCompletedDialog(ProviderInvokeResult result) override
    {
        notCompletedDialogs.append(result);
        co_return;
    }
    QCoro::Task<std::optional<TaxClassificationRecord>> pickTaxCode(QString currentCode,
                                                                     QList<TaxClassificationRecord> records) override
    {
        pickedFromCodes.append(currentCode);
        co_return chooseCode ? chooseCode(records) : std::nullopt;
    }
    QCoro::Task<std::optional<GoodsTemplate>> pickGoodsTemplate(QList<GoodsTemplate> templates) override
    {
        co_return chooseTemplate ? chooseTemplate(templates) : std::nullopt;
    }
    void closeForm(bool result) override { closes.append(result); }
    int leaves = 0;  // backs pressed while the issue request ran
    void leaveWhileSubmitting() override { ++leaves; }
    int reopens = 0;  // failed requests after such a leave
    void reopenForm() override { ++reopens; }
};

// The record with this code.
inline std::function<std::optional<TaxClassificationRecord>(const QList<TaxClassificationRecord> &)> codeNamed(QString code)
{
    return [code](const QList<TaxClassificationRecord> &records) -> std::optional<TaxClassificationRecord> {
        for (const TaxClassificationRecord &record : records)
            if (record.code == code)
                return record;
        return std::nullopt;
    };
}

struct FormFixture
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    RecordingFormHost host;
    std::unique_ptr<BlueInvoiceFormState> state;

    std::unique_ptr<BlueInvoiceFormState> makeForm(BlueInvoiceFormInputs inputs = {})
    {
        if (!inputs.repository)
            inputs.repository = liveInvoiceRepository(server, "T-form", "tok-form");
        auto form = std::make_unique<BlueInvoiceFormState>(std::move(inputs));
        form->setHost(&host);
        return form;
    }

    // A started form (default subject B, its default template in the first line).
    BlueInvoiceFormState &started(BlueInvoiceFormInputs inputs = {})
    {
        state = makeForm(std::move(inputs));
        waitForTask(state->start());
        return *state;
    }

    // Started, with a buyer and a complete first line of 113 at 13 %.
    BlueInvoiceFormState &filled(BlueInvoiceFormInputs inputs = {})
    {
        BlueInvoiceFormState &form = started(std::move(inputs));
        form.setText(InvoiceFormText::buyerName, QStringLiteral("丙公司"));
        completeFirstLine(form);
        return form;
    }

    // The first line: 服务器, 113 at 13 %.
    static void completeFirstLine(BlueInvoiceFormState &form)
    {
        InvoiceItemRow row;
        row.goodsName = QStringLiteral("服务器");
        row.taxClassificationCode = QStringLiteral("1090511");
        row.invoiceAmount = QStringLiteral("113.06");
        row.taxRateValue = QStringLiteral("0.13");
        form.updateItemRow(0, row, ItemField::invoiceAmount);
    }
};

}  // namespace invoice_testing
