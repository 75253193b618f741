// The rows of the confirmation ledger and of the issue list: one row per form, with what its row
// paints (status pill, lines, buttons as shown) as roles. The keys of the running operations make
// their buttons busy; a change of keys changes only the rows they name, and the same list again
// changes nothing.
#pragma once

#include "app/finance/red_invoice/red_confirmation_records.h"

#include <QAbstractListModel>
#include <QMultiHash>
#include <QSet>

namespace kestrin::finance {

enum class RedConfirmationListKind { ledger, issue };

// One button of a row: view key, label, the label while its operation runs, the operation and the
// busy key that marks it running.
struct RedConfirmationRowButton
{
    QString key;
    QString label;
    QString busyLabel;
    QString operation;
    QString busyKey;
};

// Ledger: 查看确认单, then 审核确认单 and 撤销确认单 when the state offers them. Issue list: 开具红字发票
// and 查看确认单.
QList<RedConfirmationRowButton> redConfirmationRowButtons(RedConfirmationListKind kind, const RedConfirmationRecord &record);

class RedConfirmationListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        RowKeyRole = Qt::UserRole + 1,  // "desktop-red-confirmation-row-3", "desktop-red-issuable-row-0"
        SubjectRole,                    // redBillNo, else redApplySerialNo
        StatusLabelRole,
        StatusColorRole,
        LinesRole,         // QStringList: the dark lines, top to bottom
        RecentLineRole,    // the grey "最近状态：" line
        ButtonKeysRole,    // QStringList of view keys
        ButtonLabelsRole,  // QStringList as painted: the busy label for a busy button
        ButtonOperationsRole,
        BusyButtonsRole,  // QList<int>: indexes of the busy buttons
    };

    // Where the reader was in the list: the keyboard's row and button, whether the list had focus,
    // and how far it was scrolled. The page builds a new view on every change; it picks these up.
    struct ViewPlace
    {
        QString subject;
        int button = 0;
        bool focused = false;
        int scrollOffset = 0;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // heldLabels: busy keys held in the space's ledger, with what their button says instead.
    void setRows(RedConfirmationListKind kind, const QList<RedConfirmationRecord> &records, const QSet<QString> &busyKeys,
                 const QHash<QString, QString> &heldLabels = {});
    RedConfirmationListKind kind() const { return m_kind; }
    const RedConfirmationRecord &record(int row) const { return m_records.at(row); }
    QList<RedConfirmationRowButton> buttons(int row) const { return redConfirmationRowButtons(m_kind, m_records.at(row)); }
    bool buttonBusy(int row, int button) const;
    // Dark lines of a row (the grey line not counted) and its buttons: what its height depends on.
    int lineCount(int row) const { return m_shapes.at(row).lines; }
    int buttonCount(int row) const { return m_shapes.at(row).buttons; }
    // The row whose subject it is, -1 when none.
    int rowOfSubject(const QString &subject) const;

    ViewPlace &viewPlace() { return m_place; }

private:
    struct RowShape
    {
        quint8 lines;
        quint8 buttons;
    };

    QStringList lines(const RedConfirmationRecord &record) const;
    // Subjects and shapes of the rows, once per new list.
    void indexRows();

    RedConfirmationListKind m_kind = RedConfirmationListKind::ledger;
    QList<RedConfirmationRecord> m_records;
    QSet<QString> m_busyKeys;
    QHash<QString, QString> m_heldLabels;
    // Rows by subject and, for the issue button, by trimmed redBillNo: the rows a busy key can name.
    QMultiHash<QString, int> m_rowsBySubject;
    QList<RowShape> m_shapes;
    ViewPlace m_place;
};

}  // namespace kestrin::finance
