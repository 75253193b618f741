#include "app/backend/crypto_module.h"

#include "app/backend/data_module.h"

namespace kestrin::backend {

const CryptoModule *cryptoModule()
{
    static const CryptoModule *const module = [] {
        const auto entry = reinterpret_cast<CryptoModuleEntry>(loadDataModuleEntry(kCryptoModuleFile, kCryptoModuleEntry));
        return entry ? entry() : nullptr;
    }();
    return module;
}

}  // namespace kestrin::backend
