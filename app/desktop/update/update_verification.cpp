#include "app/desktop/update/update_verification.h"

#include "app/backend/crypto_module.h"
#include "app/desktop/update/update_errors.h"
#include "build_config.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <array>

namespace kestrin::desktop {

namespace {

std::optional<QByteArray> strictBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

void fail(const char *message)
{
    throwUpdateFormatError(QString::fromUtf8(message));
}

} // namespace

bool verifyReleaseSignature(const QString &verificationKey, const UpdateRelease &release)
{
    const auto key = strictBase64(verificationKey);
    const auto signature = strictBase64(release.signature);
    if (!key || !signature)
        return false;
    // Without the crypto module no signature can be checked, so none is accepted.
    const backend::CryptoModule *crypto = backend::cryptoModule();
    if (!crypto)
        return false;
    return crypto->verifyRsaSha256(*key, buildSignedUpdateText(release).toUtf8(), *signature);
}

void isTrustedUpdateUrl(const UpdateVerifierConfig &config, const std::optional<QUrl> &address)
{
    const auto untrusted = [] { fail("更新包下载地址不在可信 HTTPS 域名内"); };
    if (!address || !address->isValid())
        untrusted();
    const QString scheme = address->scheme().toLower();
    const QString host = address->host().trimmed().toLower();
    const bool schemeAllowed =
        scheme == QLatin1String("https") || (config.allowPlainHttpForTests && scheme == QLatin1String("http"));
    if (!schemeAllowed || host.isEmpty() || !config.trustedHosts.contains(host))
        untrusted();
}

// ISO-8601 date-time with a zone designator (Z or an offset); a local time without one fails.
static bool isZonedIsoDateTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d{1,9})?)?)"
        R"(\s?(?:Z|z|[+-](\d{2})(?::?(\d{2}))?)$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    if (!QDate(number(1), number(2), number(3)).isValid())
        return false;
    if (!QTime(number(4), number(5), match.capturedLength(6) ? number(6) : 0).isValid())
        return false;
    return number(7) <= 23 && number(8) <= 59;
}

void verifyUpdateRelease(const UpdateVerifierConfig &config, const UpdateRelease &release)
{
    if (release.platform != QLatin1String(build::kUpdatePlatform))
        fail("更新包平台不匹配");
    if (release.buildNumber < 1 || release.minSupportedBuildNumber < 1 || release.fileSize < 1)
        fail("更新包版本或大小无效");
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    if (!digest.match(release.sha256).hasMatch())
        fail("更新包 SHA-256 无效");
    if (!isZonedIsoDateTime(release.publishedAt))
        fail("更新包发布时间无效");
    const QUrl address(release.downloadUrl, QUrl::StrictMode);
    isTrustedUpdateUrl(config, address.isValid() ? std::optional<QUrl>(address) : std::nullopt);
    if (config.verificationKey.trimmed().isEmpty())
        fail("客户端未配置更新验证公钥");
    if (!verifyReleaseSignature(config.verificationKey, release))
        fail("更新清单签名校验失败");
}

int compareUpdateVersions(const QString &a, const QString &b)
{
    const auto numbers = [](const QString &version) {
        QString core = version;
        const qsizetype cut = core.indexOf(QRegularExpression(QStringLiteral("[-+]")));
        if (cut >= 0)
            core.truncate(cut);
        std::array<qint64, 3> parts{0, 0, 0};
        const QStringList pieces = core.split(QLatin1Char('.'));
        for (int i = 0; i < 3 && i < pieces.size(); ++i) {
            bool ok = false;
            const qint64 value = pieces[i].toLongLong(&ok);
            parts[size_t(i)] = ok ? value : 0;
        }
        return parts;
    };
    const auto left = numbers(a);
    const auto right = numbers(b);
    for (size_t i = 0; i < 3; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

bool isNewerRelease(const UpdateRelease &release, const QString &clientVersion, qint64 clientBuildNumber)
{
    if (release.buildNumber != clientBuildNumber)
        return release.buildNumber > clientBuildNumber;
    return compareUpdateVersions(release.version, clientVersion) > 0;
}

} // namespace kestrin::desktop
