#pragma once
// JSON for plain records: structs with public fields, written as one compact
// JSON object whose members are the fields by name in declaration order.
//
//     struct SaveDataModel { int LevelIndex = 0; };
//     ENGINE_JSON_RECORD(SaveDataModel, LevelIndex)
//
//     Engine::JsonRecord::ToJson(model)                      -> {"LevelIndex":3}
//     Engine::JsonRecord::FromJson<SaveDataModel>(text)      -> record, no record or error
//
// Field types: int, float, double, bool, std::string, std::vector of any field
// type, and records declared with ENGINE_JSON_RECORD. The macro goes at
// namespace scope in the record's own namespace (it defines a function found by
// argument-dependent lookup). A derived struct without its own declaration is
// written and read as its declared base.
//
// Reading starts from a default-constructed record: members missing from the
// text keep the record's defaults, unknown members are ignored, a JSON array
// replaces the whole vector. A member of the wrong type is an error whose
// message starts with the JSON pointer of that member ("/LevelIndex: expected
// a number"). No exception escapes these functions.
//
// Numbers: an int field takes any integral JSON number in its range (3 and
// 3.0); float and double fields take any number, and null as NaN (JSON has no
// NaN or infinity, so those are written as null). Floats are written with the
// shortest text that reads back as the same float (0.1f -> 0.1).
//
// The JSON work lives in JsonRecord.cpp; this header only walks the fields.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

// The walk over a record that ENGINE_JSON_RECORD generates. JsonRecord.cpp
// implements a writer (builds JSON from the fields) and a reader (fills the
// fields from JSON, stopping at the first error).
class JsonRecordVisitor {
public:
    virtual ~JsonRecordVisitor() = default;
    virtual bool IsReading() const = 0;

    virtual void Value(int& value) = 0;
    virtual void Value(float& value) = 0;
    virtual void Value(double& value) = 0;
    virtual void Value(bool& value) = 0;
    virtual void Value(std::string& value) = 0;

    // False if the current value is not an object (reading) or after an error;
    // the fields are then not visited and EndObject is not called.
    virtual bool BeginObject() = 0;
    // False if the member is absent (reading) or after an error; LeaveMember
    // follows only a true result.
    virtual bool EnterMember(const char* name) = 0;
    virtual void LeaveMember() = 0;
    virtual void EndObject() = 0;

    // Writing: `size` is the vector's size and is returned. Reading: returns
    // the JSON array's size, or nothing if the current value is not an array
    // or after an error (EndArray is then not called).
    virtual std::optional<std::size_t> BeginArray(std::size_t size) = 0;
    virtual bool EnterElement(std::size_t index) = 0;
    virtual void LeaveElement() = 0;
    virtual void EndArray() = 0;
};

enum class JsonRecordOutcome {
    Record,    // the text held a record
    NoRecord,  // the text was empty or only whitespace
    Error,     // malformed text or a member of the wrong type; see the message
};

struct JsonRecordStatus {
    JsonRecordOutcome outcome = JsonRecordOutcome::NoRecord;
    std::string error;  // set when outcome is Error

    bool HasRecord() const { return outcome == JsonRecordOutcome::Record; }
    bool IsNoRecord() const { return outcome == JsonRecordOutcome::NoRecord; }
    bool IsError() const { return outcome == JsonRecordOutcome::Error; }
};

template <class T>
struct JsonRecordResult : JsonRecordStatus {
    std::optional<T> record;  // set when outcome is Record
};

namespace JsonRecordDetail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
inline constexpr bool IsScalar = std::is_same_v<T, int> || std::is_same_v<T, float> ||
                                 std::is_same_v<T, double> || std::is_same_v<T, bool> ||
                                 std::is_same_v<T, std::string>;

template <class T>
concept Record = requires(JsonRecordVisitor& visitor, T& record) { EngineJsonVisitRecord(visitor, record); };

template <class T>
inline constexpr bool kUnsupported = false;

template <class T>
void Visit(JsonRecordVisitor& visitor, T& value) {
    if constexpr (IsScalar<T>) {
        visitor.Value(value);
    } else if constexpr (IsVector<T>::value) {
        std::optional<std::size_t> size = visitor.BeginArray(value.size());
        if (!size) return;
        if (visitor.IsReading()) {
            // Every element starts from its defaults, as a record does.
            value.clear();
            value.resize(*size);
        }
        for (std::size_t i = 0; i < *size; ++i) {
            if (!visitor.EnterElement(i)) return;
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool element = value[i];  // std::vector<bool> hands out proxies, not bool&
                visitor.Value(element);
                value[i] = element;
            } else {
                Visit(visitor, value[i]);
            }
            visitor.LeaveElement();
        }
        visitor.EndArray();
    } else if constexpr (Record<T>) {
        EngineJsonVisitRecord(visitor, value);
    } else {
        static_assert(kUnsupported<T>,
                      "JSON record field type must be int, float, double, bool, std::string, std::vector of "
                      "those, or a record declared with ENGINE_JSON_RECORD");
    }
}

