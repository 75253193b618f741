// The filing records of the month: "申报记录" above the loading state, the request's error, the
// empty note or one card per submitted batch with its tasks; a task waiting for an answer to the
// tax bureau offers "处理提示", which closes the dialog with that task.
#pragma once

#include "app/finance/tax_filing/filing_records.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace kestrin::finance::tax_filing {

// Key "desktop-tax-filing-records-view": "desktop-tax-filing-records-loading", "-error", "-empty",
// cards "desktop-tax-filing-record-<batch>", buttons "desktop-tax-filing-record-open-<task id>".
class FilingRecordsView : public QWidget
{
    Q_OBJECT
public:
    explicit FilingRecordsView(std::function<void(const FilingRecordItem &)> onOpenItem, QWidget *parent = nullptr);

    void showLoading();
    void showError(const QString &text);
    void showRecords(const QList<FilingRecord> &records);

private:
    void replaceBody(QWidget *body);

    std::function<void(const FilingRecordItem &)> m_onOpenItem;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
};

// The records dialog over a request already under way; the item the user opened, if any.
QCoro::Task<std::optional<FilingRecordItem>> showFilingRecordsDialog(QWidget *context, QCoro::Task<QList<FilingRecord>> records);

}  // namespace kestrin::finance::tax_filing
