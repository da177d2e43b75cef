#pragma once
// Locale-independent text forms of numbers and engine values ('.' is always the decimal separator).
//
// ToString(float/double) gives the shortest text that reads back to the same value (std::to_chars),
// e.g. 1 -> "1", 0.1 -> "0.1", 1e20 -> "1e+20", -0 -> "-0", "inf", "-inf", "nan".
// Fixed(v, n) prints exactly n decimals, e.g. Fixed(1, 2) == "1.00"; it keeps the sign of negative
// values that round to zero ("-0.00").
// Vectors print as "(1.00, 2.00, 3.00)" (two decimals by default), quaternions with five decimals,
// colours as "RGBA(1.000, 0.000, 0.000, 1.000)".

#include <string>
#include <string_view>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace Engine {

std::string ToString(float v);
std::string ToString(double v);
std::string ToString(int v);
std::string Fixed(float v, int decimals);
std::string Fixed(double v, int decimals);

std::string ToString(Vector2 v, int decimals = 2);
std::string ToString(Vector3 v, int decimals = 2);
std::string ToString(Vector4 v, int decimals = 2);
std::string ToString(Vector2Int v);
std::string ToString(Quaternion q, int decimals = 5);
std::string ToString(Color c, int decimals = 3);
// "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)".
std::string ToString(const Bounds& b, int decimals = 2);
// Four rows, elements separated by tabs, rows ended by '\n', five decimals.
std::string ToString(const Matrix4x4& m, int decimals = 5);

// Parses the whole text as a number (surrounding ASCII white space and a leading '+' allowed;
// "inf", "nan" accepted as std::from_chars does). Returns false and leaves out unchanged otherwise.
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);
bool ParseInt(std::string_view text, int& out);

} // namespace Engine
