#pragma once
// A list model whose rows are replaced by key, telling views only what changed, so that scroll
// position, hover, selection and the current row survive a refresh of thousands of rows:
// - same keys in the same order: only rows that differ are reported (a refresh that changes nothing
//   reports nothing);
// - otherwise rows whose keys left are removed in blocks, rows that changed place are moved one by
//   one (the fewest moves: every row on the longest run that kept its order stays), and new rows are
//   inserted in blocks;
// - a reorder too large for that (many moved rows, many scattered blocks, repeated keys) removes
//   the changed middle and inserts it again as one block, built once.
// No update resets the model, and no row is ever inserted one at a time into the middle.

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrin::message_centre {

template <typename Row, typename KeyOf>
class KeyedRowsModel : public QAbstractListModel {
public:
    KeyedRowsModel(KeyOf keyOf, QObject *parent) : QAbstractListModel(parent), m_keyOf(std::move(keyOf)) {}

    const QList<Row> &rows() const { return m_rows; }
    const Row *rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    void setRows(const QList<Row> &next)
    {
        if (next.isSharedWith(m_rows))
            return;
        if (!hasKeysInPlace(next) && !reorderByBlocksAndMoves(next))
            replaceChangedMiddle(next);
        // The rows now stand in the new order; report those whose contents differ.
        const QList<Row> previous = std::exchange(m_rows, next);
        reportChangedRows(previous);
    }

protected:
    const KeyOf &keyOf() const { return m_keyOf; }

    // Read by the subclasses' data(); changed only through setRows.
    QList<Row> m_rows;

private:
    // Beyond these a reorder is cheaper (for the model and the view) as one replaced block.
    static constexpr qsizetype kMaxMoves = 64;
    static constexpr qsizetype kMaxBlocks = 16;

    using Key = std::decay_t<decltype(std::declval<const KeyOf &>()(std::declval<const Row &>()))>;

    bool hasKeysInPlace(const QList<Row> &next) const
    {
        if (next.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < next.size(); ++i)
            if (!(m_keyOf(next[i]) == m_keyOf(m_rows[i])))
                return false;
        return true;
    }

    // Counts the runs of entries equal to value.
    static qsizetype runsOf(const std::vector<qsizetype> &values, qsizetype value)
    {
        qsizetype runs = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] == value && (i == 0 || values[i - 1] != value))
                ++runs;
        return runs;
    }

    // Marks the rows on one longest increasing run of targets: they keep their place, the rest move.
    static std::vector<bool> longestOrderedRun(const std::vector<qsizetype> &targets)
    {
        std::vector<qsizetype> tails;  // tails[k]: index of the smallest last target of a run of k + 1
        std::vector<qsizetype> before(targets.size(), -1);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const auto at = std::lower_bound(tails.begin(), tails.end(), targets[i],
                                             [&](qsizetype index, qsizetype target) { return targets[index] < target; });
            if (at != tails.begin())
                before[i] = *(at - 1);
            if (at == tails.end())
                tails.push_back(qsizetype(i));
            else
                *at = qsizetype(i);
        }
        std::vector<bool> stays(targets.size(), false);
        for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[i])
            stays[i] = true;
        return stays;
    }

    bool reorderByBlocksAndMoves(const QList<Row> &next)
    {
        QHash<Key, qsizetype> targetOfKey;
        targetOfKey.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            targetOfKey.insert(m_keyOf(next[i]), i);
        if (targetOfKey.size() != next.size())
            return false;  // repeated keys in the new list

        // Where each shown row goes (-1: it leaves), and which new rows already exist.
        std::vector<qsizetype> targets(std::size_t(m_rows.size()), -1);
        std::vector<qsizetype> claimed(std::size_t(next.size()), -1);
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const qsizetype target = targetOfKey.value(m_keyOf(m_rows[i]), -1);
            if (target >= 0 && claimed[target] < 0) {
                claimed[target] = i;
                targets[i] = target;
            }
        }
        if (runsOf(targets, -1) > kMaxBlocks || runsOf(claimed, -1) > kMaxBlocks)
            return false;
        std::vector<qsizetype> kept;
        kept.reserve(targets.size());
        for (const qsizetype target : targets)
            if (target >= 0)
                kept.push_back(target);
        const std::vector<bool> stays = longestOrderedRun(kept);
        std::vector<qsizetype> moving;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (!stays[i])
                moving.push_back(kept[i]);
        if (qsizetype(moving.size()) > kMaxMoves)
            return false;

        removeLeavingRows(targets);
        moveOutOfOrderRows(kept, moving);
        insertNewRows(next, claimed);
        return true;
    }

    // Bottom up, so the rows above keep their places.
    void removeLeavingRows(const std::vector<qsizetype> &targets)
    {
        for (qsizetype end = qsizetype(targets.size()); end > 0;) {
            if (targets[end - 1] >= 0) {
                --end;
                continue;
            }
            qsizetype first = end - 1;
            while (first > 0 && targets[first - 1] < 0)
                --first;
            beginRemoveRows({}, int(first), int(end - 1));
            m_rows.remove(first, end - first);
            endRemoveRows();
            end = first;
        }
    }

    // In the order of their targets, each moving row goes right after the shown row whose target
    // comes last before its own: every row with a smaller target is in order by then.
    void moveOutOfOrderRows(std::vector<qsizetype> &targets, std::vector<qsizetype> moving)
    {
        std::sort(moving.begin(), moving.end());
        for (const qsizetype target : moving) {
            qsizetype from = -1;
            qsizetype after = -1;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                if (targets[i] == target)
                    from = qsizetype(i);
                else if (targets[i] < target && (after < 0 || targets[i] > targets[after]))
                    after = qsizetype(i);
            }
            const qsizetype destination = after + 1;
            if (destination == from || destination == from + 1)
                continue;
            const qsizetype to = destination > from ? destination - 1 : destination;
            beginMoveRows({}, int(from), int(from), {}, int(destination));
            m_rows.move(from, to);
            endMoveRows();
            const auto source = targets.begin() + from;
            if (from < to)
                std::rotate(source, source + 1, targets.begin() + to + 1);
            else
                std::rotate(targets.begin() + to, source, source + 1);
        }
    }

    // Top down: when a block goes in at its new index, every row above it is in place already.
    void insertNewRows(const QList<Row> &next, const std::vector<qsizetype> &claimed)
    {
        for (qsizetype first = 0; first < next.size();) {
            if (claimed[first] >= 0) {
                ++first;
                continue;
            }
            qsizetype end = first + 1;
            while (end < next.size() && claimed[end] < 0)
                ++end;
            insertBlock(first, next.sliced(first, end - first));
            first = end;
        }
    }

    void insertBlock(qsizetype at, const QList<Row> &block)
    {
        beginInsertRows({}, int(at), int(at + block.size() - 1));
        QList<Row> rebuilt;
        rebuilt.reserve(m_rows.size() + block.size());
        rebuilt.append(m_rows.first(at));
        rebuilt.append(block);
        rebuilt.append(m_rows.sliced(at));
        m_rows = std::move(rebuilt);
        endInsertRows();
    }

    void replaceChangedMiddle(const QList<Row> &next)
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
        if (oldCount - head - tail > 0) {
            beginRemoveRows({}, int(head), int(oldCount - tail - 1));
            m_rows.remove(head, oldCount - head - tail);
            endRemoveRows();
        }
        if (newCount - head - tail > 0)
            insertBlock(head, next.sliced(head, newCount - head - tail));
    }

    void reportChangedRows(const QList<Row> &previous)
    {
        qsizetype start = -1;
        for (qsizetype i = 0; i <= m_rows.size(); ++i) {
            const bool changed = i < m_rows.size() && !(m_rows[i] == previous[i]);
            if (changed && start < 0)
                start = i;
            if (!changed && start >= 0) {
                Q_EMIT this->dataChanged(this->index(int(start)), this->index(int(i - 1)));
                start = -1;
            }
        }
    }

    KeyOf m_keyOf;
};

}  // namespace kestrin::message_centre
