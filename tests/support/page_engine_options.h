// How the tests run the platform page program on the real engine: the X server of the tests has no
// GPU, so the engine draws in software, and the engine's sandbox cannot start for root. These reach
// the engine only through the browser's options; the client's own environment never does. The
// program's leak check at its end is off: the engine keeps its process-long allocations to the
// end, and the GL driver it loads is unloaded before the check, leaving reports that name no
// library (this test program itself stays checked). Its check of deletes through the wrong type
// (new-delete-type-mismatch) is off too: the engine's own code frees some objects with the size of
// another type, which no code of ours can change; every other program keeps that check.
#pragma once

#include "app/finance/tax_filing/views/embedded_browser.h"

#include <unistd.h>

namespace kestrin::testing {

inline QList<std::pair<QString, QString>> testEngineEnvironment()
{
    QList<std::pair<QString, QString>> environment{{QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu")}};
    if (geteuid() == 0)
        environment.append({QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1")});
    if (const QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS"); !sanitizer.isEmpty())
        environment.append(
            {QStringLiteral("ASAN_OPTIONS"), sanitizer + QStringLiteral(":detect_leaks=0:new_delete_type_mismatch=0")});
    return environment;
}

// Never killed by the client within a test: a program that ends does so by itself.
inline finance::tax_filing::PageProgramOptions testPageProgramOptions()
{
    finance::tax_filing::PageProgramOptions options;
    options.startTimeout = std::chrono::minutes(5);
    options.quitGrace = std::chrono::minutes(10);
    options.engineEnvironment = testEngineEnvironment();
    return options;
}

}  // namespace kestrin::testing
