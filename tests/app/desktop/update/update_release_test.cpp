// Reading release descriptions and records, the signed text, and the ordered release checks.
#include "app/desktop/update/update_errors.h"
#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_verification.h"
#include "update_test_support.h"

#include "support/without_data_modules.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin::desktop {
namespace {

using testing::TestSigningKey;

// Runs the action and returns the message of the UpdateError it throws, checking on the way that
// the kind is Format. EXPECT_EQ does not stop the function, so the message is returned even when
// the kind is wrong. An action that throws nothing gives "<no error>", which matches no expected
// message; an exception of another type passes through and fails the test.
QString formatErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const UpdateError &error) {
        EXPECT_EQ(error.kind(), UpdateErrorKind::Format);
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// A readable description whose values are deliberately not in their final form: a padded platform,
// a minimum build number given as text, an upper-case digest and null release notes. Each call
// parses a new object, so a test can erase or overwrite members without affecting the others.
Json validJson()
{
    return Json::parse(R"({"platform":" linux-x64 ","channel":"stable","version":"2.0.0","buildNumber":15,
        "minSupportedBuildNumber":"3","forceUpdate":true,"downloadUrl":"https://updates.example.com/s.exe",
        "fileSize":5000,"sha256":"ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789",
        "signature":"c2ln","releaseNotes":null,"publishedAt":"2026-08-10T03:31:04Z"})");
}

