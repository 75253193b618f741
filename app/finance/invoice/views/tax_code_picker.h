// Choosing a tax classification code: a dialog (680 × 610) on the desktop, a bottom sheet (at most
// 0.8 of the window) in the compact layout. The list is model/view over search texts built once
// per opening, so a keystroke only filters.
#pragma once

#include "app/finance/invoice/invoice_issue_records.h"

#include <QAbstractListModel>
#include <QCoroTask>

class QWidget;

namespace kestrin::finance {

// The records with their lower-case search texts, filtered by one query at a time.
class TaxCatalogListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    TaxCatalogListModel(QList<TaxClassificationRecord> records, QString currentCode, QObject *parent = nullptr);

    // Shows the records whose search text contains the trimmed, lower-cased query (all for blank).
    void setQuery(const QString &query);
    const TaxClassificationRecord &recordAt(int row) const { return m_records[m_shown[row]]; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static constexpr int kCurrentRole = Qt::UserRole + 1;
    static constexpr int kSecondaryRole = Qt::UserRole + 2;
    static constexpr int kRateRole = Qt::UserRole + 3;

private:
    QList<TaxClassificationRecord> m_records;
    QStringList m_searchTexts;
    QList<int> m_shown;
    QString m_currentCode;
    QString m_query;
};

// The sheet's secondary line: code · name · 税率 … · description · 标签 ….
QString taxCodeSecondaryLine(const TaxClassificationRecord &record);

QCoro::Task<std::optional<TaxClassificationRecord>> showTaxCodePickerDialog(QWidget *context, QString currentCode,
                                                                            QList<TaxClassificationRecord> records);
QCoro::Task<std::optional<TaxClassificationRecord>> showTaxCodePickerSheet(QWidget *anchor, QString currentCode,
                                                                           QList<TaxClassificationRecord> records);

// A bar 54 high: the title in bold and a close button (tooltip "关闭").
QWidget *pickerDialogHeader(const QString &title, std::function<void()> onClose, QWidget *parent = nullptr);

}  // namespace kestrin::finance
