// The dialog "同步税局发票": a day or a whole month (moved to its first day) from 2010-01-01 up
// to today, for the page's taxpayer number; "开始获取" answers the request.
#pragma once

#include "app/finance/received_invoice/received_invoice_records.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QPushButton;

namespace kestrin::ui {
class CenteredDialog;
}

namespace kestrin::finance {

// "2026-03" in month mode, else "2026-03-07".
QString receivedInvoiceSyncDateLabel(const QString &syncMode, QDate date);

class ReceivedInvoiceSyncDialogContent : public QWidget
{
    Q_OBJECT
public:
    ReceivedInvoiceSyncDialogContent(ui::CenteredDialog *dialog, QString taxpayerNum, QDate initialDate);

    const QString &syncMode() const { return m_syncMode; }
    QDate date() const { return m_date; }
    void chooseSyncMode(const QString &mode);
    // A picked date as the mode keeps it: the first of its month in month mode.
    void chooseDate(QDate date);

private:
    QCoro::Task<> pickReceivedInvoiceSyncDate();
    void refresh();

    ui::CenteredDialog *m_dialog;
    QString m_taxpayerNum;
    QString m_syncMode = QStringLiteral("DAY");
    QDate m_date;
    QPushButton *m_dayMode;
    QPushButton *m_monthMode;
    QPushButton *m_dateButton;
};

QCoro::Task<std::optional<ReceivedInvoiceSyncRequest>> showReceivedInvoiceSyncDialog(QWidget *context, QString taxpayerNum,
                                                                                     QDate initialDate);

}  // namespace kestrin::finance
