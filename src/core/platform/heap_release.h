#pragma once

// Gives memory the program has freed back to the operating system. The C library keeps freed
// blocks for reuse; after a large, short-lived piece of work (a catalogue replaced, a sync's
// reply bodies decoded on the thread pool) that is hundreds of megabytes the shop's machine
// never gets back, spread over the allocator's per-thread heaps. Does nothing where the C
// library is not glibc.
namespace heap_release {

// glibc's own threshold for giving a large block a mapping of its own is left to grow as it
// does: a fixed one made every reload of the catalogue fault in fresh pages, 0.2 to 0.5 s per
// sale on the till. Its heaps are released at the moments that free much instead.

// Returns the free pages of every allocator heap to the system now. Takes a few milliseconds
// per hundred megabytes; call it off the user-interface thread.
void releaseNow();

// releaseNow on the global thread pool. Calls that come while one is waiting to run are
// served by that one.
void releaseSoon();

} // namespace heap_release
