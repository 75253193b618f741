/*
 * Orders codec values so that they can be map keys, widens integers to 64 bits and finds map
 * entries by string key. A comparison enters through EncodableValueLess and goes to lessValue,
 * which settles different types by their index and passes equal types to Less. Lists and maps call
 * lessValue again for their elements, so nested values are ordered by recursion. findKey relies on
 * the same order when it searches.
 */
#include "channel/encodable_value.h"

#include <algorithm>
#include <cmath>

namespace kestrin::channel {

// On false, out is left untouched. Only the two integer types count: a bool or a double such as
// 3.0 gives false.
bool EncodableValue::toInt64(int64_t &out) const
{
    if (const auto *v = std::get_if<int32_t>(this)) {
        out = *v;
        return true;
    }
    if (const auto *v = std::get_if<int64_t>(this)) {
        out = *v;
        return true;
    }
    return false;
}

namespace {

// Doubles ordered totally so that a NaN key cannot break the ordering of a map.
bool lessDouble(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    // NaN sorts after every number and two NaNs are equivalent: (1, NaN) is true, (NaN, 1) and
    // (NaN, NaN) are false.
    if (aNan || bNan)
        return !aNan && bNan;
    return a < b;
}

// Declared early because Less and lessValue call each other.
bool lessValue(const EncodableValue &a, const EncodableValue &b);

struct Less {
    template <typename T> bool operator()(const T &a, const T &b) const { return a < b; }
    bool operator()(double a, double b) const { return lessDouble(a, b); }
    bool operator()(const std::vector<double> &a, const std::vector<double> &b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lessDouble);
    }
    bool operator()(const std::vector<float> &a, const std::vector<float> &b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](float x, float y) { return lessDouble(x, y); });
    }
    bool operator()(const std::monostate &, const std::monostate &) const { return false; }
    bool operator()(const EncodableList &a, const EncodableList &b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lessValue);
    }
    bool operator()(const EncodableMap &a, const EncodableMap &b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](const auto &x, const auto &y) {
                                                // Values are compared only when neither key is less:
                                                // {a: 1} comes before {a: 2}, but {a: 9} comes
                                                // before {b: 1}.
                                                if (lessValue(x.first, y.first))
                                                    return true;
                                                if (lessValue(y.first, x.first))
                                                    return false;
                                                return lessValue(x.second, y.second);
                                            });
    }
};

bool lessValue(const EncodableValue &a, const EncodableValue &b)
{
    // The type decides first, so an int32_t 9 sorts before an int64_t 1, and 5 in the two widths
    // makes two different keys.
    if (a.index() != b.index())
        return a.index() < b.index();
    return std::visit(
        [&b](const auto &left) {
            using T = std::decay_t<decltype(left)>;
            // Never null here, since the indexes were found equal above.
            return Less{}(left, *std::get_if<T>(&b.variant()));
        },
        a.variant());
}

} // namespace

bool EncodableValueLess::operator()(const EncodableValue &a, const EncodableValue &b) const
{
    return lessValue(a, b);
}

const EncodableValue *findKey(const EncodableValue &map, const std::string &key)
{
    const auto *m = map.getIf<EncodableMap>();
    if (!m)
        return nullptr;
    // Only a key held as a string can match. The returned pointer refers into the map and lasts no
    // longer than that entry.
    const auto it = m->find(EncodableValue(key));
    return it == m->end() ? nullptr : &it->second;
}

} // namespace kestrin::channel
