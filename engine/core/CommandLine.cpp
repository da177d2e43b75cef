/*
 * Holds two function-local static tables, the declared options and the values given, and fills the
 * second from an argument list checked against the first. CommandLineOption constructors add to
 * the declarations, so Parse must run after them. The readers look names up in the stored values,
 * which stay text until a typed read converts them. Names carry their leading dashes in both
 * tables.
 */
#include "engine/core/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace Engine {

namespace {
// Built on the first call, so a static CommandLineOption in another translation unit can register
// whatever the order of static construction.
std::vector<CommandLineOptionInfo>& Options() {
    static std::vector<CommandLineOptionInfo> options;
    return options;
}
std::map<std::string, std::string, std::less<>>& Values() {
    static std::map<std::string, std::string, std::less<>> values;
    return values;
}
// The pointer refers into the vector and holds only until the next declaration, which may
// reallocate it.
const CommandLineOptionInfo* FindOption(std::string_view name) {
    for (auto& o : Options())
        if (o.name == name) return &o;
    return nullptr;
}
}  // namespace

CommandLineOption::CommandLineOption(std::string name, std::string valueName, std::string help,
                                     std::string neededComponent) {
    // The first declaration of a name wins; a later one is dropped together with its help text.
    if (!FindOption(name))
        Options().push_back({std::move(name), std::move(valueName), std::move(help), std::move(neededComponent)});
}

namespace {
// An offending value as quoted in a message: long values are cut, so a mistake never
// floods the terminal.
std::string Excerpt(std::string_view text) {
    constexpr size_t kMax = 60;
    return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}
}  // namespace

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    // Each parse starts from nothing, so values put in earlier through Set are lost too.
    Values().clear();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "-h") arg = "--help";  // the short form people try first
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split, and at the first '=': "--a=b=c" gives the
        // name "--a" and the value "b=c".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const CommandLineOptionInfo* opt = FindOption(arg);
        if (!opt) {
            error = "unknown option '" + Excerpt(arg) + "' (see --help)";
            return false;
        }
        if (opt->valueName.empty()) {
            if (inlineValue) {
                error = "option " + arg + " takes no value";
                return false;
            }
            // The empty text marks the flag as present: Has returns true and Get returns ""
            // instead of nullopt.
            Values()[arg] = "";
            continue;
        }
        if (inlineValue) {
            Values()[arg] = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it stands, even if it begins with "--", and the
            // increment keeps the loop from reading it as an option. A repeated option overwrites
            // its earlier value.
            Values()[arg] = args[++i];
        } else {
            error = "option " + arg + " needs a value " + opt->valueName;
            return false;
        }
    }
    return true;
}

void CommandLine::Clear() { Values().clear(); }

bool CommandLine::Has(std::string_view name) { return Values().find(name) != Values().end(); }

std::optional<std::string> CommandLine::Get(std::string_view name) {
    auto it = Values().find(name);
    if (it == Values().end()) return std::nullopt;
    return it->second;
}

std::string CommandLine::Get(std::string_view name, const std::string& fallback) {
    auto v = Get(name);
    return v ? *v : fallback;
}

// An option that was not given also returns nullopt but leaves error untouched, so callers tell
// the two cases apart by an error that was empty beforehand.
std::optional<long long> CommandLine::GetInt(std::string_view name, std::string& error) {
    auto v = Get(name);
    if (!v) return std::nullopt;
    long long out = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    // from_chars stops at the first character it cannot use, so "12x" is caught by the end pointer
    // and an out-of-range number by ec.
    if (ec != std::errc() || p != v->data() + v->size() || v->empty()) {
        error = std::string(name) + " expects a whole number, got '" + Excerpt(*v) + "'";
        return std::nullopt;
    }
    return out;
}

std::optional<double> CommandLine::GetNumber(std::string_view name, std::string& error) {
    auto v = Get(name);
    if (!v) return std::nullopt;
    double out = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    if (ec != std::errc() || p != v->data() + v->size() || v->empty()) {
        error = std::string(name) + " expects a number, got '" + Excerpt(*v) + "'";
        return std::nullopt;
    }
    return out;
}

void CommandLine::Set(std::string name, std::string value) { Values()[std::move(name)] = std::move(value); }

const std::vector<CommandLineOptionInfo>& CommandLine::Declared() { return Options(); }

std::string CommandLine::HelpText(std::string_view program) {
    std::vector<CommandLineOptionInfo> sorted = Options();
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::string out = "Usage: " + std::string(program) + " [options]\n\nOptions:\n";
    size_t width = 0;
    for (auto& o : sorted) width = std::max(width, o.name.size() + (o.valueName.empty() ? 0 : o.valueName.size() + 1));
    for (auto& o : sorted) {
        std::string left = o.name + (o.valueName.empty() ? "" : " " + o.valueName);
        // Pads to the widest left column plus two. With "--record DIR" (12 characters) as the
        // widest, "--help" gets 12 - 6 + 2 = 8 spaces.
        out += "  " + left + std::string(width - left.size() + 2, ' ') + o.help + "\n";
    }
    return out;
}

}  // namespace Engine
