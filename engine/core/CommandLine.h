#pragma once
// Command-line options. Every module declares the options it reads once, with a
// static CommandLineOption next to the code that uses it; the application parses
// argv against all declared options and rejects anything else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct CommandLineOptionInfo {
    std::string name;       // "--record"
    std::string valueName;  // "DIR"; empty for a flag
    std::string help;
    // The component a scene must have for the option to do anything ("" for options of
    // the engine); a run that gives the option to a scene without it is told so.
    std::string neededComponent;
};

class CommandLineOption {
public:
    CommandLineOption(std::string name, std::string valueName, std::string help, std::string neededComponent = "");
};

class CommandLine {
public:
    // Parses the arguments (argv[0] excluded). Returns false with a one-line message on
    // an unknown option or a missing value.
    static bool Parse(const std::vector<std::string>& args, std::string& error);
    static void Clear();

    static bool Has(std::string_view name);
    static std::optional<std::string> Get(std::string_view name);
    static std::string Get(std::string_view name, const std::string& fallback);
    // Typed reads; a value that does not parse leaves `error` set and returns nullopt.
    static std::optional<long long> GetInt(std::string_view name, std::string& error);
    static std::optional<double> GetNumber(std::string_view name, std::string& error);
    // Sets a value as if it had been given (tests and programmatic runs).
    static void Set(std::string name, std::string value);

    static const std::vector<CommandLineOptionInfo>& Declared();
    static std::string HelpText(std::string_view program);
};

}  // namespace Engine
