// What the position module (data/libkestrin_positioning.so) offers the application: one request for
// the device's current position, made by one C entry point. The module is loaded by the first
// position request, so the application itself never links the positioning engine; this header is
// all the two share.
#pragma once

#include <functional>

namespace kestrin::chronicle {

enum class PositionModuleOutcome { Fix, Denied, ServicesOff, Unavailable };

struct PositionModuleAnswer
{
    PositionModuleOutcome outcome = PositionModuleOutcome::Unavailable;
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;  // metres; NaN when unknown
};

// Deleting it stops the request quietly: no answer reaches the application once it goes.
class PositionModuleRequest
{
public:
    virtual ~PositionModuleRequest() = default;
    // Asks for one fix; the answer comes once, from the event loop, within timeLimitMs.
    virtual void start(int timeLimitMs) = 0;
};

inline constexpr const char *kPositionModuleFile = "libkestrin_positioning.so";
inline constexpr const char *kPositionModuleEntry = "kestrinCreatePositionRequest";
// None when the device has no position source at all (the services are off).
using PositionModuleFactory = PositionModuleRequest *(*)(std::function<void(PositionModuleAnswer)> answered);

}  // namespace kestrin::chronicle
