/*
 * Turns records into JSON text and back by handing a Writer or a Reader to a visit function that
 * walks the fields. Both keep a stack whose top is the JSON value for the current field; entering
 * a member or element pushes, leaving pops. The Reader also keeps the path of names and indexes
 * for its message, and after its first failure it ignores the rest of the walk. Read tells blank
 * text, malformed text and mismatched fields apart before reporting a record.
 */
#include "engine/storage/JsonRecord.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Engine::JsonRecordDetail {

namespace {

// ordered_json keeps members in insertion order, which is declaration order.
using Json = nlohmann::ordered_json;

// The double whose shortest text is the float's shortest text, so that 0.1f is
// written as 0.1 rather than 0.10000000149011612.
double FloatAsDouble(float value) {
    // NaN and the infinities have no digits to convert; the JSON library writes them as null.
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[64];
    // Without a precision argument, to_chars gives the shortest text that reads back as the same
    // float, which fits easily in the buffer. Should it fail, the plain widened value is used.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = static_cast<double>(value);
    if (ec == std::errc()) std::from_chars(buffer, end, widened);
    return widened;
}

class Writer final : public JsonRecordVisitor {
public:
    Json root;

    // The stack points into this object's own root, so a Writer must not be copied or moved while
    // in use.
    Writer() { stack_.push_back(&root); }

    bool IsReading() const override { return false; }
    void Value(int& value) override { Top() = value; }
    void Value(float& value) override { Top() = FloatAsDouble(value); }
    void Value(double& value) override { Top() = value; }
    void Value(bool& value) override { Top() = value; }
    void Value(std::string& value) override { Top() = value; }

    bool BeginObject() override {
        // Set explicitly so that a record is written as an object even if no member follows.
        Top() = Json::object();
        return true;
    }
    // Only the innermost value is ever modified, so pointers to the values
    // further down the stack stay valid.
    bool EnterMember(const char* name) override {
        // The lookup adds a missing member at the end as null, and the following visit fills it
        // in.
        stack_.push_back(&Top()[name]);
        return true;
    }
    void LeaveMember() override { stack_.pop_back(); }
    void EndObject() override {}

    std::optional<std::size_t> BeginArray(std::size_t size) override {
        Top() = Json::array();
        // Creates all elements at once, so entering one never grows the array and moves its
        // neighbours. An empty vector is written as [] rather than null.
        Top().get_ref<Json::array_t&>().resize(size);
        return size;
    }
    bool EnterElement(std::size_t index) override {
        stack_.push_back(&Top()[index]);
        return true;
    }
    void LeaveElement() override { stack_.pop_back(); }
    void EndArray() override {}

private:
    Json& Top() { return *stack_.back(); }
    std::vector<Json*> stack_;
};

// "~" and "/" escaped as a JSON pointer token.
std::string PointerToken(std::string_view name) {
    std::string token;
    // Escaping in a single pass keeps the "~" of an inserted "~1" from being escaped again:
    // "a/b~c" becomes "a~1b~0c".
    for (char c : name) {
        if (c == '~') token += "~0";
        else if (c == '/') token += "~1";
        else token += c;
    }
    return token;
}

// Points into the parsed document, which must outlive it. The path is one entry shorter than the
// stack, because the root has no name. Each reading call checks failed_ first, so the first error
// is the one reported.
class Reader final : public JsonRecordVisitor {
public:
    explicit Reader(const Json& root) { stack_.push_back(&root); }

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

    bool IsReading() const override { return true; }

