#pragma once
// What the cashier view tests share: the finance centre over the spend and cashier fakes opened on
// its tab "出纳", dialogs found among the top-level windows, and a few account and journal rows.

#include "../../spending/views/finance_view_support.h"
#include "../cashier_test_support.h"
#include "app/finance/cashier/views/cashier_workbench.h"
#include "app/finance/spending/views/finance_tab_strip.h"
#include "app/ui/controls/elided_label.h"
#include "support/screenshots.h"

#include <QLabel>

namespace cashier_view_testing {

using namespace finance_view_testing;
using namespace cashier_testing;
using kestrin::finance::CashierWorkbench;

// A dialog shown over the window (dialogs are top-level widgets), none when there is none.
template <typename T = QWidget>
T *shownDialog(const QString &key)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == key && widget->isVisible())
            return qobject_cast<T *>(widget);
    return nullptr;
}

// The whole text of the label (a cut one's full text).
inline QString labelText(QWidget *root, const QString &key)
{
    auto *label = root ? root->findChild<QLabel *>(key) : nullptr;
    if (auto *elided = qobject_cast<kestrin::ui::ElidedLabel *>(label))
        return elided->fullText();
    return label ? label->text() : QStringLiteral("<no %1>").arg(key);
}

// The finance centre with the cashier fake, on tab "出纳".
struct CashierCentre
{
    CentreFixture fixture;
    FakeCashierBackend cashier{fixture.server};

    CashierCentre()
    {
        cashier.setAccounts(Json::array({accountRow(2, "BANK", "青禾银行基本户"), accountRow(1, "CASH", "现金账户")}));
        cashier.setBalances(Json::array({balanceRow(2, "BANK", "青禾银行基本户", 222500.5, 118500, 78000),
                                         balanceRow(1, "CASH", "现金账户", 2000, 5800, 7000)}));
        cashier.setJournals(Json::array({journalRow(11, "IN", 36000, "华东客户回款"), journalRow(12, "OUT", 1280, "办公用品供应商")}));
    }

    CashierWorkbench *open(QSize size = QSize(1280, 820))
    {
        FinanceCentre &centre = fixture.start();
        centre.resize(size);
        auto *strip = fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"));
        QTest::mouseClick(strip->button(1), Qt::LeftButton);
        return fixture.find<CashierWorkbench>(QStringLiteral("desktop-cashier-workbench"));
    }

    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        return fixture.find<T>(key);
    }
    void click(const QString &key) const { fixture.click(key); }
    int loads() const { return int(cashier.requestsTo(FakeCashierBackend::kBalances).size()); }
};

}  // namespace cashier_view_testing
