// The sections of the filing workbench page around its task table: the loading placeholder, the
// header card (subject, period, accounts, records, sync) that arranges itself by its width, the
// progress strip of three summary cards and the side panel of accesses, progress and totals.
#pragma once

#include "app/finance/tax_filing/filing_records.h"

#include <QFrame>
#include <QList>

#include <functional>

class QPushButton;

namespace kestrin::finance::tax_filing {

struct WorkbenchFigures;

// Key "desktop-tax-filing-placeholder": cards 104 and 74 high, then one card filling the rest, or
// at a width of 1180 or more a card beside one 288 wide ("desktop-tax-filing-placeholder-side").
class FilingWorkbenchPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit FilingWorkbenchPlaceholder(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_side;
};

struct WorkbenchHeaderInputs
{
    FiscoraSession session;
    FilingBusinessAccess access;
    QString period;
    bool syncing = false;
    bool syncEnabled = false;
    std::function<void()> choosePeriod;
    std::function<void()> openAccounts;
    std::function<void()> openRecords;
    std::function<void()> sync;
    // 刷新: the user's load, which also settles what a lost answer left unknown.
    std::function<void()> reload;
    // The seller's tax-bureau accounts of the subject; no button without it.
    std::function<void()> openBureauLogin;
};

// Key "desktop-tax-filing-header". One row at a width of 820 or more, else the subject above the
// controls, which wrap. Buttons "desktop-tax-filing-accounts", "-records", "-sync", "-refresh" and
// "-bureau-login".
class FilingWorkbenchHeader : public QFrame
{
    Q_OBJECT
public:
    explicit FilingWorkbenchHeader(WorkbenchHeaderInputs inputs, QWidget *parent = nullptr);
    bool isOneRow() const { return m_oneRow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool oneRow);

    WorkbenchHeaderInputs m_inputs;
    QWidget *m_content = nullptr;
    bool m_oneRow = true;
};

// Key "desktop-tax-filing-progress-strip"; values "desktop-tax-filing-summary-value-<1..3>".
QWidget *filingProgressStrip(const QList<FilingTask> &tasks, const WorkbenchFigures &figures, QWidget *parent = nullptr);
// Key "desktop-tax-filing-side-panel".
QWidget *filingSidePanel(const FilingBusinessAccess &access, const QList<FilingTask> &tasks, const Quantity &outstandingTotal,
                         QWidget *parent = nullptr);

}  // namespace kestrin::finance::tax_filing
