#include "app/approval/workflow/workflow_form_schema.h"

#include <cmath>

namespace kestrin::approval {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonTextForm;

namespace {

std::optional<ApprovalStartFieldKind> fieldKindOfType(const QString &type)
{
    static const std::pair<const char *, ApprovalStartFieldKind> kinds[] = {
        {"input", ApprovalStartFieldKind::input},       {"textarea", ApprovalStartFieldKind::textarea},
        {"number", ApprovalStartFieldKind::number},     {"select", ApprovalStartFieldKind::select},
        {"radio", ApprovalStartFieldKind::radio},       {"checkbox", ApprovalStartFieldKind::checkbox},
        {"date", ApprovalStartFieldKind::date},         {"switch", ApprovalStartFieldKind::toggle},
        {"upload", ApprovalStartFieldKind::upload},
    };
    for (const auto &[name, kind] : kinds) {
        if (type == QLatin1String(name))
            return kind;
    }
    return std::nullopt;
}

bool hasOptions(ApprovalStartFieldKind kind)
{
    return kind == ApprovalStartFieldKind::select || kind == ApprovalStartFieldKind::radio
        || kind == ApprovalStartFieldKind::checkbox;
}

}  // namespace

Json decodeSchemaObject(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return Json::object();
    auto decoded = kestrin::backend::decodeJsonText(kestrin::backend::toJsonString(*text));
    if (!decoded || !decoded->is_object())
        return Json::object();
    return std::move(*decoded);
}

std::optional<double> readLooseDouble(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    const auto parsed = kestrin::backend::parseDecimalLiteral(jsonTextForm(value).value_or(QString()));
    if (!parsed || !std::isfinite(*parsed))
        return std::nullopt;
    return parsed;
}

QList<WorkflowFormOption> parseFormOptions(const Json &value)
{
    QList<WorkflowFormOption> options;
    if (!value.is_array())
        return options;
    for (const Json &element : value) {
        const Json option = asStringKeyedMap(element);
        const Json &optionValue = jsonAt(option, "value");
        QString label = jsonTextForm(jsonAt(option, "label"))
                            .value_or(jsonTextForm(optionValue).value_or(QStringLiteral("未命名选项")));
        options.append({std::move(label), optionValue.is_null() ? Json("") : optionValue});
    }
    return options;
}

std::optional<WorkflowFormField> parseFormField(const Json &field)
{
    const auto key = firstStringFormOf(field, {"key", "model", "prop"});
    if (!key || key->isEmpty())
        return std::nullopt;

    WorkflowFormField result;
    result.key = *key;
    result.label = jsonTextForm(jsonAt(field, "label")).value_or(*key);
    result.required = isTrueFlag(jsonAt(field, "required"));
    result.placeholder = jsonTextForm(jsonAt(field, "placeholder"));
    result.description = jsonTextForm(jsonAt(field, "description"));
    result.defaultValue = jsonAt(field, "defaultValue");
    result.kind = fieldKindOfType(jsonTextForm(jsonAt(field, "type")).value_or(QString()))
                      .value_or(ApprovalStartFieldKind::unsupported);
    if (hasOptions(result.kind))
        result.options = parseFormOptions(jsonAt(field, "options"));
    if (result.kind == ApprovalStartFieldKind::upload) {
        const Json &multiple = jsonAt(field, "multiple");
        result.multiple = multiple.is_null() || isTrueFlag(multiple);
        result.maxFiles = kestrin::backend::readIntValue(jsonAt(field, "maxFiles")).value_or(5);
        result.maxSizeMB = readLooseDouble(jsonAt(field, "maxSizeMB")).value_or(10);
        result.accept = jsonTextForm(jsonAt(field, "accept"));
        result.uploadPath = jsonTextForm(jsonAt(field, "uploadPath")).value_or(QStringLiteral("workflow/attachments"));
    }
    return result;
}

QList<WorkflowFormField> parseFormFields(const std::optional<QString> &formJson)
{
    QList<WorkflowFormField> fields;
    const Json schema = decodeSchemaObject(formJson);
    const Json &list = jsonAt(schema, "fields");
    if (!list.is_array())
        return fields;
    for (const Json &element : list) {
        if (auto field = parseFormField(asStringKeyedMap(element)))
            fields.append(std::move(*field));
    }
    return fields;
}

}  // namespace kestrin::approval
