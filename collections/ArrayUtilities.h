#pragma once
// Operations over arrays (std::vector used as a fixed array). "None" is T{}.
#include <cstddef>
#include <type_traits>
#include <vector>

#include "collections/ListUtilities.h"

namespace Utilities {

class ArrayUtilities {
public:
    template <class T>
    static std::vector<T> ToList(const std::vector<T>& array) {
        return array;
    }
    // Element 0; the array must not be empty (none for an empty one).
    template <class T>
    static T First(const std::vector<T>& array) {
        return array.empty() ? T{} : array.front();
    }
    // The element at offset; none at or past the end.
    template <class T>
    static T First(const std::vector<T>& array, int offset) {
        return offset >= 0 && size_t(offset) < array.size() ? array[size_t(offset)] : T{};
    }
    // The last element; the array must not be empty (none for an empty one).
    template <class T>
    static T Last(const std::vector<T>& array) {
        return array.empty() ? T{} : array.back();
    }
    // Always the last element (it does not draw at random); the array must not
    // be empty (none for an empty one).
    template <class T>
    static T Sample(const std::vector<T>& array) {
        return Last(array);
    }
    // Calls the operation for each element (and its index), in order.
    template <class T, class F>
    static void EachExec(const std::vector<T>& array, F operation) {
        ListUtilities::EachExec(array, operation);
    }
    // All elements of a followed by all elements of b.
    template <class T>
    static std::vector<T> Join(const std::vector<T>& a, const std::vector<T>& b) {
        std::vector<T> out;
        out.reserve(a.size() + b.size());
        out.insert(out.end(), a.begin(), a.end());
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    template <class T>
    static std::vector<T> Merge(const std::vector<T>& a, const std::vector<T>& b) {
        return Join(a, b);
    }
    template <class T, class F>
    static auto Map(const std::vector<T>& array, F function) {
        return ListUtilities::Map(array, function);
    }
    template <class T, class P>
    static std::vector<T> Filter(const std::vector<T>& array, P predicate) {
        return ListUtilities::Filter(array, predicate);
    }
};

}  // namespace Utilities
