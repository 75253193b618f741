#pragma once
// Helpers shared by the approval tests: JSON literals, the backend fixtures, and the card as
// comparable JSON.

#include "app/approval/approval_value_readers.h"
#include "app/approval/card/business_card.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace kestrin::approval::testing {

// Puts the process in another time zone for its lifetime.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        m_hadZone ? qputenv("TZ", m_previous) : qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};

inline Json json(const char *text) { return Json::parse(text); }

// A fixture document of tests/app/approval/fixtures.
inline Json loadFixture(const QString &name)
{
    QFile file(QStringLiteral(":/approval-fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return Json::parse(file.readAll().toStdString());
}

inline Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

// The card in the fixtures' "expectedCard" form: rows as [label, value] (a third element true
// when emphasised), absent keys for empty parts.
inline Json cardAsJson(const ApprovalBusinessCard &card)
{
    Json sections = Json::array();
    for (const BusinessCardSection &section : card.sections) {
        Json entry{{"title", section.title.toStdString()}};
        if (!section.fields.isEmpty()) {
            Json fields = Json::array();
            for (const BusinessCardField &field : section.fields) {
                Json row = Json::array({field.label.toStdString(), field.value.toStdString()});
                if (field.emphasized)
                    row.push_back(true);
                fields.push_back(row);
            }
            entry["fields"] = fields;
        }
        if (section.emptyText)
            entry["emptyText"] = section.emptyText->toStdString();
        if (!section.items.isEmpty() || section.emptyText) {
            Json items = Json::array();
            for (const BusinessCardItem &item : section.items) {
                Json object{{"title", item.title.toStdString()}};
                if (item.value)
                    object["value"] = item.value->toStdString();
                object["subtitle"] = item.subtitle.toStdString();
                if (!item.tags.isEmpty()) {
                    Json tags = Json::array();
                    for (const QString &tag : item.tags)
                        tags.push_back(tag.toStdString());
                    object["tags"] = tags;
                }
                if (item.fileId)
                    object["fileId"] = *item.fileId;
                if (item.url)
                    object["url"] = item.url->toStdString();
                items.push_back(object);
            }
            entry["items"] = items;
        }
        sections.push_back(entry);
    }
    return Json{{"scene", std::string(kestrin::ui::enumValueName(card.scene))}, {"sections", sections}};
}

// The expected card of a fixture with "{base}" replaced by the backend's base URL.
inline Json expectedCardOf(const Json &fixture, const QString &baseUrl)
{
    QString text = QString::fromStdString(fixture.at("expectedCard").dump());
    text.replace(QStringLiteral("{base}"), baseUrl);
    return Json::parse(text.toStdString());
}

}  // namespace kestrin::approval::testing
