#pragma once
// A request that went out and whose answer never came whole: a time-out after it was sent, or a
// connection dropped or cut short. What it asked for may have been carried out, so a change it
// carried is treated as possibly made until a read shows otherwise.

#include "app/backend/api_exception.h"

#include <exception>

namespace kestrin::backend {

class AnswerLostError : public ApiException
{
public:
    explicit AnswerLostError(const ApiException &failure) : ApiException(failure) {}
};

// True when the error is an AnswerLostError.
bool isAnswerLost(std::exception_ptr error);

} // namespace kestrin::backend
