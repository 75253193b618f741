#pragma once
// A request that went out and whose answer never came whole: a time-out after it was sent, or a
// connection dropped or cut short. What it asked for may have been carried out, so a change it
// carried is treated as possibly made until a read shows otherwise.

#include "app/backend/api_exception.h"

#include <QString>

#include <exception>

namespace kestrin::backend {

class AnswerLostError : public ApiException
{
public:
    explicit AnswerLostError(const ApiException &failure) : ApiException(failure) {}
};

// True when the error is an AnswerLostError.
bool isAnswerLost(std::exception_ptr error);

// What the user is told after a write whose answer was lost. The write may have been carried out,
// so the screen does not offer it again; it reloads what shows the outcome.
inline const QString kAnswerLostNotice
    = QStringLiteral("提交未收到答复，结果未知，可能已经生效。列表正在刷新，请核对后再操作，避免重复提交");

} // namespace kestrin::backend
