#pragma once
// A payroll page state over the fake backend with scripted dialog answers, the clock in May 2026.

#include "app/finance/payroll/payroll_page_state.h"
#include "app/ui/format/clock.h"
#include "payroll_test_support.h"
#include "support/eventually.h"

#include <QCoroTimer>
#include <QQueue>

#include <chrono>

namespace payroll_testing {

// Answers the dialogs from queues (an empty queue: no answer) and records what was asked.
class ScriptedPayrollPrompts final : public kestrin::finance::PayrollPrompts
{
public:
    using Leave = kestrin::finance::DesktopPayrollLeaveAction;

    QQueue<bool> confirmations;
    QList<kestrin::finance::PayrollConfirmation> asked;
    QQueue<std::optional<Leave>> leaveAnswers;
    QStringList leaveTexts;
    QList<bool> leaveSaveEnabled;
    int leaveDelayMs = 0;
    int confirmDelayMs = 0;  // the confirmation stays open this long
    std::optional<QString> pickedMonth;
    QQueue<QList<kestrin::finance::PayrollEmployee>> employeeChoices;
    QSet<qint64> lastOnSheet;
    std::optional<QList<kestrin::finance::PayrollItem>> itemAnswer;
    QList<kestrin::finance::PayrollItem> offeredItems;
    std::optional<kestrin::finance::TaxAdjustment> cumulativeAnswer;
    QList<QList<kestrin::finance::TaxAdjustment>> cumulativeOffered;
    int employeeChoicesAsked = 0;
    int itemConfigsAsked = 0;
    std::optional<QString> savePath;
    QStringList savePrompt;

    QCoro::Task<bool> confirm(kestrin::finance::PayrollConfirmation question) override
    {
        asked.append(question);
        if (confirmDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(confirmDelayMs));
        co_return confirmations.isEmpty() ? false : confirmations.dequeue();
    }
    QCoro::Task<std::optional<Leave>> askLeave(QString text, bool saveEnabled) override
    {
        leaveTexts.append(text);
        leaveSaveEnabled.append(saveEnabled);
        if (leaveDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(leaveDelayMs));
        co_return leaveAnswers.isEmpty() ? std::nullopt : leaveAnswers.dequeue();
    }
    QCoro::Task<std::optional<QString>> pickMonth(QString, bool) override { co_return pickedMonth; }
    QCoro::Task<std::optional<QList<kestrin::finance::PayrollEmployee>>> chooseEmployees(
        QList<kestrin::finance::PayrollEmployee>, QSet<qint64> onSheet) override
    {
        lastOnSheet = onSheet;
        ++employeeChoicesAsked;
        if (employeeChoices.isEmpty())
            co_return std::nullopt;
        co_return employeeChoices.dequeue();
    }
    QCoro::Task<std::optional<QList<kestrin::finance::PayrollItem>>> configureItems(
        QList<kestrin::finance::PayrollItem> items) override
    {
        offeredItems = items;
        ++itemConfigsAsked;
        co_return itemAnswer;
    }
    QCoro::Task<std::optional<kestrin::finance::TaxAdjustment>> editCumulativeValues(
        QList<kestrin::finance::TaxAdjustment> offered) override
    {
        cumulativeOffered.append(offered);
        co_return cumulativeAnswer;
    }
    QCoro::Task<> showTaxRateTable() override { co_return; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString name, QString extension) override
    {
        savePrompt = {title, name, extension};
        co_return savePath;
    }
};

inline kestrin::backend::SignedInUser payrollUser(QStringList permissions)
{
    kestrin::backend::SignedInUser user;
    user.id = QStringLiteral("7");
    user.name = QStringLiteral("张三");
    user.permissionButtons = std::move(permissions);
    return user;
}

// The messages a state showed, as "text" or "!text" for errors.
struct PayrollMessages
{
    QStringList texts;
    QObject receiver;  // ends the connection with this record, which may die before the state

    explicit PayrollMessages(kestrin::finance::PayrollPageState &state)
    {
        QObject::connect(&state, &kestrin::finance::PayrollPageState::message, &receiver,
                         [this](const QString &text, bool isError) { texts.append((isError ? "!" : "") + text); });
    }
};

inline const QDateTime kPayrollNow(QDate(2026, 5, 20), QTime(10, 0));

// The management view of May 2026 over the fake's demonstration data, loaded and computed.
class PayrollStateTest : public ::testing::Test
{
protected:
    kestrin::ui::ClockOverride clock{kPayrollNow};
    FakeBackend server;
    FakePayrollBackend payroll{server};
    std::shared_ptr<ScriptedPayrollPrompts> prompts = std::make_shared<ScriptedPayrollPrompts>();
    std::unique_ptr<kestrin::finance::PayrollPageState> state;
    std::unique_ptr<PayrollMessages> messages;

    kestrin::finance::PayrollPageInputs inputs(QStringList permissions = {QStringLiteral("financial:payroll:manage")})
    {
        kestrin::finance::PayrollPageInputs made;
        made.repository = livePayrollRepository(server);
        made.prompts = prompts;
        made.user = payrollUser(std::move(permissions));
        return made;
    }

    // Starts the state and waits for the sheet and the year-to-date tax data.
    void open(kestrin::finance::PayrollPageInputs given)
    {
        state = std::make_unique<kestrin::finance::PayrollPageState>(std::move(given));
        messages = std::make_unique<PayrollMessages>(*state);
        state->start();
        settle();
    }
    void openManagement() { open(inputs()); }

    // Waits until no load, tax fetch or action runs.
    void settle()
    {
        EVENTUALLY_TRUE(!state->loading() && !state->loadingTaxData() && !state->saving() && !state->savingTax()
                            && !state->submitting() && !state->applyingItemConfig() && !state->exporting()
                            && !state->copyingPreviousMonth(),
                        5000);
    }

    // The fake's requests that write (everything but GET), in order.
    QStringList writes() const
    {
        QStringList found;
        for (const QString &line : payroll.log())
            if (!line.startsWith("GET"))
                found.append(line);
        return found;
    }
    QString cell(const char *key) const { return state->sheetCellText(QString::fromUtf8(key)); }
    QString taxCell(const char *key) const { return state->taxCellText(QString::fromUtf8(key)); }
    // Runs an action of the state to its end.
    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return waitForTask(std::move(task));
    }
};

}  // namespace payroll_testing
