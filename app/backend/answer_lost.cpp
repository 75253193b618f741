#include "app/backend/answer_lost.h"

namespace kestrin::backend {

bool isAnswerLost(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AnswerLostError &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace kestrin::backend
