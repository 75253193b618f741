#pragma once
// The updater's command line: "--key value" pairs read from the process arguments, and the quoting
// and splitting rules of Windows command lines, which the installer's parameter text follows.

#include <map>
#include <string>
#include <vector>

namespace kestrin::updater {

// Keys keep their leading "--" and are compared exactly.
using UpdaterArguments = std::map<std::string, std::string>;

// elements[0] is the program. Pairs (1,2), (3,4), ... as long as the pair is complete; a pair
// whose key does not begin with "--" is skipped whole; a repeated key keeps the last value.
UpdaterArguments parseUpdaterArguments(const std::vector<std::string> &elements);

// Always enclosed in double quotes; backslashes before a quote (and before the closing quote)
// doubled, inner quotes escaped, so splitCommandLine gives the text back unchanged.
std::string quoteCommandLineArgument(const std::string &text);

// Splits argument text by the Windows rules (blanks separate outside quotes; 2n backslashes and a
// quote give n backslashes and toggle quoting; 2n+1 backslashes and a quote give n backslashes
// and a literal quote; other backslashes are literal).
std::vector<std::string> splitCommandLine(const std::string &text);

} // namespace kestrin::updater