    void Value(int& value) override {
        if (failed_) return;
        const Json& json = Top();
        // The library also counts unsigned values as integers, so they are excluded here and
        // handled below. Its parser stores non-negative integers as unsigned, which means 3 takes
        // the second branch and -3 this one.
        if (json.is_number_integer() && !json.is_number_unsigned()) {
            auto n = json.get<std::int64_t>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                value = static_cast<int>(n);
                return;
            }
            return Fail("integer out of the 32-bit range");
        }
        if (json.is_number_unsigned()) {
            auto n = json.get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                value = static_cast<int>(n);
                return;
            }
            return Fail("integer out of the 32-bit range");
        }
        if (json.is_number_float()) {
            double d = json.get<double>();
            // The range is checked before the cast, since converting an out-of-range double to int
            // is undefined. So 3.0 is read as 3, while 3.5 and 1e10 are refused.
            if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<int>::min() &&
                d <= std::numeric_limits<int>::max()) {
                value = static_cast<int>(d);
                return;
            }
            return Fail("expected an integer");
        }
        Fail("expected a number");
    }

    void Value(float& value) override {
        double d = 0.0;
        if (!ReadFloating(d)) return;
        // Tested before narrowing, so 1e39 is an error instead of an overflow; NaN read from null
        // is let through.
        if (std::isfinite(d) && std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            return Fail("number out of the range of a 32-bit float");
        value = static_cast<float>(d);
    }

    // The result can be ignored because ReadFloating leaves value untouched when it fails.
    void Value(double& value) override { ReadFloating(value); }

    void Value(bool& value) override {
        if (failed_) return;
        if (!Top().is_boolean()) return Fail("expected true or false");
        value = Top().get<bool>();
    }

    void Value(std::string& value) override {
        if (failed_) return;
        if (!Top().is_string()) return Fail("expected a string");
        value = Top().get_ref<const std::string&>();
    }

    bool BeginObject() override {
        if (failed_) return false;
        if (!Top().is_object()) {
            Fail("expected an object");
            return false;
        }
        return true;
    }
    bool EnterMember(const char* name) override {
        if (failed_) return false;
        auto it = Top().find(name);
        // An absent member is not a failure: the field simply keeps the value it had.
        if (it == Top().end()) return false;
        stack_.push_back(&*it);
        path_.push_back(PointerToken(name));
        return true;
    }
    void LeaveMember() override { Pop(); }
    void EndObject() override {}

    std::optional<std::size_t> BeginArray(std::size_t) override {
        if (failed_) return std::nullopt;
        if (!Top().is_array()) {
            Fail("expected an array");
            return std::nullopt;
        }
        // The size passed in is not used; the caller resizes its vector to the one returned here.
        return Top().size();
    }
    bool EnterElement(std::size_t index) override {
        if (failed_) return false;
        // The index must be below the size BeginArray returned, because a const lookup does not
        // extend the array.
        stack_.push_back(&Top()[index]);
        path_.push_back(std::to_string(index));
        return true;
    }
    void LeaveElement() override { Pop(); }
    void EndArray() override {}

private:
    const Json& Top() const { return *stack_.back(); }

    void Pop() {
        // After a failure the stack stays where the failure was, for the message.
        if (failed_) return;
        stack_.pop_back();
        path_.pop_back();
    }

    bool ReadFloating(double& value) {
        if (failed_) return false;
        const Json& json = Top();
        if (json.is_null()) {  // how NaN and the infinities are written
            // Null does not say which value was written, so an infinity comes back as NaN.
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (!json.is_number()) {
            Fail("expected a number");
            return false;
        }
        // Integers are accepted too, but beyond 2^53 they may be rounded: 9007199254740993 becomes
        // 9007199254740992.
        value = json.get<double>();
        return true;
    }

    void Fail(std::string_view what) {
        failed_ = true;
        std::string pointer;
        // The path tokens "Items" and "2" give "/Items/2: expected a number"; an empty path is
        // reported as "top level".
        for (const std::string& token : path_) pointer += "/" + token;
        error_ = (pointer.empty() ? std::string("top level") : pointer) + ": " + std::string(what);
    }

    std::vector<const Json*> stack_;
    std::vector<std::string> path_;
    bool failed_ = false;
    std::string error_;
};

bool IsBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

// The parser's message without its "[json.exception.parse_error.101] " prefix:
// "parse error at line 1, column 2: syntax error while parsing ...".
std::string ParserMessage(const std::exception& e) {
    std::string text = e.what();
    if (!text.empty() && text[0] == '[') {
        // Without the closing bracket the message is kept whole.
        size_t end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

}  // namespace

std::string Write(VisitFunction visit, void* record) {
    Writer writer;
    visit(writer, record);
    try {
        // By default dump() is strict and throws on invalid UTF-8, so the lenient form is used
        // only after that.
        return writer.root.dump();
    } catch (const Json::exception&) {
        // Only text that is not UTF-8 makes dump() throw.
        Log::Warning("JSON record: a text field is not UTF-8; its invalid bytes are written as U+FFFD");
        // The first three arguments repeat the defaults, so the layout stays compact and only the
        // error handling differs.
        return writer.root.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

JsonRecordStatus Read(std::string_view text, VisitFunction visit, void* record) {
    JsonRecordStatus status;
    // Checked before parsing, since the parser would reject empty text as malformed.
    if (IsBlank(text)) {
        status.outcome = JsonRecordOutcome::NoRecord;
        return status;
    }
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        status.outcome = JsonRecordOutcome::Error;
        status.error = "malformed JSON: " + ParserMessage(e);
        return status;
    }
    Reader reader(root);
    // The visit function must match the type behind the record pointer. On failure the fields read
    // before the error are already changed, so callers should pass a copy or a new record and
    // discard it.
    visit(reader, record);
    if (reader.Failed()) {
        status.outcome = JsonRecordOutcome::Error;
        status.error = reader.Error();
    } else {
        status.outcome = JsonRecordOutcome::Record;
    }
    return status;
}

}  // namespace Engine::JsonRecordDetail
