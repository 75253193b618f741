#pragma once
// Which rows of a list hold a change in the space's ledger, kept in step with it. A list model
// keeps one and says what each row's change is keyed by; when the ledger changes, only the rows
// whose held text changed are reported (as runs of rows), so the model redraws those rows and the
// view keeps its scroll position and current row.

#include "app/backend/change_ledger.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin::backend {

class HeldRows : public QObject
{
    Q_OBJECT

public:
    // The ledger key of a row's change; empty when the row sends none.
    using KeyOfRow = std::function<QString(int row)>;

    HeldRows(QAbstractItemModel *model, KeyOfRow keyOf);

    // The ledger to read; none holds nothing. Following the same ledger again changes nothing.
    void follow(std::shared_ptr<ChangeLedger> ledger);
    const std::shared_ptr<ChangeLedger> &ledger() const { return m_ledger; }

    // "处理中", "结果未知，正在核对", or empty (also for a row the model does not have).
    QString text(int row) const;
    QString textOfKey(const QString &key) const;
    // Why an action of the row is refused ("该操作正在处理中…", "上次提交的结果未知…"), or empty.
    QString refusal(int row) const;

Q_SIGNALS:
    // The held texts of rows first to last changed.
    void rowsChanged(int first, int last);

private:
    bool holds(int row) const;
    void takeAll();
    void take(int first, int last);
    void compare();

    QAbstractItemModel *m_model;
    KeyOfRow m_keyOf;
    std::shared_ptr<ChangeLedger> m_ledger;
    QMetaObject::Connection m_followed;
    QStringList m_texts;  // what the model's rows were last told
    bool m_telling = false;
};

} // namespace kestrin::backend
