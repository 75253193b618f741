// An ordered map of label to value text, as the detail's summary and form values are shown.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kestrin::approval {

using TextRow = QPair<QString, QString>;
using TextRows = QList<TextRow>;

inline bool hasTextRow(const TextRows &rows, const QString &label)
{
    for (const TextRow &row : rows) {
        if (row.first == label)
            return true;
    }
    return false;
}

// Writes the value under the label: in place when the label is there, else appended.
inline void setTextRow(TextRows &rows, const QString &label, const QString &value)
{
    for (TextRow &row : rows) {
        if (row.first == label) {
            row.second = value;
            return;
        }
    }
    rows.append({label, value});
}

}  // namespace kestrin::approval
