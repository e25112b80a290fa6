#pragma once

namespace tarvo::cloud {

// Initialises libsodium once per process; safe to call from every user of it.
// Throws std::runtime_error when the library cannot start (no usable random source).
void ensureSodiumReady();

} // namespace tarvo::cloud
