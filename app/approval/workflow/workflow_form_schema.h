// The schema of a workflow's start form: its fields and their options.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/ui/app_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::approval {

using kestrin::ui::ApprovalStartFieldKind;

struct WorkflowFormOption
{
    QString label;
    Json value;  // as in the schema: text, number or boolean; "" when missing

    bool operator==(const WorkflowFormOption &) const = default;
};

struct WorkflowFormField
{
    QString key;  // never empty
    QString label;
    ApprovalStartFieldKind kind = ApprovalStartFieldKind::unsupported;
    bool required = false;
    std::optional<QString> placeholder;
    std::optional<QString> description;
    Json defaultValue;  // null when the schema gives none
    QList<WorkflowFormOption> options;
    bool multiple = true;
    qint64 maxFiles = 5;
    double maxSizeMB = 10;
    std::optional<QString> accept;
    std::optional<QString> uploadPath;  // uploads only

    bool operator==(const WorkflowFormField &) const = default;
};

// A decimal as it is, another number converted, else the text parsed as a finite decimal.
std::optional<double> readLooseDouble(const Json &value);
QList<WorkflowFormOption> parseFormOptions(const Json &value);
// None when the field has no key (only a missing key falls through to "model", then "prop").
std::optional<WorkflowFormField> parseFormField(const Json &field);
// The "fields" of the form schema text, in schema order; none for a text that does not decode.
QList<WorkflowFormField> parseFormFields(const std::optional<QString> &formJson);

// A JSON text decoded when it holds an object; an empty object otherwise.
Json decodeSchemaObject(const std::optional<QString> &text);

}  // namespace kestrin::approval
