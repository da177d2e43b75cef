/*
 * Builds the text forms on two templates over std::to_chars, one for the shortest form and one for
 * fixed decimals, and the parsers on one template over std::from_chars. Vectors, quaternions,
 * colours and matrices pass each component through Fixed, bounds reuse the Vector3 form, and
 * Vector2Int uses the shortest form. The functions share no state and can be called in any order.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <system_error>

#include "engine/core/Diagnostics.h"

namespace Engine {

namespace {

template <typename T>
std::string Shortest(T v) {
    // The shortest form of a float, double or int fits well within 64 characters, so the
    // conversion cannot run out of room and res.ec is not consulted.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, res.ptr);
}

template <typename T>
std::string FixedImpl(T v, int decimals) {
    // A negative count acts as 0, so Fixed(2.7, -2) gives "3"; it also keeps the buffer size below
    // from dropping under 320.
    if (decimals < 0) decimals = 0;
    // Largest double needs 309 integer digits; leave room for sign, point and the decimals.
    std::string buf(static_cast<std::size_t>(320 + decimals), '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    // to_chars writes no terminator; res.ptr marks the end of the text, and the unused zero bytes
    // after it are cut.
    buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
    return buf;
}

// Returns a narrower view of the same characters, so the result is valid only as long as the
// caller's text. The fixed list of characters avoids isspace, which depends on the locale.
std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Trims, drops one leading '+' (not followed by a sign) and parses the whole rest.
template <typename T>
bool ParseImpl(std::string_view text, T& out) {
    text = Trim(text);
    // from_chars does not accept a '+', so it is removed first. The second check refuses "+-5",
    // which would otherwise read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
    }
    // White space alone or a single "+" ends here.
    if (text.empty()) return false;
    // Parsing into a local keeps out unchanged on every failing path.
    T value{};
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text: "1.5x" stops at 'x', and "3.0" read as an
    // int stops at '.'. A value outside the type's range fails through ec.
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace

std::string ToString(float v) { return Shortest(v); }
std::string ToString(double v) { return Shortest(v); }
std::string ToString(int v) { return Shortest(v); }
std::string Fixed(float v, int decimals) { return FixedImpl(v, decimals); }
std::string Fixed(double v, int decimals) { return FixedImpl(v, decimals); }

// This pushes the compiler's diagnostic state and the matching macro below pops it, so the two
// must stay paired.
ENGINE_STRING_CONCAT_WARNINGS_OFF
std::string ToString(Vector2 v, int decimals) {
    return "(" + Fixed(v.x, decimals) + ", " + Fixed(v.y, decimals) + ")";
}

std::string ToString(Vector3 v, int decimals) {
    return "(" + Fixed(v.x, decimals) + ", " + Fixed(v.y, decimals) + ", " + Fixed(v.z, decimals) + ")";
}

std::string ToString(Vector4 v, int decimals) {
    return "(" + Fixed(v.x, decimals) + ", " + Fixed(v.y, decimals) + ", " + Fixed(v.z, decimals) + ", " +
           Fixed(v.w, decimals) + ")";
}

std::string ToString(Vector2Int v) { return "(" + ToString(v.x) + ", " + ToString(v.y) + ")"; }

std::string ToString(Quaternion q, int decimals) {
    return "(" + Fixed(q.x, decimals) + ", " + Fixed(q.y, decimals) + ", " + Fixed(q.z, decimals) + ", " +
           Fixed(q.w, decimals) + ")";
}
ENGINE_STRING_CONCAT_WARNINGS_ON

std::string ToString(Color c, int decimals) {
    return "RGBA(" + Fixed(c.r, decimals) + ", " + Fixed(c.g, decimals) + ", " + Fixed(c.b, decimals) + ", " +
           Fixed(c.a, decimals) + ")";
}

// The second triple is the half-size: a box of size 1 on each axis prints extents of 0.50.
std::string ToString(const Bounds& b, int decimals) {
    return "Center: " + ToString(b.center, decimals) + ", Extents: " + ToString(b.extents, decimals);
}

std::string ToString(const Matrix4x4& m, int decimals) {
    std::string s;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The tab goes before each column but the first, so no row ends in one; the last row
            // still ends in a newline.
            if (col > 0) s += '\t';
            s += Fixed(m(row, col), decimals);
        }
        s += '\n';
    }
    return s;
}

bool ParseFloat(std::string_view text, float& out) { return ParseImpl(text, out); }
bool ParseDouble(std::string_view text, double& out) { return ParseImpl(text, out); }
bool ParseInt(std::string_view text, int& out) { return ParseImpl(text, out); }

}  // namespace Engine
