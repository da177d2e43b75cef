/*
 * Supplies StateMachine<T> with registered enumeration values and its error messages. The report
 * functions only log; the calling template decides how to go on.
 */
#include "core/StateMachine.h"

#include <string>

#include "engine/assets/Reflection.h"
#include "engine/core/Log.h"

namespace Utilities::StateMachineDetail {

std::vector<long long> RegisteredEnumValues(std::type_index type) {
    std::vector<long long> values;
    // An unregistered enumeration gives an empty list, which makes the constructor call
    // ReportNoValues().
    if (const Engine::Reflection::EnumInfo* info = Engine::Reflection::FindEnum(type))
        for (const auto& [name, value] : info->values) values.push_back(static_cast<long long>(value));
    return values;
}

void ReportInvalidState() { Engine::Log::Error("invalid state"); }

// With A = 1 and B = 1, the second CreateState(1) lands here, returns nullptr and leaves the first
// state in place.
void ReportDuplicateState(long long value) {
    Engine::Log::Error("[StateMachine.CreateState] a state for the value " + std::to_string(value) +
                       " already exists; two names of the enumeration share this value");
}

void ReportNoValues(const std::type_info& type) {
    Engine::Log::Error("[StateMachine] the values of the enumeration " + Engine::Reflection::detail::ShortTypeName(type) +
                       " are unknown: declare EnumValues() next to it or register it with ENGINE_REGISTER_ENUM");
}

}  // namespace Utilities::StateMachineDetail
