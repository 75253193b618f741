// The searchable option picker of the business screens: a keyword input with "搜索", the options
// of the latest search, and optionally "暂不指定". It knows nothing of what it lists: a search
// turns a keyword into options.
#pragma once

#include "app/business/shared/select_options.h"

#include <QCoroTask>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kestrin::business {

using OptionSearch = std::function<QCoro::Task<QList<SelectOption>>(QString keyword)>;

struct OptionPickerLook
{
    QSize size{620, 560};
    int radius = 14;
    // Offers the row "暂不指定", which picks the option of id 0 and an empty label.
    bool allowClear = false;
};

// The look of the business forms' pickers: 680 × 600, radius 24.
inline OptionPickerLook formPickerLook(bool allowClear)
{
    return OptionPickerLook{QSize(680, 600), 24, allowClear};
}

// Searches once on opening, then on "搜索" and on Enter only; the latest search started decides
// what is shown. Completes with the chosen option, or none when closed without a choice.
QCoro::Task<std::optional<SelectOption>> openOptionPicker(QWidget *context, QString title, QString hint, OptionSearch search,
                                                          OptionPickerLook look = {});

}  // namespace kestrin::business
