#pragma once
// Small helpers for JSON pointers and error messages of the engine's file readers
// (assets, templates, stored settings).
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace Engine::JsonUtil {

// pointer + "/" + key, with '~' and '/' in the key escaped as JSON pointers require.
std::string Join(const std::string& pointer, std::string_view key);
// The pointer as shown in messages: "(root)" for the document itself.
std::string Show(const std::string& pointer);
// Sets error to "<pointer>: <reason>" and returns false.
bool Fail(std::string& error, const std::string& pointer, const std::string& reason);

// Limits on the JSON the engine reads from files: nesting deeper than kMaxDepth
// (every reader walks the tree recursively, so a deeper file would exhaust the stack)
// and texts larger than kMaxBytes are refused instead of read.
inline constexpr int kMaxDepth = 128;
inline constexpr size_t kMaxBytes = size_t(64) << 20;

// Checks the text against the limits without building the document. False with
// error = "<pointer>: <reason>" (the JSON pointer of the value nested too deep).
// Malformed text passes: the parser reports it with its position.
bool CheckLimits(const std::string& text, std::string& error);

// Parses JSON text within the limits; on malformed text nullptr and
// error = "<display>: malformed JSON: <where and why>", on text past the limits
// error = "<display>: <pointer>: <reason>".
std::shared_ptr<nlohmann::json> Parse(const std::string& text, const std::string& display, std::string& error);
// The same into `out`, with error = "<why>" alone (for readers with their own prefix).
bool ParseInto(const std::string& text, nlohmann::json& out, std::string& error);

}  // namespace Engine::JsonUtil
