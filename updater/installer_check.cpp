#include "updater/installer_check.h"

#include "updater/platform/updater_platform.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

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

// SHA-256 fed piece by piece.
class Sha256 {
public:
    Sha256() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
    {
        m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1;
    }

    void add(const char *bytes, std::size_t size)
    {
        if (m_ok && size > 0)
            m_ok = EVP_DigestUpdate(m_context.get(), bytes, size) == 1;
    }

    std::optional<std::string> hexDigest()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context.get(), digest, &size) != 1)
            return std::nullopt;
        return hex(digest, size);
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
    bool m_ok = false;
};

constexpr std::size_t kChunkSize = 64 * 1024;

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

StagedInstaller stageRecordedInstaller(const std::string &installerPath, const std::string &statePath)
{
    using Outcome = StagedInstaller::Outcome;
    StagedInstaller staged;
    const auto recorded = readRecordedInstaller(statePath);
    std::error_code error;
    if (!recorded || !samePath(recorded->installerPath, installerPath)
        || !std::filesystem::is_regular_file(installerPath, error)) {
        staged.outcome = Outcome::Mismatch;
        return staged;
    }
    std::ifstream source(installerPath, std::ios::binary);
    if (!source) {
        staged.outcome = Outcome::Mismatch;
        return staged;
    }

    const std::string parent = std::filesystem::path(installerPath).parent_path().string();
    staged.folder = platform::createPrivateFolder(parent.empty() ? std::string(".") : parent);
    if (staged.folder.empty())
        return staged;
    staged.program = (std::filesystem::path(staged.folder) / std::filesystem::path(installerPath).filename()).string();

    // The digest is taken of exactly the bytes written to the copy.
    Sha256 hash;
    std::int64_t copied = 0;
    bool written = false;
    {
        std::ofstream copy(staged.program, std::ios::binary | std::ios::trunc);
        std::vector<char> buffer(kChunkSize);
        while (copy && source && copied <= recorded->fileSize) {
            source.read(buffer.data(), std::streamsize(buffer.size()));
            const std::streamsize got = source.gcount();
            hash.add(buffer.data(), std::size_t(got));
            copy.write(buffer.data(), got);
            copied += got;
        }
        copy.flush();
        written = copy.good() && !source.bad();
    }
    std::filesystem::permissions(staged.program, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (!written || error) {
        removeStagedInstaller(staged);
        staged = {};
        staged.outcome = Outcome::CopyFailed;
        return staged;
    }
    const auto digest = hash.hexDigest();
    if (copied != recorded->fileSize || !digest || *digest != recorded->sha256) {
        removeStagedInstaller(staged);
        staged = {};
        staged.outcome = Outcome::Mismatch;
        return staged;
    }
    staged.outcome = Outcome::Staged;
    return staged;
}

void removeStagedInstaller(const StagedInstaller &staged)
{
    if (staged.folder.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(staged.folder, error);
}

} // namespace kestrin::updater
