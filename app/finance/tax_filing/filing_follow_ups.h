// How often and how long the workbench and the login dialog follow what the platform runs in the
// background. Tests shorten the intervals; features keep the defaults.
#pragma once

#include "app/backend/api_client.h"

#include <optional>

namespace kestrin::finance::tax_filing {

struct FilingFollowUpSchedule
{
    int refreshIntervalMs = 2000;
    int refreshPolls = 90;
    int batchIntervalMs = 3000;
    int batchPolls = 40;
    int paymentIntervalMs = 5000;
    int paymentPolls = 360;
    int initializationIntervalMs = 2000;
    int initializationPolls = 90;
    int qrIntervalMs = 3000;  // no limit: the QR login is followed until it ends
};

// What a tax filing screen is built with besides its data: the platform's address (the build's
// unless given), the request limits and the follow-up schedule.
struct FiscoraConnectionSetup
{
    std::optional<QString> baseUrl;
    std::optional<kestrin::backend::ApiTimeouts> timeouts;
    FilingFollowUpSchedule schedule;
};

}  // namespace kestrin::finance::tax_filing
