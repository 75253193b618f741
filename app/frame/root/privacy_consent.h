// The local record of the user's privacy consent in the preferences.
#pragma once

#include <stdexcept>

class QSettings;
class QString;

namespace kestrin::frame {

// Consent version of this build, kept under "privacy.accepted.version".
inline constexpr const char *kPrivacyConsentVersion = "2026-07-21-v1.0";
inline constexpr const char *kPrivacyAcceptedVersionKey = "privacy.accepted.version";
inline constexpr const char *kPrivacyAcceptedAtKey = "privacy.accepted.at";

// The preferences could not be written.
class PreferencesWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The recorded version equals this build's consent version.
bool isPrivacyAccepted();
// Writes the version, then the time (UTC, ISO 8601 with milliseconds and "Z").
// Throws PreferencesWriteError when the preferences cannot be stored.
void recordPrivacyConsent();
// Removes the version, then the time. Throws PreferencesWriteError like recordPrivacyConsent.
void clearPrivacyConsent();

}  // namespace kestrin::frame
