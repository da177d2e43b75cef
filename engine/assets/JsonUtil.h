#pragma once
// Small helpers for JSON pointers and error messages of the asset layer.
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

// Parses JSON text; on malformed text nullptr and error = "<display>: malformed JSON: <where and why>".
std::shared_ptr<nlohmann::json> Parse(const std::string& text, const std::string& display, std::string& error);

}  // namespace Engine::JsonUtil
