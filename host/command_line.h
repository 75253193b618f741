#pragma once
// The process arguments handed to the application's entry point.

#include <string>
#include <vector>

namespace kestrin::host {

// argv without the program name, in order; an argument that is not valid UTF-8 becomes "" and
// keeps its position.
std::vector<std::string> getCommandLineArguments(int argc, const char *const *argv);

} // namespace kestrin::host
