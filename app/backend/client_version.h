#pragma once
// The client's version as the user reads it: "1.0.0 (1)", or just "1.0.0" without a build number.

#include <QString>

namespace kestrin::backend {

QString clientVersionText(const QString &version, const QString &buildNumber);
// The running build's version text.
QString clientVersionText();

}  // namespace kestrin::backend
