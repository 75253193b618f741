// The crypto module of the data folder, for the messaging cipher and the update signature.
#pragma once

#include "modules/crypto/interface/crypto_module_api.h"

namespace kestrin::backend {

// The module's functions, loaded with the first call (once per process; it stays loaded); null, with
// the loader's warning, when data/ does not hold a usable module.
const CryptoModule *cryptoModule();

}  // namespace kestrin::backend
