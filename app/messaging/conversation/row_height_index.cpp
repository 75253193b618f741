/*
 * Keeps row heights next to a Fenwick tree of their sums, in which node n covers the n & -n rows
 * ending at row n - 1. Single height changes and appended rows update the tree in place, while
 * other insertions and removals rebuild it. Heights and tree must change together, or offsets and
 * row lookups drift apart.
 */
#include "app/messaging/conversation/row_height_index.h"

namespace kestrin::messaging {

void RowHeightIndex::reset(int count, int estimate)
{
    m_heights.assign(size_t(count), estimate);
    m_measured.assign(size_t(count), false);
    rebuild();
}

void RowHeightIndex::insert(int position, int count, int estimate)
{
    if (count <= 0)
        return;
    if (position == size()) {
        for (int i = 0; i < count; ++i) {
            m_heights.push_back(0);
            m_measured.push_back(false);
            m_tree.push_back(0);
            // A new tree node covers the rows (n - lowbit(n), n]: all of them but itself are known.
            const int node = size();
            // With five rows present, the new node is 6 and low is 2, so it starts with the height
            // of row 4 alone; add() then brings in the new row's estimate.
            const int low = node & -node;
            m_tree[size_t(node)] = offsetOf(node - 1) - offsetOf(node - low);
            add(node - 1, estimate);
            m_heights.back() = estimate;
        }
        return;
    }
    m_heights.insert(m_heights.begin() + position, size_t(count), estimate);
    m_measured.insert(m_measured.begin() + position, size_t(count), false);
    rebuild();
}

void RowHeightIndex::remove(int position, int count)
{
    if (count <= 0)
        return;
    m_heights.erase(m_heights.begin() + position, m_heights.begin() + position + count);
    m_measured.erase(m_measured.begin() + position, m_measured.begin() + position + count);
    rebuild();
}

void RowHeightIndex::setHeight(int row, int height)
{
    const int delta = height - m_heights[size_t(row)];
    m_heights[size_t(row)] = height;
    m_measured[size_t(row)] = true;
    if (delta != 0)
        add(row, delta);
}

// The old heights stay as estimates, so offsets do not move until rows are measured again.
void RowHeightIndex::forgetMeasurements()
{
    m_measured.assign(m_measured.size(), false);
}

void RowHeightIndex::rebuild()
{
    m_tree.assign(m_heights.size() + 1, 0);
    for (size_t i = 1; i <= m_heights.size(); ++i) {
        m_tree[i] += m_heights[i - 1];
        // i & (~i + 1) is the lowest set bit: node 6 passes its sum on to 6 + 2 = 8. One ascending
        // pass is enough.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= m_heights.size())
            m_tree[parent] += m_tree[i];
    }
}

void RowHeightIndex::add(int row, long long delta)
{
    for (size_t i = size_t(row) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

long long RowHeightIndex::offsetOf(int row) const
{
    long long sum = 0;
    for (size_t i = size_t(row); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

int RowHeightIndex::rowAt(long long offset) const
{
    if (m_heights.empty())
        return 0;
    size_t position = 0;
    size_t step = 1;
    while (step * 2 < m_tree.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        // For heights 10, 20, 30, offset 29 ends at row 1 and offset 30 at row 2: "<=" gives a
        // boundary to the row starting there.
        if (position + step < m_tree.size() && m_tree[position + step] <= offset) {
            position += step;
            offset -= m_tree[position];
        }
    }
    return int(std::min(position, m_heights.size() - 1));
}

}  // namespace kestrin::messaging
