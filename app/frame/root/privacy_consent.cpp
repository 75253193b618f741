#include "app/frame/root/privacy_consent.h"

#include <QDateTime>
#include <QSettings>

namespace kestrin::frame {

namespace {

void syncOrThrow(QSettings &settings)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw PreferencesWriteError("preferences could not be written");
}

}  // namespace

bool isPrivacyAccepted()
{
    const QSettings settings;
    return settings.value(QLatin1String(kPrivacyAcceptedVersionKey)).toString() == QLatin1String(kPrivacyConsentVersion);
}

void recordPrivacyConsent()
{
    QSettings settings;
    settings.setValue(QLatin1String(kPrivacyAcceptedVersionKey), QLatin1String(kPrivacyConsentVersion));
    settings.setValue(QLatin1String(kPrivacyAcceptedAtKey),
                      QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    syncOrThrow(settings);
}

void clearPrivacyConsent()
{
    QSettings settings;
    settings.remove(QLatin1String(kPrivacyAcceptedVersionKey));
    settings.remove(QLatin1String(kPrivacyAcceptedAtKey));
    syncOrThrow(settings);
}

}  // namespace kestrin::frame
