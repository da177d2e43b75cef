/*
 * Builds JSON pointers and the error texts that name them, and parses JSON text without letting
 * the parser's exceptions out. Fail returns false so that a reader can set the error and leave in
 * one statement.
 */
#include "engine/assets/JsonUtil.h"

#include <nlohmann/json.hpp>

namespace Engine::JsonUtil {

std::string Join(const std::string& pointer, std::string_view key) {
    std::string out = pointer;
    out += '/';
    for (char c : key) {
        // Joining the key "a/b~c" to "/x" gives "/x/a~1b~0c". Going one character at a time keeps
        // an added tilde from being escaped again.
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string Show(const std::string& pointer) { return pointer.empty() ? "(root)" : pointer; }

bool Fail(std::string& error, const std::string& pointer, const std::string& reason) {
    error = Show(pointer) + ": " + reason;
    return false;
}

std::shared_ptr<nlohmann::json> Parse(const std::string& text, const std::string& display, std::string& error) {
    try {
        return std::make_shared<nlohmann::json>(nlohmann::json::parse(text));
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
        if (auto pos = what.find("] "); what.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
            what = what.substr(pos + 2);
        error = display + ": malformed JSON: " + what;
        return nullptr;
    }
}

}  // namespace Engine::JsonUtil
