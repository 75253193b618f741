#pragma once
// The messaging server's address from the bootstrap data.

#include "app/messaging/im/wk_transport.h"
#include "app/backend/json_readers.h"

#include <QString>

#include <optional>

namespace kestrin::messaging {

// Trimmed; empty gives none; without "://" the text itself; with it the URI's host and port
// joined by ":" (80 for http, 443 for https, no default for other schemes), none when it does not
// parse, has no host or no positive port.
std::optional<QString> normalizeImAddress(const std::optional<QString> &address);

// The endpoint of the bootstrap data, scheme and path kept: wssAddr when it gives one (and then
// nothing plain), else tcpAddr, else wsAddr.
struct ChosenImAddress {
    im::ImEndpoint endpoint;
    QString raw;  // the address as the bootstrap gave it
};
std::optional<ChosenImAddress> chooseImAddress(const backend::Json &bootstrapData);

}  // namespace kestrin::messaging
