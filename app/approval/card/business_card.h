// The card of the business document behind an approval: titled sections of label/value rows
// and list entries.
#pragma once

#include "app/ui/app_enums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::approval {

struct BusinessCardField
{
    QString label;
    QString value;  // never empty: "-" stands for a missing value
    bool emphasized = false;

    bool operator==(const BusinessCardField &) const = default;
};

struct BusinessCardItem
{
    QString title;
    std::optional<QString> value;
    QString subtitle;
    QStringList tags;
    std::optional<qint64> fileId;
    std::optional<QString> url;

    bool operator==(const BusinessCardItem &) const = default;
};

struct BusinessCardSection
{
    QString title;
    QList<BusinessCardField> fields;
    QList<BusinessCardItem> items;
    std::optional<QString> emptyText;

    bool operator==(const BusinessCardSection &) const = default;
};

struct ApprovalBusinessCard
{
    kestrin::ui::ApprovalBusinessScene scene = kestrin::ui::ApprovalBusinessScene::preApply;
    QList<BusinessCardSection> sections;

    bool operator==(const ApprovalBusinessCard &) const = default;
};

}  // namespace kestrin::approval
