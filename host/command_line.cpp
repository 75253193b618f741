#include "host/command_line.h"

#include "host/text_conversion.h"

namespace kestrin::host {

std::vector<std::string> getCommandLineArguments(int argc, const char *const *argv)
{
    std::vector<std::string> arguments;
    if (!argv)
        return arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] ? std::string_view(argv[i]) : std::string_view();
        arguments.emplace_back(isValidUtf8(argument) ? std::string(argument) : std::string());
    }
    return arguments;
}

} // namespace kestrin::host