using VisitFunction = void (*)(JsonRecordVisitor& visitor, void* record);

template <class T>
void VisitErased(JsonRecordVisitor& visitor, void* record) {
    Visit(visitor, *static_cast<T*>(record));
}

// The writer never modifies the record it walks.
std::string Write(VisitFunction visit, void* record);
JsonRecordStatus Read(std::string_view text, VisitFunction visit, void* record);

}  // namespace JsonRecordDetail

namespace JsonRecord {

// The compact JSON text of `record`, e.g. {"LevelIndex":3}.
template <class T>
std::string ToJson(const T& record) {
    static_assert(JsonRecordDetail::Record<T>, "declare the record's fields with ENGINE_JSON_RECORD");
    // The writer only reads the fields, so casting away const is safe.
    return JsonRecordDetail::Write(&JsonRecordDetail::VisitErased<T>, const_cast<T*>(&record));
}

// Parses `text` into a new T (default-constructed, then filled from the text).
template <class T>
JsonRecordResult<T> FromJson(std::string_view text) {
    static_assert(JsonRecordDetail::Record<T>, "declare the record's fields with ENGINE_JSON_RECORD");
    T record{};
    JsonRecordResult<T> result;
    static_cast<JsonRecordStatus&>(result) = JsonRecordDetail::Read(text, &JsonRecordDetail::VisitErased<T>, &record);
    if (result.HasRecord()) result.record.emplace(std::move(record));
    return result;
}

// Fills `into` from `text`: members present in the text replace the fields,
// the other fields keep their values. `into` changes only when the outcome is
// Record (the text is read into a copy first).
template <class T>
JsonRecordStatus FromJsonOverwrite(std::string_view text, T& into) {
    static_assert(JsonRecordDetail::Record<T>, "declare the record's fields with ENGINE_JSON_RECORD");
    T copy = into;
    JsonRecordStatus status = JsonRecordDetail::Read(text, &JsonRecordDetail::VisitErased<T>, &copy);
    if (status.HasRecord()) into = std::move(copy);
    return status;
}

}  // namespace JsonRecord
}  // namespace Engine

// ---- field-list macro ----

// Applies `macro` to each argument (up to 64 of them: one rescan per argument), by
// the usual __VA_OPT__ recursion.
#define ENGINE_JSON_RECORD_PARENS ()
#define ENGINE_JSON_RECORD_EXPAND(...) \
    ENGINE_JSON_RECORD_EXPAND3(ENGINE_JSON_RECORD_EXPAND3(ENGINE_JSON_RECORD_EXPAND3(ENGINE_JSON_RECORD_EXPAND3(__VA_ARGS__))))
#define ENGINE_JSON_RECORD_EXPAND3(...) \
    ENGINE_JSON_RECORD_EXPAND2(ENGINE_JSON_RECORD_EXPAND2(ENGINE_JSON_RECORD_EXPAND2(ENGINE_JSON_RECORD_EXPAND2(__VA_ARGS__))))
#define ENGINE_JSON_RECORD_EXPAND2(...) \
    ENGINE_JSON_RECORD_EXPAND1(ENGINE_JSON_RECORD_EXPAND1(ENGINE_JSON_RECORD_EXPAND1(ENGINE_JSON_RECORD_EXPAND1(__VA_ARGS__))))
#define ENGINE_JSON_RECORD_EXPAND1(...) __VA_ARGS__
#define ENGINE_JSON_RECORD_FOR_EACH(macro, ...) \
    __VA_OPT__(ENGINE_JSON_RECORD_EXPAND(ENGINE_JSON_RECORD_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define ENGINE_JSON_RECORD_FOR_EACH_HELPER(macro, first, ...) \
    macro(first) __VA_OPT__(ENGINE_JSON_RECORD_FOR_EACH_AGAIN ENGINE_JSON_RECORD_PARENS(macro, __VA_ARGS__))
#define ENGINE_JSON_RECORD_FOR_EACH_AGAIN() ENGINE_JSON_RECORD_FOR_EACH_HELPER

#define ENGINE_JSON_RECORD_FIELD(field)                                                   \
    if (engineJsonVisitor.EnterMember(#field)) {                                          \
        ::Engine::JsonRecordDetail::Visit(engineJsonVisitor, engineJsonRecord.field);     \
        engineJsonVisitor.LeaveMember();                                                  \
    }

// Declares the JSON fields of `Type`, in the order they are written.
#define ENGINE_JSON_RECORD(Type, ...)                                                                    \
    [[maybe_unused]] inline void EngineJsonVisitRecord(::Engine::JsonRecordVisitor& engineJsonVisitor,   \
                                                       Type& engineJsonRecord) {                         \
        if (!engineJsonVisitor.BeginObject()) return;                                                   \
        ENGINE_JSON_RECORD_FOR_EACH(ENGINE_JSON_RECORD_FIELD, __VA_ARGS__)                               \
        engineJsonVisitor.EndObject();                                                                  \
    }
