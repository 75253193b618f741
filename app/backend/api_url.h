#pragma once
// Server addresses: the default backend, normalising a typed address, and turning backend file
// addresses into ones this machine can fetch.

#include "app/backend/app_environment.h"

#include <QString>

#include <optional>

namespace kestrin::backend {

// True when the build's environment name, trimmed and lower-cased, is "prod".
bool isProductionBuild();

// The production backend of this build (normalised).
QString defaultServerUrl();

// The text trimmed; a blank text gives the environment's default backend in production and
// "http://127.0.0.1:8808/harbor" otherwise. Throws StateError when the result is not a usable address.
QString normalizeServerUrl(const QString &text, const AppEnvironment &environment = AppEnvironment::ofBuild());

// The process-wide current base URL, written by the session store on every session change.
void rememberCurrentBaseUrl(const QString &baseUrl);
std::optional<QString> currentBaseUrl();

// "127.0.0.1", "localhost" or "10.0.2.2" (trimmed, any case).
bool isLoopbackHost(const QString &host);

// Relative addresses are joined under the current base URL; absolute addresses on a loopback host
// move to the configured server when that server is not itself a loopback one.
QString resolveResourceUrl(const QString &url);

} // namespace kestrin::backend
