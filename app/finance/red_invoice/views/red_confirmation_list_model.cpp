/*
 * Presents red confirmation records as list rows, with their texts, colours and buttons under
 * separate roles. New data enters through setRows(), which resets the model when the kind or the
 * records change and otherwise signals just the rows whose busy keys or held labels are concerned.
 * It finds those rows through an index from subject to row that indexRows() rebuilds at each
 * reset. A button is busy when its own key, made of operation and subject, is in the busy set.
 */
#include "app/finance/red_invoice/views/red_confirmation_list_model.h"

#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/ui/format/accessible_row_text.h"

#include <QSet>

namespace kestrin::finance {

namespace {

const QString kBusyLabel = QStringLiteral("处理中...");

// The last value is the busy key; it must be built just as the running operations' keys are, or
// the button never shows as busy.
RedConfirmationRowButton rowButton(const char *key, const char *label, const char *operation, const QString &subject,
                                   const QString &busyLabel = kBusyLabel)
{
    const QString op = QString::fromLatin1(operation);
    return {QString::fromLatin1(key), QString::fromUtf8(label), busyLabel, op, confirmationActionKey(op, subject)};
}

// The subject a busy key names: what follows the first "::".
QString subjectOfKey(const QString &key)
{
    // In "2.31::A7" the separator is at 4 and mid(6) gives "A7". A further "::" stays in the
    // subject, and a key without one gives an empty subject.
    const qsizetype separator = key.indexOf(QLatin1String("::"));
    return separator < 0 ? QString() : key.mid(separator + 2);
}

}  // namespace

// The issue list has the same two buttons for any record. The other list starts with viewing and
// adds review and withdrawal only where the record allows them, so positions vary: withdrawal is
// button 1 without review and button 2 with it.
QList<RedConfirmationRowButton> redConfirmationRowButtons(RedConfirmationListKind kind, const RedConfirmationRecord &record)
{
    const QString subject = confirmationSubject(record);
    // The issue button is keyed by the trimmed bill number, the view button by the subject. That
    // is why indexRows() can enter one row under two names.
    if (kind == RedConfirmationListKind::issue)
        return {rowButton("desktop-red-issuable-issue", "开具红字发票", "2.30", record.redBillNo.trimmed(), QStringLiteral("开具中...")),
                rowButton("desktop-red-confirmation-view", "查看确认单", "2.29", subject)};
    QList<RedConfirmationRowButton> buttons{rowButton("desktop-red-confirmation-view", "查看确认单", "2.29", subject)};
    if (canReviewConfirmation(record))
        buttons.append(rowButton("desktop-red-confirmation-review", "审核确认单", "2.31", subject));
    if (canWithdrawConfirmation(record))
        buttons.append(rowButton("desktop-red-confirmation-withdraw", "撤销确认单", "2.32", subject));
    return buttons;
}

// A flat list: under a valid parent there are no rows, as Qt expects of list models.
int RedConfirmationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

void RedConfirmationListModel::setRows(RedConfirmationListKind kind, const QList<RedConfirmationRecord> &records,
                                       const QSet<QString> &runningKeys, const QHash<QString, QString> &shownHeld)
{
    // A key this page runs itself shows its own busy label.
    QHash<QString, QString> heldLabels = shownHeld;
    for (const QString &key : runningKeys)
        heldLabels.remove(key);
    // Busy is the union of both sources. With running {a} and held {a, b}, only b keeps a held
    // label, and the busy set is {a, b}.
    QSet<QString> busyKeys = runningKeys;
    for (auto it = heldLabels.cbegin(); it != heldLabels.cend(); ++it)
        busyKeys.insert(it.key());
    if (kind != m_kind || records != m_records) {
        beginResetModel();
        m_kind = kind;
        m_records = records;
        m_busyKeys = busyKeys;
        m_heldLabels = heldLabels;
        // Runs after the kind and the records are set, since it reads both, and before
        // endResetModel(), when views start asking for rows again.
        indexRows();
        endResetModel();
        return;
    }
    if (busyKeys == m_busyKeys && heldLabels == m_heldLabels)
        return;
    QSet<int> touched;
    // Keys that started or ended: from {a, b} to {b, c} this gives a and c, so b alone causes no
    // repaint.
    QSet<QString> changedKeys = (m_busyKeys - busyKeys) + (busyKeys - m_busyKeys);
    // Held keys are added whether or not they changed, because a label's text can differ while its
    // key stays busy.
    for (const QString &key : heldLabels.keys() + m_heldLabels.keys())
        changedKeys.insert(key);
    m_heldLabels = heldLabels;
    // Several keys can lead to one row, so rows are collected in a set and signalled once each.
    for (const QString &key : changedKeys)
        for (int row : m_rowsBySubject.values(subjectOfKey(key)))
            touched.insert(row);
    // Both members are up to date before the first dataChanged, because a view may read data()
    // back during the signal.
    m_busyKeys = busyKeys;
    for (int row : std::as_const(touched))
        Q_EMIT dataChanged(index(row), index(row),
                           {ButtonLabelsRole, BusyButtonsRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole});
}

void RedConfirmationListModel::indexRows()
{
    m_rowsBySubject.clear();
    m_shapes.clear();
    m_shapes.reserve(m_records.size());
    for (int row = 0; row < m_records.size(); ++row) {
        const bool billNoLine = m_kind == RedConfirmationListKind::issue || !m_records[row].redBillNo.trimmed().isEmpty();
        // The row's number of text lines and of buttons. The 3 or 2 has to agree with lines():
        // three with a bill number line, two without.
        m_shapes.append({quint8(billNoLine ? 3 : 2), quint8(buttons(row).size())});
        const QString subject = confirmationSubject(m_records[row]);
        m_rowsBySubject.insert(subject, row);
        const QString billNo = m_records[row].redBillNo.trimmed();
        // This second entry lets a change of the issue button's key, which carries the bill
        // number, find its row. Equal names are skipped, so the row is not entered twice.
        if (m_kind == RedConfirmationListKind::issue && billNo != subject)
            m_rowsBySubject.insert(billNo, row);
    }
}

// A button index outside the row's list, negative ones included, counts as not busy.
bool RedConfirmationListModel::buttonBusy(int row, int button) const
{
    if (m_busyKeys.isEmpty())
        return false;
    const QList<RedConfirmationRowButton> rowButtons = buttons(row);
    return button >= 0 && button < rowButtons.size() && m_busyKeys.contains(rowButtons[button].busyKey);
}

// Gives the lowest matching row, or -1. The index can also hold a row under its bill number, so
// the record's own subject is compared, and the minimum is sought because values() does not
// promise ascending rows.
int RedConfirmationListModel::rowOfSubject(const QString &subject) const
{
    int first = -1;
    for (int row : m_rowsBySubject.values(subject))
        if (confirmationSubject(m_records.at(row)) == subject && (first < 0 || row < first))
            first = row;
    return first;
}

// The issue list leads with the confirmation number. The other list leads with the blue invoice
// and drops the number line while the bill number is blank.
QStringList RedConfirmationListModel::lines(const RedConfirmationRecord &record) const
{
    const QString blue = QStringLiteral("蓝票：") + confirmationBlueNumber(record);
    const QString taxpayer = QStringLiteral("税号：") + confirmationTextOrDash(record.taxpayerNum);
    if (m_kind == RedConfirmationListKind::issue)
        return {QStringLiteral("确认单号：") + confirmationSubject(record), blue, taxpayer};
    if (record.redBillNo.trimmed().isEmpty())
        return {blue, taxpayer};
    return {blue, QStringLiteral("确认单号：") + record.redBillNo.trimmed(), taxpayer};
}

QVariant RedConfirmationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const int row = index.row();
    const RedConfirmationRecord &record = m_records[row];
    // A held label wins over the busy label, and that over the plain one. setRows() has already
    // taken this page's own keys out of the held labels, so those reach the second case.
    const auto shownLabels = [&] {
        QStringList labels;
        const QList<RedConfirmationRowButton> rowButtons = buttons(row);
        for (int button = 0; button < rowButtons.size(); ++button)
            labels.append(m_heldLabels.contains(rowButtons[button].busyKey) ? m_heldLabels.value(rowButtons[button].busyKey)
                          : m_busyKeys.contains(rowButtons[button].busyKey)  ? rowButtons[button].busyLabel
                                                                             : rowButtons[button].label);
        return labels;
    };
    // The record's status message is preferred; when it is blank the general status label stands
    // in.
    const auto recentLine = [&] {
        const QString recent = record.statusMsg.trimmed().isEmpty() ? confirmationStatusLabel(record) : record.statusMsg.trimmed();
        return QStringLiteral("最近状态：%1 · %2").arg(recent, confirmationTextOrDash(record.updateTime));
    };
    switch (role) {
    case RowKeyRole:
        // Built from the position, so the key names a place in the list and not a record;
        // SubjectRole identifies the record.
        return (m_kind == RedConfirmationListKind::issue ? QStringLiteral("desktop-red-issuable-row-%1")
                                                         : QStringLiteral("desktop-red-confirmation-row-%1"))
            .arg(row);
    case SubjectRole:
        return confirmationSubject(record);
    case StatusLabelRole:
        return confirmationStatusLabel(record);
    case StatusColorRole:
        return confirmationStatusColor(record);
    case LinesRole:
        return lines(record);
    case RecentLineRole:
        return recentLine();
    case ButtonKeysRole:
    // Keys, operations and labels all follow the order of buttons(row), so one index means the
    // same button in each list.
    case ButtonOperationsRole: {
        QStringList values;
        for (const RedConfirmationRowButton &button : buttons(row))
            values.append(role == ButtonKeysRole ? button.key : button.operation);
        return values;
    }
    case ButtonLabelsRole:
        return shownLabels();
    // Gives positions, not keys: with view, review and withdrawal shown and only the review
    // running, the result is [1].
    case BusyButtonsRole: {
        QList<int> busy;
        const QList<RedConfirmationRowButton> rowButtons = buttons(row);
        for (int button = 0; button < rowButtons.size(); ++button)
            if (m_busyKeys.contains(rowButtons[button].busyKey))
                busy.append(button);
        return QVariant::fromValue(busy);
    }
    case Qt::AccessibleTextRole:
        return ui::accessibleRowText(QStringList{confirmationStatusLabel(record)} + lines(record) + QStringList{recentLine()});
    case Qt::AccessibleDescriptionRole:
        // Uses the shown labels, so a busy button is described by its busy text.
        return ui::accessibleActionsText(shownLabels());
    default:
        return {};
    }
}

}  // namespace kestrin::finance
