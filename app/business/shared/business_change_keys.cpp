/*
 * Builds the keys under which writes of saved and new records are tracked, and lets a form react
 * when the text held for its key changes.
 */
#include "app/business/shared/business_change_keys.h"

#include <QUuid>

namespace kestrin::business {

QString businessChangeKey(QStringView kind, qint64 id)
{
    return backend::changeKey(kind, QString::number(id));
}

QString createKeyPrefix(QStringView kind)
{
    return QStringLiteral("create:") + kind.toString() + QLatin1Char(':');
}

QString newCreateKey(QStringView kind)
{
    // The scope is used once, so each call gives a new key.
    return FormChangeScope::opened().keyFor(kind, std::nullopt);
}

FormChangeScope FormChangeScope::opened()
{
    return {QUuid::createUuid().toString(QUuid::WithoutBraces), nullptr};
}

QString FormChangeScope::keyFor(QStringView kind, std::optional<qint64> id, const QString &part) const
{
    if (id)
        return businessChangeKey(kind, *id);
    // With kind "order" and part "lines" the key is "create:order:", the draft id, then ":lines";
    // a saved record's key leaves the part out.
    QString key = createKeyPrefix(kind) + draftId;
    if (!part.isEmpty())
        key += QLatin1Char(':') + part;
    return key;
}

void HeldKeyWatch::follow(const QString &held, const std::function<void()> &render, const std::function<void()> &reload)
{
    if (held == m_shown)
        return;
    // Compared before m_shown is overwritten: only a change from the in-flight text to empty
    // reloads, any other change renders.
    const bool answered = m_shown == backend::kChangeInFlightText && held.isEmpty();
    m_shown = held;
    (answered ? reload : render)();
}

}  // namespace kestrin::business
