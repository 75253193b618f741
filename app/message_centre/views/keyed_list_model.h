#pragma once
// A list model whose rows are replaced by key: rows whose keys stay in place are reported as
// changed only when they differ, and the block between the unchanged head and tail is removed and
// inserted. A refresh that changes nothing reports nothing, so scroll position, hover and
// selection stay; no update resets the model.

#include <QAbstractListModel>
#include <QList>

#include <functional>

namespace kestrin::message_centre {

// The role under which every row gives its view key (the key tests and the layout find it by).
inline constexpr int kViewKeyRole = Qt::UserRole + 100;

template <typename Row>
class KeyedListModel : public QAbstractListModel {
public:
    using KeyOf = std::function<QString(const Row &)>;

    KeyedListModel(KeyOf keyOf, QObject *parent) : QAbstractListModel(parent), m_keyOf(std::move(keyOf)) {}

    const QList<Row> &rows() const { return m_rows; }
    const Row *rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int rowOfKey(const QString &key) const
    {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_keyOf(m_rows[i]) == key)
                return i;
        return -1;
    }

    void setRows(const QList<Row> &next)
    {
        const qsizetype oldCount = m_rows.size();
        const qsizetype newCount = next.size();
        qsizetype head = 0;
        while (head < oldCount && head < newCount && m_keyOf(m_rows[head]) == m_keyOf(next[head]))
            ++head;
        qsizetype tail = 0;
        while (tail < oldCount - head && tail < newCount - head
               && m_keyOf(m_rows[oldCount - 1 - tail]) == m_keyOf(next[newCount - 1 - tail]))
            ++tail;
        // Changed rows of the head.
        reportChanged(next, 0, head, 0);
        if (oldCount - head - tail > 0) {
            beginRemoveRows({}, int(head), int(oldCount - tail - 1));
            m_rows.remove(head, oldCount - head - tail);
            endRemoveRows();
        }
        if (newCount - head - tail > 0) {
            beginInsertRows({}, int(head), int(newCount - tail - 1));
            for (qsizetype i = head; i < newCount - tail; ++i)
                m_rows.insert(i, next[i]);
            endInsertRows();
        }
        // Changed rows of the tail, now at the same places in both lists.
        reportChanged(next, newCount - tail, newCount, 0);
    }

private:
    void reportChanged(const QList<Row> &next, qsizetype from, qsizetype to, int)
    {
        qsizetype runStart = -1;
        for (qsizetype i = from; i <= to; ++i) {
            const bool differs = i < to && !(m_rows[i] == next[i]);
            if (differs) {
                m_rows[i] = next[i];
                if (runStart < 0)
                    runStart = i;
            } else if (runStart >= 0) {
                Q_EMIT this->dataChanged(this->index(int(runStart)), this->index(int(i - 1)));
                runStart = -1;
            }
        }
    }

    KeyOf m_keyOf;
    QList<Row> m_rows;
};

}  // namespace kestrin::message_centre
