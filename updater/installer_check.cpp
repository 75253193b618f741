#include "updater/installer_check.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace kestrin::updater {

namespace {

std::string hex(const unsigned char *bytes, unsigned int size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

bool samePath(const std::string &a, const std::string &b)
{
    std::error_code error;
    const auto left = std::filesystem::weakly_canonical(a, error);
    if (error)
        return false;
    const auto right = std::filesystem::weakly_canonical(b, error);
    return !error && left == right;
}

} // namespace

std::optional<RecordedInstaller> readRecordedInstaller(const std::string &statePath)
{
    std::ifstream file(statePath, std::ios::binary);
    if (statePath.empty() || !file)
        return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto record = nlohmann::json::parse(text, nullptr, false);
    if (!record.is_object())
        return std::nullopt;
    const auto release = record.find("release");
    const auto path = record.find("installerPath");
    if (release == record.end() || !release->is_object() || path == record.end() || !path->is_string())
        return std::nullopt;
    const auto size = release->find("fileSize");
    const auto digest = release->find("sha256");
    if (size == release->end() || !size->is_number_integer() || digest == release->end() || !digest->is_string())
        return std::nullopt;
    RecordedInstaller recorded{path->get<std::string>(), size->get<std::int64_t>(), digest->get<std::string>()};
    if (recorded.fileSize < 1 || recorded.sha256.size() != 64)
        return std::nullopt;
    return recorded;
}

std::optional<std::string> sha256OfFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    char buffer[64 * 1024];
    while (file) {
        file.read(buffer, sizeof buffer);
        if (file.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buffer, size_t(file.gcount())) != 1)
            return std::nullopt;
    }
    if (file.bad())
        return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
        return std::nullopt;
    return hex(digest, size);
}

bool installerMatchesRecord(const std::string &installerPath, const std::string &statePath)
{
    const auto recorded = readRecordedInstaller(statePath);
    if (!recorded || !samePath(recorded->installerPath, installerPath))
        return false;
    std::error_code error;
    const auto size = std::filesystem::file_size(installerPath, error);
    if (error || !std::filesystem::is_regular_file(installerPath, error) || std::int64_t(size) != recorded->fileSize)
        return false;
    const auto digest = sha256OfFile(installerPath);
    return digest && *digest == recorded->sha256;
}

} // namespace kestrin::updater
