/*
 * Shows on buttons that a change is held in the ledger, by putting the held text in place of the
 * label. A start button listens to the ledger directly, while list rows go through HeldRows, which
 * maps a row to its change key and reports the rows to repaint.
 */
#include "app/business/collaboration/views/collaboration_held_buttons.h"

#include "app/backend/held_rows.h"
#include "app/business/collaboration/views/collaboration_row_list.h"

#include <QAbstractButton>

namespace kestrin::business {

void followHeldStart(QAbstractButton *button, const QString &label, std::shared_ptr<backend::ChangeLedger> ledger, const QString &key)
{
    const auto show = [button, label, ledger, key] {
        const QString held = ledger && !key.isEmpty() ? ledger->heldText(key) : QString();
        button->setText(held.isEmpty() ? label : held);
        button->setAccessibleName(held.isEmpty() ? label : label + QStringLiteral("，") + held);
    };
    show();
    // The button as context ends the connection when it is destroyed, which keeps the raw pointer
    // in show valid.
    if (ledger && !key.isEmpty())
        QObject::connect(ledger.get(), &backend::ChangeLedger::changed, button, show);
}

int CollaborationRowItem::changeButton() const
{
    // The first button with a key stands for the row: keys "", "a", "b" give 1.
    for (qsizetype i = 0; i < row.buttons.size(); ++i)
        if (!row.buttons[i].changeKey.isEmpty())
            return int(i);
    return -1;
}

QStringList CollaborationRowItem::buttonLabels() const
{
    QStringList labels;
    for (const auto &button : row.buttons)
        labels.append(button.label);
    if (const int held = heldButton(); held >= 0)
        labels[held] = heldText;
    return labels;
}

backend::HeldRows *CollaborationRowModel::createHeldRows()
{
    auto *held = new backend::HeldRows(this, [this](int row) {
        const CollaborationRowItem &item = m_items.at(row);
        const int button = item.changeButton();
        return button < 0 ? QString() : item.row.buttons[button].changeKey;
    });
    connect(held, &backend::HeldRows::rowsChanged, this, [this](int first, int last) {
        // Texts are stored before dataChanged, so views repaint with the new ones.
        for (int row = first; row <= last; ++row)
            m_items[row].heldText = m_held->text(row);
        Q_EMIT dataChanged(index(first), index(last));
    });
    return held;
}

void CollaborationRowModel::followChanges(std::shared_ptr<backend::ChangeLedger> ledger)
{
    m_held->follow(std::move(ledger));
}

QString CollaborationRowModel::heldRefusal(int row) const
{
    return m_held->refusal(row);
}

void CollaborationRowModel::takeHeldTexts(QList<CollaborationRowItem> &items) const
{
    for (CollaborationRowItem &item : items) {
        const int button = item.changeButton();
        // Looked up by key, not row, because these items come from the caller and need not match
        // the model's current rows.
        item.heldText = button < 0 ? QString() : m_held->textOfKey(item.row.buttons[button].changeKey);
    }
}

}  // namespace kestrin::business
