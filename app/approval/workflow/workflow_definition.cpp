#include "app/approval/workflow/workflow_definition.h"

#include <algorithm>

namespace kestrin::approval {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonTextForm;
using kestrin::backend::parseDecimalInteger;

namespace {

std::optional<qint64> strictIntegerOf(const std::optional<QString> &text)
{
    return text ? parseDecimalInteger(*text) : std::nullopt;
}

// Nodes or edges of a graph object: an array, its non-object elements as empty objects.
QList<Json> graphObjects(const Json &graph, const char *key)
{
    QList<Json> objects;
    const Json &list = jsonAt(graph, key);
    if (!list.is_array())
        return objects;
    for (const Json &element : list)
        objects.append(element.is_object() ? element : Json::object());
    return objects;
}

// The first node whose kind or id is "start"; an empty object without one.
Json startNodeOf(const QList<Json> &nodes)
{
    for (const Json &node : nodes) {
        if (jsonTextForm(jsonAt(node, "kind")) == QLatin1String("start")
            || jsonTextForm(jsonAt(node, "id")) == QLatin1String("start"))
            return node;
    }
    return Json::object();
}

}  // namespace

WorkflowDefinition parseWorkflowDefinition(const Json &entry)
{
    WorkflowDefinition definition;
    definition.id = strictIntegerOf(jsonTextForm(jsonAt(entry, "id"))).value_or(0);
    definition.name = firstStringFormOf(entry, {"name", "title"}).value_or(QStringLiteral("未命名流程"));
    const auto category = jsonTextForm(jsonAt(entry, "category"));
    definition.category = category && !category->trimmed().isEmpty() ? *category : QStringLiteral("未分类");
    definition.code = jsonTextForm(jsonAt(entry, "code")).value_or(QString());
    definition.description = jsonTextForm(jsonAt(entry, "description"));
    return definition;
}

bool compareDefinitions(const WorkflowDefinition &a, const WorkflowDefinition &b)
{
    if (const int byCategory = a.category.compare(b.category); byCategory != 0)
        return byCategory < 0;
    return a.name.compare(b.name) < 0;
}

QList<WorkflowDefinitionGroup> groupDefinitionsByCategory(const QList<WorkflowDefinition> &definitions)
{
    QList<WorkflowDefinitionGroup> groups;
    for (const WorkflowDefinition &definition : definitions) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const WorkflowDefinitionGroup &g) { return g.category == definition.category; });
        if (group == groups.end())
            groups.append({definition.category, {definition}});
        else
            group->definitions.append(definition);
    }
    return groups;
}

QList<WorkflowDefinitionGroup> readPublishedDefinitions(const Json &data)
{
    QList<WorkflowDefinition> definitions;
    if (data.is_array()) {
        for (const Json &entry : data) {
            WorkflowDefinition definition = parseWorkflowDefinition(asStringKeyedMap(entry));
            if (definition.id > 0)
                definitions.append(std::move(definition));
        }
    }
    std::stable_sort(definitions.begin(), definitions.end(), compareDefinitions);
    return groupDefinitionsByCategory(definitions);
}

WorkflowDefinition readDefinitionOfDetail(const Json &dataValue, qint64 requestedId)
{
    const Json data = asStringKeyedMap(dataValue);
    WorkflowDefinition definition;
    definition.id = strictIntegerOf(jsonTextForm(jsonAt(data, "id"))).value_or(requestedId);
    definition.name = jsonTextForm(jsonAt(data, "name")).value_or(QStringLiteral("未命名流程"));
    definition.category = jsonTextForm(jsonAt(data, "category")).value_or(QStringLiteral("未分类"));
    definition.code = jsonTextForm(jsonAt(data, "code")).value_or(QString());
    definition.description = jsonTextForm(jsonAt(data, "description"));
    return definition;
}

std::optional<QString> definitionProcessText(const Json &data)
{
    const QString runtime = jsonTextForm(jsonAt(data, "runtimeJson")).value_or(QString()).trimmed();
    if (!runtime.isEmpty())
        return runtime;
    return jsonTextForm(jsonAt(data, "processJson"));
}

std::optional<qint64> startFormIdOf(const std::optional<QString> &processJson)
{
    const Json graph = decodeSchemaObject(processJson);
    const Json config = asStringKeyedMap(jsonAt(startNodeOf(graphObjects(graph, "nodes")), "config"));
    return strictIntegerOf(firstStringFormOf(config, {"formId", "formID"}));
}

NextApproverRequirement nextApproverRequirementOf(const std::optional<QString> &processJson)
{
    const Json graph = decodeSchemaObject(processJson);
    const QList<Json> nodes = graphObjects(graph, "nodes");
    const auto startId = jsonTextForm(jsonAt(startNodeOf(nodes), "id"));
    if (!startId || startId->isEmpty())
        return {};
    for (const Json &edge : graphObjects(graph, "edges")) {
        if (jsonTextForm(jsonAt(edge, "source")) != *startId)
            continue;
        const auto target = jsonTextForm(jsonAt(edge, "target"));
        if (!target || target->isEmpty())
            continue;
        const auto node = std::find_if(nodes.begin(), nodes.end(),
                                       [&](const Json &n) { return jsonTextForm(jsonAt(n, "id")) == *target; });
        const Json found = node == nodes.end() ? Json::object() : *node;
        const Json config = asStringKeyedMap(jsonAt(found, "config"));
        const QString approverType = jsonTextForm(jsonAt(config, "approverType")).value_or(QString()).toUpper();
        if (jsonTextForm(jsonAt(found, "kind")) == QLatin1String("approval") && approverType == QLatin1String("INITIATOR_SELF"))
            return {true, jsonTextForm(jsonAt(found, "name"))};
    }
    return {};
}

Json approverIdValue(const QString &id)
{
    if (const auto integer = parseDecimalInteger(id))
        return *integer;
    return kestrin::backend::toJsonString(id);
}

}  // namespace kestrin::approval
