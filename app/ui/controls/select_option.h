// An option of a picker: an id above 0 and its label.
#pragma once

#include <QString>

namespace kestrin::ui {

struct SelectOption
{
    qint64 id = 0;
    QString label;

    bool operator==(const SelectOption &) const = default;
};

}  // namespace kestrin::ui
