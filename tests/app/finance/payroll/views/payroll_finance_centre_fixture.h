#pragma once
// A finance centre of the session with the payroll manager's rights over the spend and payroll
// fakes, on May 2026 of the payroll demonstration data, shown at 1280 × 820.

#include "../../spending/views/finance_view_support.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_payroll_backend.h"

namespace finance_view_testing {

struct FinanceCentreWithPayroll
{
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 5, 20), QTime(10, 0))};
    FakeBackend server;
    FakeSpendBackend spend{server};
    kestrin::fakes::FakePayrollBackend payroll{server};
    std::shared_ptr<kestrin::backend::SessionStore> store{spendSession(server.baseUrl())};
    int approvalsOpened = 0;
    std::unique_ptr<FinanceCentre> centre;

    static SignedInUser payrollManager()
    {
        SignedInUser signedIn = spendUser();
        signedIn.permissionButtons = {QStringLiteral("financial:payroll:manage")};
        return signedIn;
    }

    void startCentre()
    {
        kestrin::testing::applyAppThemeOnce();
        FinanceCentreInputs inputs;
        inputs.store = store;
        inputs.user = payrollManager();
        inputs.scopeKey = QStringLiteral("space-1");
        inputs.openApprovalSection = [this] { ++approvalsOpened; };
        inputs.production = false;
        centre = std::make_unique<FinanceCentre>(std::move(inputs));
        centre->resize(1280, 820);
        centre->show();
        EVENTUALLY_TRUE(!centre->isLoading(), 3000);
    }
};

}  // namespace finance_view_testing
