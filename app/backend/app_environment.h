#pragma once
// Which kind of build this is, as a value. Whoever creates the sign-in screens and services hands it
// to them, so that what a production build does differently can run in any build.

#include <QString>

namespace kestrin::backend {

struct AppEnvironment
{
    bool isProduction = false;
    // The built-in service address (empty when the build has none).
    QString defaultBackendUrl;

    // This build's: production when its environment name, trimmed and lower-cased, is "prod".
    static AppEnvironment ofBuild();
};

}  // namespace kestrin::backend
