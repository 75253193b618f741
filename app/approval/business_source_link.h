// The business document behind an approval, as the instance's variables and form data name it.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/ui/app_enums.h"

#include <QString>

#include <optional>

namespace kestrin::approval {

using kestrin::ui::ApprovalBusinessScene;

struct BusinessSourceLink
{
    std::optional<ApprovalBusinessScene> scene;
    std::optional<qint64> sourceId;
    std::optional<qint64> typeCode;
    std::optional<QString> number;
    std::optional<QString> title;
    std::optional<QString> partyName;
    std::optional<QString> contractName;
    std::optional<QString> ownerName;
    std::optional<QString> managerName;

    bool operator==(const BusinessSourceLink &) const = default;
};

// The scene named by a type text (upper-cased, first matching word wins), none for other texts.
std::optional<ApprovalBusinessScene> businessSceneOf(const QString &typeText);

// Read from the record's "variables" merged with its "formData" (form data wins); each may be a
// map or the JSON text of one.
BusinessSourceLink readBusinessSourceLink(const Json &record);

}  // namespace kestrin::approval
