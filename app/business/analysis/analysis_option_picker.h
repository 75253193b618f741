// The analysis filters' picker of a customer, owner or project: a searchable list in a dialog.
#pragma once

#include "app/business/analysis/analysis_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kestrin::business {

using OptionSearch = std::function<QCoro::Task<QList<SelectOption>>(QString keyword)>;
// The picker dialog (620 × 560): one search on open; none when closed without a choice.
QCoro::Task<std::optional<SelectOption>> openOptionPicker(QWidget *context, QString title, QString hint, OptionSearch search);

}  // namespace kestrin::business
