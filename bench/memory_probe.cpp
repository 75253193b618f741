// The client's resident memory at the points that matter, in one run on an X server (bench/startup
// starts it after the start-up timing): signed in on a local fake backend and idle, after every
// section and every finance tab has been shown once, with a platform page open, and after that
// page has closed again. Prints one "rss <point>: <MB>" line per point; with --holders N, also the
// N mappings that hold the most of it at each point (by file, or [heap], [anon], [stack]).
#include "app/backend/session_store.h"
#include "app/finance/spending/views/finance_centre.h"
#include "app/finance/tax_filing/views/professional_page_view.h"
#include "app/frame/root/root_app.h"
#include "app/frame/shell/app_shell.h"
#include "app/frame/startup/app_start.h"
#include "channel/engine.h"
#include "fakes/fake_http_server.h"
#include "fakes/memory_secure_storage.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>

#include <unistd.h>

using namespace kestrin;

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

int holdersShown = 0;

// Resident kB per mapping name in /proc/self/smaps: a file's base name, or the kernel's own name
// ([heap], [stack], [vdso]), or [anon] for an unnamed mapping (malloc arenas, thread stacks, images).
std::vector<std::pair<QByteArray, qint64>> residentHolders()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    smaps.open(QIODevice::ReadOnly);
    std::map<QByteArray, qint64> byName;
    QByteArray name;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith("Rss:")) {
            byName[name] += line.mid(4).trimmed().split(' ').first().toLongLong();
        } else if (const QList<QByteArray> fields = line.simplified().split(' '); !fields.first().endsWith(':')) {
            // "start-end perms offset dev inode   path": the path begins after the fifth field.
            name = fields.size() > 5 ? fields.mid(5).join(' ') : QByteArrayLiteral("[anon]");
            if (name.startsWith('/'))
                name = name.mid(name.lastIndexOf('/') + 1);
        }
    }
    std::vector<std::pair<QByteArray, qint64>> holders(byName.begin(), byName.end());
    std::sort(holders.begin(), holders.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return holders;
}

void report(const char *point)
{
    std::printf("rss %s: %.1f MB\n", point, residentMegabytes());
    if (holdersShown > 0) {
        const auto holders = residentHolders();
        for (std::size_t i = 0; i < holders.size() && i < std::size_t(holdersShown); ++i)
            std::printf("  %7.1f MB  %s\n", double(holders[i].second) / 1024.0, holders[i].first.constData());
    }
    std::fflush(stdout);
}

// Runs the event loop for a while: loads answer, pages draw, deferred deletions happen.
void settle(int ms)
{
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitUntil(const std::function<bool()> &condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--holders")); at > 0 && at + 1 < arguments.size())
        holdersShown = arguments.at(at + 1).toInt();
    QTemporaryDir settingsDir;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings().setValue(QStringLiteral("privacy.accepted.version"), QStringLiteral("2026-07-21-v1.0"));

    fakes::FakeBackend backend;
    backend.envelope("GET", QStringLiteral("/auth/bootstrap"), nlohmann::ordered_json::parse(R"({
        "token": "token-enterprise", "currentOrgId": "100",
        "userInfo": {"id": "u1", "name": "张三", "account": "zhangsan"},
        "orgList": [{"id": "100", "name": "星河科技", "spaceType": "STANDARD"}]})"));
    auto storage = std::make_shared<fakes::MemorySecureStorage>();
    const backend::SavedSession saved{backend.baseUrl(), QStringLiteral("token-saved"), QStringLiteral("100"),
                                      QStringLiteral("zhangsan")};
    storage->values.insert(QString::fromLatin1(backend::kSavedSessionKey),
                           QString::fromStdString(backend::savedSessionToJson(saved).dump()));

    channel::Engine engine(channel::EngineProject{});
    frame::RootAppConfig config;
    config.secureStorage = [storage] { return storage; };
    frame::runApplicationMain(&engine, config);
    engine.view()->resize(1280, 800);
    engine.view()->show();
    frame::AppShell *shell = nullptr;
    if (!waitUntil([&] { return (shell = engine.view()->findChild<frame::AppShell *>(QStringLiteral("desktop-app-shell"))) && shell->isVisible(); },
                   30000)) {
        std::fprintf(stderr, "memory_probe: the signed-in frame did not show\n");
        return 1;
    }
    settle(5000);
    report("signed in, idle");

    using ui::AppShellTab;
    for (const AppShellTab tab : {AppShellTab::message, AppShellTab::business, AppShellTab::approval, AppShellTab::mine,
                                  AppShellTab::finance}) {
        shell->switchAppSection(tab);
        settle(1000);
    }
    auto *centre = engine.view()->findChild<finance::FinanceCentre *>(QStringLiteral("desktop-finance-frame"));
    for (int index = 0; centre && index < finance::FinanceCentre::kTabCount; ++index) {
        centre->selectFinanceTab(index);
        settle(1000);
    }
    settle(2000);
    report("every section and finance tab");

    // A platform page: the entry posts its ticket to a local page, which then shows.
    fakes::FakeHttpServer platform;
    platform.listen();
    platform.route("POST", QStringLiteral("/entry"),
                   fakes::FakeResponse::text("<!doctype html><html><body><p>Fiscora</p></body></html>", 200, "text/html; charset=utf-8"));
    finance::tax_filing::ProfessionalPageInputs inputs{platform.baseUrl().toString() + QStringLiteral("/entry"), QStringLiteral("tk"),
                                                        {}, {}, QStringLiteral("专业申报表")};
    inputs.platformUrl = platform.baseUrl().toString();
    // The engine's sandbox cannot start for root, and the X server here has no GPU. The client's own
    // environment never reaches the engine, so these go through the program's options.
    finance::tax_filing::PageProgramOptions options;
    options.engineEnvironment = {{QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu")}};
    if (geteuid() == 0)
        options.engineEnvironment.append({QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1")});
    auto *page = new finance::tax_filing::ProfessionalPageView(
        std::move(inputs),
        finance::tax_filing::createPageProgramBrowser(finance::tax_filing::platformPageProgram(), std::move(options)));
    page->resize(1000, 700);
    page->show();
    const bool shown = waitUntil([&] { return page->errorText() || (page->ready() && !page->pageLoading()); }, 120000);
    if (!shown || page->errorText()) {
        std::fprintf(stderr, "memory_probe: the platform page did not open: %s\n",
                     page->errorText().value_or(QStringLiteral("timed out")).toUtf8().constData());
        return 1;
    }
    settle(2000);
    report("platform page open");
    delete page;
    settle(5000);
    report("platform page closed");
    return 0;
}
