#pragma once

#include <cstdint>

struct sqlite3;

// A power cut for SQLite, in the manner of SQLite's own crash tests: a VFS put over the default
// one passes every call through but remembers, per file, what each write since that file's last
// xSync replaced. At the chosen write the process stops (_exit) as a machine losing power would:
// every write not yet synced is lost, kept or torn (some of its 512-byte sectors reach the disk,
// the others not), at random; what was synced stays. The -shm file is not followed: SQLite
// rebuilds it from the log when the next process opens the database.
namespace power_loss {

// The process exits with this code when the power goes.
constexpr int kExitCode = 87;

// Registers the VFS as the default. `crashAtWrite` counts the writes to database and log files
// from here on (1 = the first one); `seed` chooses what survives. Call before any connection
// opens. False when SQLite refused the registration.
bool install(std::uint64_t crashAtWrite, std::uint64_t seed);

// Whether `db` reaches its files through this VFS: only then does the cut apply to it (a
// connection of another copy of SQLite would not).
bool isUsedBy(sqlite3* db);

// Writes to database and log files seen so far.
std::uint64_t writesSeen();

} // namespace power_loss
