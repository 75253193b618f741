#include "updater/updater_arguments.h"

namespace kestrin::updater {

UpdaterArguments parseUpdaterArguments(const std::vector<std::string> &elements)
{
    UpdaterArguments arguments;
    for (size_t key = 1; key + 1 < elements.size(); key += 2) {
        if (elements[key].rfind("--", 0) != 0)
            continue;
        arguments[elements[key]] = elements[key + 1];
    }
    return arguments;
}

std::string quoteCommandLineArgument(const std::string &text)
{
    std::string result = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            result.append(2 * backslashes + 1, '\\');
        else
            result.append(backslashes, '\\');
        result.push_back(c);
        backslashes = 0;
    }
    result.append(2 * backslashes, '\\');
    result.push_back('"');
    return result;
}

std::vector<std::string> splitCommandLine(const std::string &text)
{
    std::vector<std::string> elements;
    std::string current;
    bool inElement = false;
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inElement) {
                elements.push_back(current);
                current.clear();
                inElement = false;
            }
            ++i;
            continue;
        }
        inElement = true;
        if (c == '\\') {
            size_t run = 0;
            while (i < text.size() && text[i] == '\\') {
                ++run;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                current.append(run / 2, '\\');
                if (run % 2 == 1) {
                    current.push_back('"');
                    ++i;
                }
            } else {
                current.append(run, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                // A doubled quote inside quotes is one literal quote and ends the quoted part.
                current.push_back('"');
                quoted = false;
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current.push_back(c);
        ++i;
    }
    if (inElement)
        elements.push_back(current);
    return elements;
}

} // namespace kestrin::updater
