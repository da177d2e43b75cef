/*
 * Turns JSON text into nlohmann documents and words the errors when that fails. Parse hands over
 * to ParseInto, which calls CheckLimits before it builds a tree, so text within the size limit is
 * read twice: first as events through DepthCheck, then by the real parser. Failure comes back as
 * false or nullptr with the reason in the caller's error string, and each layer adds its own
 * prefix.
 */
#include "engine/core/JsonUtil.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace Engine::JsonUtil {

// Escapes in one pass, so the '~' of an escape is not escaped again: key "a/b~c" on "/x" gives
// "/x/a~1b~0c".
std::string Join(const std::string& pointer, std::string_view key) {
    std::string out = pointer;
    out += '/';
    for (char c : key) {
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

namespace {

// Walks the text as events, keeping the path to the current value, and stops at the
// first value nested deeper than the limit.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string error;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    // The key stays in the frame until the next one replaces it, so Pointer can name the value
    // being read.
    bool key(string_t& k) override {
        frames_.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;  // the real parse reports it
    }

private:
    struct Frame {
        bool array = false;
        size_t index = 0;
        std::string key;
    };
    // Runs once a value is complete, so during a nested container the parent's index still names
    // that container.
    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    // Tests before pushing: 128 open containers pass and the 129th is refused. Pointer then names
    // the refused container through its parents' keys and indexes.
    bool Open(bool array) {
        if (static_cast<int>(frames_.size()) >= kMaxDepth) {
            error = Show(Pointer()) + ": nested more than " + std::to_string(kMaxDepth) + " levels deep";
            return false;
        }
        frames_.push_back(Frame{array, 0, {}});
        return true;
    }
    bool Close() {
        // Pop first, so that Value counts the closed container in its parent: in [[1],2] the outer
        // index goes from 0 to 1 here.
        frames_.pop_back();
        return Value();
    }
    std::string Pointer() const {
        std::string p;
        for (const Frame& f : frames_)
            p = f.array ? p + "/" + std::to_string(f.index) : Join(p, f.key);
        return p;
    }
    std::vector<Frame> frames_;
};

// rfind from position 0 matches only at the start, so a message without the prefix comes back
// whole.
std::string ParserMessage(const nlohmann::json::exception& e) {
    std::string what = e.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
    if (auto pos = what.find("] "); what.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
        what = what.substr(pos + 2);
    return what;
}

}  // namespace

bool CheckLimits(const std::string& text, std::string& error) {
    if (text.size() > kMaxBytes) {
        error = "(root): the text is " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(kMaxBytes >> 20) + " MiB a file may hold";
        return false;
    }
    DepthCheck check;
    // The result is ignored because malformed text also gives false; only check.error marks excess
    // depth.
    nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, false);
    if (!check.error.empty()) {
        error = check.error;
        return false;
    }
    return true;
}

bool ParseInto(const std::string& text, nlohmann::json& out, std::string& error) {
    if (!CheckLimits(text, error)) return false;
    try {
        // Assigned only after a successful parse, so on failure out keeps its old contents.
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = "malformed JSON: " + ParserMessage(e);
        return false;
    }
}

std::shared_ptr<nlohmann::json> Parse(const std::string& text, const std::string& display, std::string& error) {
    auto j = std::make_shared<nlohmann::json>();
    if (!ParseInto(text, *j, error)) {
        error = display + ": " + error;
        return nullptr;
    }
    return j;
}

}  // namespace Engine::JsonUtil
