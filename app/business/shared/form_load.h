// The load of a form page that reads its data before it shows: loading, the load's failure, and a
// serial by which only the latest load's answer counts.
#pragma once

#include "app/backend/user_error_text.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kestrin::business {

struct FormLoadState
{
    bool loading = true;
    std::optional<QString> error;
    int serial = 0;
};

// Without an address the form shows noAddressText. Else it shows loading and runs the request; a
// failure shows the server's message, else failureText. show() redraws the page after each change.
// Completes with the answer only while the page exists and no later load has started; the caller
// then ends the loading itself.
template <typename Answer>
QCoro::Task<std::optional<Answer>> loadFormData(QWidget *page, FormLoadState &state, bool hasAddress,
                                                QString noAddressText, QString failureText, std::function<void()> show,
                                                std::function<QCoro::Task<Answer>()> request)
{
    if (!hasAddress) {
        state.loading = false;
        state.error = noAddressText;
        show();
        co_return std::nullopt;
    }
    const int serial = ++state.serial;
    QPointer<QWidget> self = page;
    state.loading = true;
    state.error.reset();
    show();
    std::optional<Answer> answer;
    QString failure;
    try {
        answer = co_await request();
    } catch (...) {
        failure = backend::apiMessageOr(std::current_exception(), failureText);
    }
    if (!self || serial != state.serial)
        co_return std::nullopt;
    if (!answer) {
        state.loading = false;
        state.error = failure;
        show();
    }
    co_return answer;
}

}  // namespace kestrin::business
