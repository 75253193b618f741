#pragma once
// Row heights of a long list with prefix sums in logarithmic time (a Fenwick tree): the offset of
// a row, the row at an offset, and changing one height cost the same for a hundred or a hundred
// thousand rows. Rows that were never measured carry an estimate.

#include <vector>

namespace kestrin::messaging {

class RowHeightIndex {
public:
    int size() const { return int(m_heights.size()); }
    void reset(int count, int estimate);
    // Appending is logarithmic per row; inserting elsewhere rebuilds the sums once.
    void insert(int position, int count, int estimate);
    void remove(int position, int count);
    void setHeight(int row, int height);
    int height(int row) const { return m_heights[size_t(row)]; }
    bool measured(int row) const { return m_measured[size_t(row)]; }
    void setMeasured(int row, bool measured) { m_measured[size_t(row)] = measured; }
    void forgetMeasurements();
    // Sum of the heights of the rows before row.
    long long offsetOf(int row) const;
    long long total() const { return offsetOf(size()); }
    // The row whose span holds offset (the last row for offsets past the end; 0 for an empty list).
    int rowAt(long long offset) const;

private:
    void rebuild();
    void add(int row, long long delta);

    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    std::vector<long long> m_tree = std::vector<long long>(1, 0);  // 1-based Fenwick sums
};

}  // namespace kestrin::messaging
