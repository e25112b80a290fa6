/*
 * A function-local static calls sodium_init once; a failed status throws on every later call.
 */
#include "auth/sodium_runtime.h"

#include <sodium.h>

#include <stdexcept>

namespace tarvo::cloud {

void ensureSodiumReady() {
    static const int status = sodium_init();
    if (status < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace tarvo::cloud