TEST(ParseUpdateRelease, ReadsTrimmedTextsIntegersAndLowerCaseDigest)
{
    const UpdateRelease release = parseUpdateRelease(validJson());
    EXPECT_EQ(release.platform, "linux-x64");
    EXPECT_EQ(release.buildNumber, 15);
    EXPECT_EQ(release.minSupportedBuildNumber, 3);
    EXPECT_TRUE(release.forceUpdate);
    EXPECT_EQ(release.sha256, "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
    EXPECT_EQ(release.releaseNotes, "");
}

// Each row changes one member of a valid description, so the outcome can only come from that
// member.
TEST(ParseUpdateRelease, TableOfMemberValues)
{
    struct Case {
        const char *member;
        // Because null means removal here, a member that is present with a JSON null is not tried
        // by this table; the null releaseNotes in validJson() covers that form.
        Json value; // null: the member is removed
        QString expectedError; // empty: reads
        // Must be set in every row without an expected error, since the loop calls it there and
        // calling an empty std::function throws.
        std::function<void(const UpdateRelease &)> check;
    };
    // Texts may arrive as numbers and integers as digit texts: version 2 reads as "2" and fileSize
    // "12" as 12. A number with a fraction part is refused even when whole, so 2.0 fails as 1.5
    // does, while 0 is readable here and refused only by verifyUpdateRelease. forceUpdate never
    // fails in these rows: anything but a JSON true, such as "true" or 1, reads as false.
    const std::vector<Case> cases{
        {"version", Json(), "更新信息缺少 version", {}},
        {"version", "   ", "更新信息缺少 version", {}},
        {"version", 2, "", [](const UpdateRelease &r) { EXPECT_EQ(r.version, "2"); }},
        {"platform", Json(), "更新信息缺少 platform", {}},
        {"signature", "", "更新信息缺少 signature", {}},
        {"buildNumber", 1.5, "更新信息中的 buildNumber 无效", {}},
        {"buildNumber", 2.0, "更新信息中的 buildNumber 无效", {}},
        {"buildNumber", -1, "更新信息中的 buildNumber 无效", {}},
        {"buildNumber", "x1", "更新信息中的 buildNumber 无效", {}},
        {"buildNumber", Json(), "更新信息中的 buildNumber 无效", {}},
        {"buildNumber", 0, "", [](const UpdateRelease &r) { EXPECT_EQ(r.buildNumber, 0); }},
        {"fileSize", "12", "", [](const UpdateRelease &r) { EXPECT_EQ(r.fileSize, 12); }},
        {"forceUpdate", "true", "", [](const UpdateRelease &r) { EXPECT_FALSE(r.forceUpdate); }},
        {"forceUpdate", 1, "", [](const UpdateRelease &r) { EXPECT_FALSE(r.forceUpdate); }},
        {"releaseNotes", Json(), "", [](const UpdateRelease &r) { EXPECT_EQ(r.releaseNotes, ""); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.value.dump());
        Json json = validJson();
        if (c.value.is_null())
            json.erase(c.member);
        else
            json[c.member] = c.value;
        if (c.expectedError.isEmpty())
            c.check(parseUpdateRelease(json));
        else
            EXPECT_EQ(formatErrorOf([&] { parseUpdateRelease(json); }), c.expectedError);
    }
}

TEST(ParseUpdateRelease, FirstBadMemberInTableOrderGivesTheMessage)
{
    // Both channel and fileSize are unreadable, yet only channel is reported: reading stops at the
    // first bad member, so changing the order in which members are read changes the message.
    Json json = validJson();
    json.erase("channel");
    json["fileSize"] = -5;
    EXPECT_EQ(formatErrorOf([&] { parseUpdateRelease(json); }), "更新信息缺少 channel");
}

TEST(ParseUpdateCheckResult, ReadsTheEnvelopeData)
{
    // An array in place of the data object is a fault of the envelope and has its own message,
    // distinct from those about a release member.
    EXPECT_EQ(formatErrorOf([] { parseUpdateCheckResult(Json::parse(R"({"code":0,"data":[]})")); }), "更新接口返回格式无效");

    // The text "true" is not a JSON true, so the answer counts as having no update. The release is
    // then left unset although a valid one is added on the next line.
    Json answer = Json::parse(R"({"code":0,"data":{"updateAvailable":"true","mandatory":true}})");
    answer["data"]["release"] = validJson();
    const UpdateCheckResult notAvailable = parseUpdateCheckResult(answer);
    EXPECT_FALSE(notAvailable.updateAvailable);
    EXPECT_FALSE(notAvailable.release);

    // With a real boolean the same answer now yields its release.
    answer["data"]["updateAvailable"] = true;
    const UpdateCheckResult available = parseUpdateCheckResult(answer);
    ASSERT_TRUE(available.release);
    EXPECT_EQ(available.release->version, "2.0.0");

    // A release that cannot be read fails the whole answer with the member's own message; it is
    // not quietly dropped to leave an available update without a release.
    answer["data"]["release"].erase("sha256");
    EXPECT_EQ(formatErrorOf([&] { parseUpdateCheckResult(answer); }), "更新信息缺少 sha256");
}

TEST(PendingUpdateRecord, FileFormIsCompactInMemberOrderAndReadsBack)
{
    // The initializers are positional: release, installer path, then the install-on-next-start
    // flag.
    PendingUpdateRecord record{parseUpdateRelease(validJson()), "/data/updates/2.0.0+15/KestrinSetup-2.0.0-x64", true};
    const std::string text = pendingUpdateRecordToJson(record).dump();
    // Comparing the dumped text fixes the member order and the absence of spaces, which comparing
    // Json values would not. The values are the read forms, not the ones in validJson(): "3" is
    // written as the number 3, the digest in lower case and the null notes as "".
    EXPECT_EQ(text, R"({"release":{"platform":"linux-x64","channel":"stable","version":"2.0.0","buildNumber":15,)"
                    R"("minSupportedBuildNumber":3,"forceUpdate":true,"downloadUrl":"https://updates.example.com/s.exe",)"
                    R"("fileSize":5000,"sha256":"abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789",)"
                    R"("signature":"c2ln","releaseNotes":"","publishedAt":"2026-08-10T03:31:04Z"},)"
                    R"("installerPath":"/data/updates/2.0.0+15/KestrinSetup-2.0.0-x64","installOnNextStart":true})");
    // Reading the text back must give an equal record, so a member added to the struct has to be
    // handled by both the writer and the reader.
    EXPECT_EQ(parsePendingUpdateRecord(Json::parse(text)), record);

    // The release is the one part a record cannot do without; a text in its place is refused.
    EXPECT_EQ(formatErrorOf([] { parsePendingUpdateRecord(Json::parse(R"({"release":"x"})")); }), "本地更新记录缺少版本信息");
    // The other two members are read leniently: a missing path becomes "" and the text "true" does
    // not switch the installation on.
    const PendingUpdateRecord loose = parsePendingUpdateRecord(Json{{"release", validJson()}, {"installOnNextStart", "true"}});
    EXPECT_EQ(loose.installerPath, "");
    EXPECT_FALSE(loose.installOnNextStart);
}

TEST(SignedUpdateText, ElevenLinesWithoutFinalLineFeed)
{
    UpdateRelease release = parseUpdateRelease(validJson());
    // The signer and the verifier must build exactly these bytes, so the order of the lines, the
    // plain decimal numbers and the word true all matter. The line feeds stand between the lines
    // only; one more at the end would make a different text and a different signature.
    EXPECT_EQ(buildSignedUpdateText(release),
              QStringLiteral("KESTRIN-CLIENT-UPDATE-V1\nlinux-x64\nstable\n2.0.0\n15\n3\ntrue\n"
                             "https://updates.example.com/s.exe\n5000\n"
                             "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789\n2026-08-10T03:31:04Z"));
}

// The release checks, in order, with one field changed at a time.
class VerifyUpdateRelease : public ::testing::Test {
protected:
    // testConfig() allows plain http, so it is switched off here to have the https rule apply. The
    // folder need not exist because testConfig() only forms paths below it.
    UpdateVerifierConfig config()
    {
        UpdateVerifierConfig config = testing::testConfig(QStringLiteral("/nonexistent"), "updates.example.com");
        config.allowPlainHttpForTests = false;
        return config;
    }
    // The size and digest are computed from the same 5000 bytes and so agree. The signature is
    // still empty; a test passes the release through signedRelease() once its fields are final.
    UpdateRelease release()
    {
        return testing::sampleRelease(QStringLiteral("https://updates.example.com/files/setup"),
                                      testing::sampleInstallerBytes(5000));
    }
};

TEST_F(VerifyUpdateRelease, AcceptsAWellSignedRelease)
{
    EXPECT_NO_THROW(verifyUpdateRelease(config(), testing::signedRelease(release())));
    // Host names are compared without regard to case, and a port or a query does not make an
    // address untrusted. A time with an offset is as good as one ending in Z: 11:31:04+08:00 is
    // the same instant as 03:31:04Z.
    UpdateRelease capitals = release();
    capitals.downloadUrl = QStringLiteral("https://UPDATES.Example.COM:8443/files/setup?x=1");
    capitals.publishedAt = QStringLiteral("2026-08-10T11:31:04+08:00");
    EXPECT_NO_THROW(verifyUpdateRelease(config(), testing::signedRelease(capitals)));
}

TEST_F(VerifyUpdateRelease, TableOfTamperedReleases)
{
    struct Case {
        const char *name;
        std::function<UpdateRelease(UpdateRelease)> tamper; // applied before signing
        // Changes made here leave the signature covering the earlier values, or replace the
        // signature itself.
        std::function<UpdateRelease(UpdateRelease)> afterSigning;
        const char *message;
    };
    // Fills the stage that a row does not use, because the loop calls both functions for every
    // row.
    const auto none = [](UpdateRelease r) { return r; };
    // Rows that tamper before signing carry a correct signature, so their message must come from
    // the check of the field itself. Rows that act after signing keep every field acceptable to
    // the earlier checks, for example a different path on the same trusted host, so that only the
    // signature can reject them.
    const std::vector<Case> cases{
        {"other platform", [](UpdateRelease r) { r.platform = "windows-x64"; return r; }, none, "更新包平台不匹配"},
        {"build 0", [](UpdateRelease r) { r.buildNumber = 0; return r; }, none, "更新包版本或大小无效"},
        {"min build 0", [](UpdateRelease r) { r.minSupportedBuildNumber = 0; return r; }, none, "更新包版本或大小无效"},
        {"size 0", [](UpdateRelease r) { r.fileSize = 0; return r; }, none, "更新包版本或大小无效"},
        {"short digest", [](UpdateRelease r) { r.sha256.chop(1); return r; }, none, "更新包 SHA-256 无效"},
        {"digest not hex", [](UpdateRelease r) { r.sha256[0] = 'g'; return r; }, none, "更新包 SHA-256 无效"},
        {"local time", [](UpdateRelease r) { r.publishedAt = "2026-08-10T03:31:04"; return r; }, none, "更新包发布时间无效"},
        {"no such day", [](UpdateRelease r) { r.publishedAt = "2026-02-30T03:31:04Z"; return r; }, none, "更新包发布时间无效"},
        {"not a time", [](UpdateRelease r) { r.publishedAt = "yesterday"; return r; }, none, "更新包发布时间无效"},
        {"plain http", [](UpdateRelease r) { r.downloadUrl = "http://updates.example.com/s"; return r; }, none,
         "更新包下载地址不在可信 HTTPS 域名内"},
        {"unknown host", [](UpdateRelease r) { r.downloadUrl = "https://cdn.example.com/s"; return r; }, none,
         "更新包下载地址不在可信 HTTPS 域名内"},
        {"sub-domain", [](UpdateRelease r) { r.downloadUrl = "https://evil.updates.example.com/s"; return r; }, none,
         "更新包下载地址不在可信 HTTPS 域名内"},
        {"suffix host", [](UpdateRelease r) { r.downloadUrl = "https://updates.example.com.evil.net/s"; return r; }, none,
         "更新包下载地址不在可信 HTTPS 域名内"},
        {"not an address", [](UpdateRelease r) { r.downloadUrl = "https://exa mple.com/%zz"; return r; }, none,
         "更新包下载地址不在可信 HTTPS 域名内"},
        {"version changed after signing", none, [](UpdateRelease r) { r.version = "9.0.0"; return r; },
         "更新清单签名校验失败"},
        {"size changed after signing", none, [](UpdateRelease r) { r.fileSize += 1; return r; }, "更新清单签名校验失败"},
        {"forced after signing", none, [](UpdateRelease r) { r.forceUpdate = true; return r; }, "更新清单签名校验失败"},
        {"address changed after signing", none,
         [](UpdateRelease r) { r.downloadUrl = "https://updates.example.com/other"; return r; }, "更新清单签名校验失败"},
        {"digest changed after signing", none, [](UpdateRelease r) { r.sha256[5] = r.sha256[5] == 'a' ? 'b' : 'a'; return r; },
         "更新清单签名校验失败"},
        {"other key", none, [](UpdateRelease r) { return testing::signedRelease(r, TestSigningKey::other()); },
         "更新清单签名校验失败"},
        {"signature not Base64", none, [](UpdateRelease r) { r.signature = "not base64!"; return r; }, "更新清单签名校验失败"},
        {"trailing line feed signed", none,
         [](UpdateRelease r) {
             // The key is the right one and the fields are unchanged; a single extra byte in the
             // signed text is enough for rejection.
             r.signature = TestSigningKey::primary().sign((buildSignedUpdateText(r) + "\n").toUtf8());
             return r;
         },
         "更新清单签名校验失败"},
        {"untrimmed value signed", none,
         [](UpdateRelease r) {
             // The signature covers the version " 2.0.0" while the release carries "2.0.0". The
             // verifier rebuilds the text from the release's own fields, so the two texts differ
             // by the space.
             UpdateRelease padded = r;
             padded.version = " " + r.version;
             r.signature = TestSigningKey::primary().sign(buildSignedUpdateText(padded).toUtf8());
             return r;
         },
         "更新清单签名校验失败"},
        {"upper-case digest signed", none,
         [](UpdateRelease r) {
             // Likewise for the digest: the signature is made over its upper-case spelling, but
             // the release keeps the lower-case one.
             UpdateRelease upper = r;
             upper.sha256 = r.sha256.toUpper();
             r.signature = TestSigningKey::primary().sign(buildSignedUpdateText(upper).toUtf8());
             return r;
         },
         "更新清单签名校验失败"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order is tamper, sign, then change again. this-> is required because the local
        // variable named release already hides the fixture's method within its own initializer.
        const UpdateRelease release = c.afterSigning(testing::signedRelease(c.tamper(this->release())));
        EXPECT_EQ(formatErrorOf([&] { verifyUpdateRelease(config(), release); }), QString::fromUtf8(c.message));
    }
}

TEST_F(VerifyUpdateRelease, KeyProblemsComeLast)
{
    UpdateVerifierConfig noKey = config();
    // A key of spaces alone counts as not configured. It has a message of its own, reached only
    // because the release passes every other check.
    noKey.verificationKey = "  ";
    EXPECT_EQ(formatErrorOf([&] { verifyUpdateRelease(noKey, testing::signedRelease(release())); }), "客户端未配置更新验证公钥");

    UpdateVerifierConfig badKey = config();
    // This decodes as Base64 but is no public key. The outcome is the same message as for a wrong
    // signature, with no separate error for an unusable key.
    badKey.verificationKey = QString::fromLatin1(QByteArray("not a DER key").toBase64());
    EXPECT_EQ(formatErrorOf([&] { verifyUpdateRelease(badKey, testing::signedRelease(release())); }), "更新清单签名校验失败");

    // An earlier check wins over a missing key.
    UpdateRelease wrongPlatform = release();
    // This release is also unsigned, so three things are wrong at once and the platform is still
    // the one reported.
    wrongPlatform.platform = "windows-x64";
    EXPECT_EQ(formatErrorOf([&] { verifyUpdateRelease(noKey, wrongPlatform); }), "更新包平台不匹配");
}

TEST_F(VerifyUpdateRelease, WithoutTheCryptoModuleNoSignatureIsAccepted)
{
    // In an ordinary run the test hands over to the helper and ends here; the expectations below
    // apply only in a process that runs without those modules.
    if (!kestrin::testing::runsWithoutDataModules())
        return kestrin::testing::expectPassesWithoutDataModules();
    // verifyReleaseSignature() answers false for a correctly signed release instead of throwing,
    // and verifyUpdateRelease() turns that into its usual signature error. Being unable to verify
    // must never count as verified.
    EXPECT_FALSE(verifyReleaseSignature(config().verificationKey, testing::signedRelease(release())));
    EXPECT_EQ(formatErrorOf([&] { verifyUpdateRelease(config(), testing::signedRelease(release())); }), "更新清单签名校验失败");
}

TEST_F(VerifyUpdateRelease, PlainHttpOnlyWhenTheTestSwitchIsOn)
{
    UpdateRelease http = release();
    // The address is part of the signed text, so it is changed before signing. The same release
    // then meets both configurations, and the switch alone decides the outcome.
    http.downloadUrl = "http://updates.example.com/s";
    http = testing::signedRelease(http);
    UpdateVerifierConfig relaxed = config();
    relaxed.allowPlainHttpForTests = true;
    EXPECT_NO_THROW(verifyUpdateRelease(relaxed, http));
    EXPECT_EQ(formatErrorOf([&] { verifyUpdateRelease(config(), http); }), "更新包下载地址不在可信 HTTPS 域名内");
}

TEST(TrustedUpdateHosts, SettingIsSplitAtCommasTrimmedAndLowerCased)
{
    struct Case {
        const char *setting;
        const char *defaultBackend;
        QSet<QString> hosts;
    };
    const std::vector<Case> cases = {
        {" Updates.Example.com ,cdn.EXAMPLE.com,, ", "https://oa.example.com/harbor",
         {"updates.example.com", "cdn.example.com"}},
        {"dl.example.com", "https://oa.example.com/harbor", {"dl.example.com"}},
        {"  ", " https://OA.Example.com:9443/harbor ", {"oa.example.com"}},
        {" , ", "https://oa.example.com/harbor", {}},
        {"", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " | " + c.defaultBackend);
        EXPECT_EQ(trustedUpdateHostsFrom(QString::fromUtf8(c.setting), QString::fromUtf8(c.defaultBackend)), c.hosts);
    }
}

TEST(TrustedUpdateHosts, ProductionConfigurationIsStrict)
{
    UpdateVerifierConfig config = defaultUpdateVerifierConfig();
    EXPECT_FALSE(config.allowPlainHttpForTests);
    // As a prod build without a hosts setting has them: its backend's host, over https only.
    config.trustedHosts = trustedUpdateHostsFrom(QString(), QStringLiteral("https://OA.Example.com/harbor"));
    ASSERT_EQ(config.trustedHosts, QSet<QString>{QStringLiteral("oa.example.com")});
    // An untrusted address is reported by an exception, so acceptance is tested as the absence of
    // one.
    EXPECT_NO_THROW(isTrustedUpdateUrl(config, QUrl(QStringLiteral("https://oa.example.com/r/s.exe"))));
    // In turn: the trusted host without encryption, another host, a host that merely begins with
    // the trusted name, and the trusted host under another scheme.
    for (const char *address : {"http://oa.example.com/r/s.exe", "https://cdn.example.com/s.exe",
                                "https://oa.example.com.evil.test/s.exe", "ftp://oa.example.com/s.exe"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(formatErrorOf([&] { isTrustedUpdateUrl(config, QUrl(QString::fromLatin1(address))); }),
                  "更新包下载地址不在可信 HTTPS 域名内");
    }
}

TEST(CompareUpdateVersions, ComparesTheFirstThreeNumbers)
{
    struct Case {
        const char *a, *b;
        int sign;
    };
    // A missing part counts as 0 and a fourth one is ignored. A part that is not purely digits
    // counts as 0 too, so "1.2a.0" equals "1.0.0". Parts compare as numbers, not as text: 1.10.0
    // is above 1.9.9.
    for (const Case &c : std::vector<Case>{{"1.0.0-beta", "1.0.0", 0},
                                           {"1.2", "1.2.0", 0},
                                           {"1.0.0.9", "1.0.0", 0},
                                           {"1.2a.0", "1.0.0", 0},
                                           {"1.0.0+build.7", "1.0.0", 0},
                                           {"1.10.0", "1.9.9", 1},
                                           {"0.9.9", "1.0.0", -1},
                                           {"2", "1.99.99", 1}}) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int result = compareUpdateVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Reduces the result to -1, 0 or 1, so the comparison is free to return any positive or
        // negative value.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(IsNewerRelease, BuildNumberFirstThenVersion)
{
    struct Case {
        qint64 build;
        const char *version;
        bool newer;
    };
    // The running client is 1.0.0 of build 1. A different build number settles the matter alone:
    // build 2 is newer even as 0.9.0, and build 0 is not newer even as 9.0.0. Only at equal builds
    // does the version decide.
    for (const Case &c : std::vector<Case>{{1, "1.0.1", true}, {1, "1.0.0", false}, {2, "0.9.0", true}, {0, "9.0.0", false}}) {
        UpdateRelease release;
        release.buildNumber = c.build;
        release.version = QString::fromLatin1(c.version);
        EXPECT_EQ(isNewerRelease(release, "1.0.0", 1), c.newer) << c.build << " " << c.version;
    }
}

TEST(UpdateFailureText, FormatAndFileErrorsShowTheirMessage)
{
    // The auto parameter keeps the concrete type of the error, so the exception pointer holds an
    // UpdateError or a std::runtime_error just as a real throw would.
    const auto textOf = [](auto error) { return updateFailureText(std::make_exception_ptr(error)); };
    // Format and File messages are written for the user and are shown trimmed. A blank one falls
    // back to the general retry text, as does the message of any other kind tried here, so HTTP
    // codes and socket texts do not reach the user.
    EXPECT_EQ(textOf(UpdateError(UpdateErrorKind::Format, " 更新包平台不匹配 ")), "更新包平台不匹配");
    EXPECT_EQ(textOf(UpdateError(UpdateErrorKind::File, "独立更新程序不存在")), "独立更新程序不存在");
    EXPECT_EQ(textOf(UpdateError(UpdateErrorKind::File, "  ")), "更新失败，点击重试");
    EXPECT_EQ(textOf(UpdateError(UpdateErrorKind::Http, "更新包下载失败（HTTP 500）")), "更新失败，点击重试");
    EXPECT_EQ(textOf(UpdateError(UpdateErrorKind::Connection, "Connection refused")), "更新失败，点击重试");
    EXPECT_EQ(textOf(std::runtime_error("start failed")), "更新失败，点击重试");
}

} // namespace
} // namespace kestrin::desktop
