#include "app/backend/app_environment.h"

#include "build_config.h"

namespace kestrin::backend {

AppEnvironment AppEnvironment::ofBuild()
{
    return AppEnvironment{QString::fromUtf8(build::kEnvironmentName).trimmed().toLower() == QLatin1String("prod"),
                          QString::fromUtf8(build::kDefaultBackendBaseUrl)};
}

}  // namespace kestrin::backend
