#include "app/approval/process/process_graph.h"

#include <cmath>

namespace kestrin::approval {

using kestrin::backend::asJsonList;
using kestrin::backend::asJsonMap;

namespace {

// A finite number, or a text that parses as one.
std::optional<double> coordinateOf(const Json &value)
{
    std::optional<double> number;
    if (value.is_number())
        number = value.get<double>();
    else if (value.is_string())
        number = kestrin::backend::parseDecimalLiteral(kestrin::backend::fromJsonString(value.get<std::string>()));
    if (number && std::isfinite(*number))
        return number;
    return std::nullopt;
}

double positionOf(const Json &node, const char *axis)
{
    if (const auto direct = coordinateOf(jsonAt(node, axis)))
        return *direct;
    return coordinateOf(jsonAt(asJsonMap(jsonAt(node, "position")), axis)).value_or(0);
}

}  // namespace

std::optional<ProcessGraphNode> readProcessGraphNode(const Json &node)
{
    const auto id = nonEmptyText(jsonAt(node, "id"));
    const auto kind = nonEmptyText(jsonAt(node, "kind"));
    if (!id || !kind)
        return std::nullopt;
    return ProcessGraphNode{*id,
                            *kind,
                            textOrDefault(jsonAt(node, "name"), QStringLiteral("未命名节点")),
                            positionOf(node, "x"),
                            positionOf(node, "y"),
                            asJsonMap(jsonAt(node, "config"))};
}

std::optional<ProcessGraphEdge> readProcessGraphEdge(const Json &edge)
{
    const auto source = nonEmptyText(jsonAt(edge, "source"));
    const auto target = nonEmptyText(jsonAt(edge, "target"));
    if (!source || !target)
        return std::nullopt;
    return ProcessGraphEdge{*source, *target, firstTextOf(edge, {"expression", "condition"}),
                            parseOptionalId(jsonAt(edge, "priority")), asJsonMap(jsonAt(edge, "conditionConfig"))};
}

ApprovalProcessGraph parseProcessGraph(const std::optional<QString> &processJson)
{
    if (!processJson || processJson->trimmed().isEmpty())
        return {};
    const auto decoded = kestrin::backend::decodeJsonText(kestrin::backend::toJsonString(*processJson));
    if (!decoded)
        return {};
    const Json graph = asJsonMap(*decoded);
    ApprovalProcessGraph result;
    for (const Json &element : asJsonList(jsonAt(graph, "nodes"))) {
        if (auto node = readProcessGraphNode(asJsonMap(element)))
            result.nodes.append(std::move(*node));
    }
    for (const Json &element : asJsonList(jsonAt(graph, "edges"))) {
        if (auto edge = readProcessGraphEdge(asJsonMap(element)))
            result.edges.append(std::move(*edge));
    }
    return result;
}

}  // namespace kestrin::approval
