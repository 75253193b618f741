#pragma once
// Waits between automatic retries: the first interval, doubling on every further retry, never
// more than the ceiling, until reset.

#include <algorithm>

namespace kestrin::messaging::im {

class ReconnectBackoff {
public:
    ReconnectBackoff(int firstMs, int ceilingMs) : m_firstMs(firstMs), m_ceilingMs(std::max(firstMs, ceilingMs)) {}

    // The wait before the next retry; each call doubles the one after.
    int nextDelayMs()
    {
        const int delay = m_nextMs;
        m_nextMs = delay > m_ceilingMs / 2 ? m_ceilingMs : delay * 2;
        return delay;
    }
    void reset() { m_nextMs = m_firstMs; }
    int ceilingMs() const { return m_ceilingMs; }

private:
    int m_firstMs;
    int m_ceilingMs;
    int m_nextMs = m_firstMs;
};

}  // namespace kestrin::messaging::im
