// The process graph of an approval instance (its "processJson"), as far as the projection of the
// nodes still ahead reads it.
#pragma once

#include "app/approval/approval_value_readers.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::approval {

struct ProcessGraphNode
{
    QString id;
    QString kind;  // "start", "approval", "condition", "cc"; any other kind ends a branch
    QString name;
    double x = 0;
    double y = 0;
    Json config = Json::object();

    bool operator==(const ProcessGraphNode &) const = default;
};

struct ProcessGraphEdge
{
    QString source;
    QString target;
    std::optional<QString> expression;
    std::optional<qint64> priority;
    Json conditionConfig = Json::object();

    bool operator==(const ProcessGraphEdge &) const = default;
};

struct ApprovalProcessGraph
{
    QList<ProcessGraphNode> nodes;
    QList<ProcessGraphEdge> edges;
};

// A node needs the texts of "id" and "kind"; none otherwise.
std::optional<ProcessGraphNode> readProcessGraphNode(const Json &node);
// An edge needs the texts of "source" and "target"; none otherwise.
std::optional<ProcessGraphEdge> readProcessGraphEdge(const Json &edge);

// The empty graph for a missing or blank text and for a text that does not decode.
ApprovalProcessGraph parseProcessGraph(const std::optional<QString> &processJson);

}  // namespace kestrin::approval
