/*
 * A SQLite VFS that wraps the default one and fakes power loss for the main database, its rollback
 * journal and its WAL. install registers it as the default, with the write number to crash at and
 * a random seed. xOpen tags each followed file with its path. xWrite and xTruncate store what each
 * change replaced and what it wrote in state.pending under that path, and a successful xSync
 * clears that path's list. When the counted write reaches crashAt, cutPower rewinds every file to
 * its last synced state, puts the unsynced changes back whole, not at all or torn, and ends the
 * process.
 */
#include "power_loss_vfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace power_loss {
namespace {

// Tearing works in chunks of this many bytes, counted from the start of each write.
constexpr int kSector = 512;

// One change to a file since its last sync: what it replaced, so it can be taken back, and what
// it wrote, so it can be put again (whole or torn).
struct Change {
    // A truncation has no newData; if it grew the file, its oldData is empty too, and undoing it
    // is only the ftruncate back to oldSize.
    enum class Kind { Write, Truncate };
    Kind kind = Kind::Write;
    sqlite3_int64 offset = 0;  // write: where; truncate: the new size
    sqlite3_int64 oldSize = 0; // the file's size before the change
    std::string oldData;       // write: the bytes it covered; truncate: the tail it cut off
    std::string newData;       // write only
};

// The one global instance holds the registered VFS, the wrapped default VFS, the crash point and
// the write counter. The generator is seeded by install, so a given seed and crash point repeat
// the same cut.
struct State {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    std::uint64_t crashAt = 0;
    // Counts only writes to followed files. It is incremented before the compare, so a crashAt of
    // 0 never matches.
    std::uint64_t writes = 0;
    std::mt19937_64 random;
    // Unsynced changes by file path. Kept after a handle closes: closing is no sync.
    std::map<std::string, std::vector<Change>> pending;
};

State state;

// base must come first so that SQLite's sqlite3_file* can be cast to File*. install sizes each
// allocation as sizeof(File) plus the real VFS's szOsFile, so the wrapped file fits behind it.
struct File {
    sqlite3_file base;
    sqlite3_file* real; // lives right after this struct, in the same allocation
    std::string* path;  // null: a file nobody will read after a cut (temporary, statement log)
};

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->real;
}

// Reads only the part of the range that exists. For example, with size 1000, offset 900 and length
// 512, present is 100. An offset at or past the end yields an empty string.
std::string readRange(sqlite3_file* real, sqlite3_int64 offset, sqlite3_int64 length,
                      sqlite3_int64 size) {
    const sqlite3_int64 present = std::max<sqlite3_int64>(0, std::min(length, size - offset));
    std::string bytes(static_cast<size_t>(present), '\0');
    if (present > 0)
        real->pMethods->xRead(real, bytes.data(), static_cast<int>(present), offset);
    return bytes;
}

// pwrite may write fewer bytes than asked, so this loops until all is written. It gives up quietly
// on an error or a zero-byte write.
void writeAll(int fd, const char* data, size_t length, off_t offset) {
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, data, length, offset);
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<size_t>(written);
        offset += written;
    }
}

// The cut: every file goes back to its last synced state, then each unsynced change reaches the
// disk whole, not at all, or torn, as this crash's mode says; then the process ends.
[[noreturn]] void cutPower() {
    // Mode 1 keeps every change whole except the last, which is torn. Mode 2 draws a fate for each
    // change.
    const int mode = static_cast<int>(state.random() % 3); // 0 lose all, 1 tear last, 2 any
    for (auto& [path, changes] : state.pending) {
        if (changes.empty())
            continue;
        // A file that can no longer be opened keeps whatever is on disk.
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0)
            continue;
        // Undoing newest first leaves each byte as it was before its earliest unsynced change. For
        // example, after a 200-byte write at 900 to a 1000-byte file, the 100 old bytes go back at
        // 900 and the file is cut back to 1000.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            // A write's old bytes, or the tail a truncation cut off, go back where they were.
            writeAll(fd, it->oldData.data(), it->oldData.size(), it->offset);
            if (::ftruncate(fd, it->oldSize) != 0)
                break;
        }
        // The replay goes oldest first, in the order SQLite made the changes.
        for (size_t i = 0; i < changes.size(); ++i) {
            const Change& change = changes[i];
            const bool last = i + 1 == changes.size();
            int fate = 0; // 0 lost, 1 whole, 2 torn
            if (mode == 1)
                fate = last ? 2 : 1;
            else if (mode == 2)
                fate = static_cast<int>(state.random() % 3);
            if (fate == 0)
                continue;
            // A truncation cannot tear, so the whole and torn fates both apply it fully.
            if (change.kind == Change::Kind::Truncate) {
                if (::ftruncate(fd, change.offset) != 0)
                    break;
                continue;
            }
            if (fate == 1) {
                writeAll(fd, change.newData.data(), change.newData.size(), change.offset);
                continue;
            }
            // Torn: each sector of the write may or may not have made it.
            for (size_t at = 0; at < change.newData.size(); at += kSector) {
                if (state.random() % 2)
                    writeAll(fd, change.newData.data() + at,
                             std::min<size_t>(kSector, change.newData.size() - at),
                             change.offset + static_cast<off_t>(at));
            }
        }
        ::close(fd);
    }
    std::fprintf(stderr, "power lost at write %llu (mode %d)\n",
                 static_cast<unsigned long long>(state.writes), mode);
    std::fflush(stderr);
    ::_exit(kExitCode);
}

int xClose(sqlite3_file* file) {
    auto* f = reinterpret_cast<File*>(file);
    // pMethods on the wrapped file is checked first, in case its open did not leave one. Pending
    // changes stay under the path, since closing does not sync.
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    delete f->path;
    f->path = nullptr;
    return rc;
}

int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

// The change is recorded before the real write. If this write is the crash point, it is still only
// pending when cutPower decides its fate.
int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    auto* f = reinterpret_cast<File*>(file);
    // Files that are not followed write straight through and do not count toward crashAt.
    if (!f->path)
        return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
    sqlite3_int64 size = 0;
    f->real->pMethods->xFileSize(f->real, &size);
    Change change;
    change.offset = offset;
    change.oldSize = size;
    change.oldData = readRange(f->real, offset, amount, size);
    change.newData.assign(static_cast<const char*>(buffer), static_cast<size_t>(amount));
    state.pending[*f->path].push_back(std::move(change));
    if (++state.writes == state.crashAt)
        cutPower(); // this write is among the unsynced ones: lost, whole or torn
    return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
}

// Truncations are recorded like writes but never trigger the cut.
int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    auto* f = reinterpret_cast<File*>(file);
    if (f->path) {
        sqlite3_int64 current = 0;
        f->real->pMethods->xFileSize(f->real, &current);
        Change change;
        change.kind = Change::Kind::Truncate;
        change.offset = size;
        change.oldSize = current;
        if (size < current)
            change.oldData = readRange(f->real, size, current - size, current);
        state.pending[*f->path].push_back(std::move(change));
    }
    return f->real->pMethods->xTruncate(f->real, size);
}

int xSync(sqlite3_file* file, int flags) {
    auto* f = reinterpret_cast<File*>(file);
    // The list is cleared only after the real sync succeeds. A failed sync leaves every change
    // open to loss.
    const int rc = f->real->pMethods->xSync(f->real, flags);
    if (rc == SQLITE_OK && f->path)
        state.pending[*f->path].clear();
    return rc;
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int xLock(sqlite3_file* file, int lock) {
    return realOf(file)->pMethods->xLock(realOf(file), lock);
}
int xUnlock(sqlite3_file* file, int lock) {
    return realOf(file)->pMethods->xUnlock(realOf(file), lock);
}
int xCheckReservedLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int xFileControl(sqlite3_file* file, int op, void* arg) {
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int xSectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int xDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}
// The WAL index in shared memory passes through untracked, and cutPower does not touch it.
int xShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return realOf(file)->pMethods->xShmMap(realOf(file), page, size, extend, out);
}
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}
void xShmBarrier(sqlite3_file* file) {
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}
int xShmUnmap(sqlite3_file* file, int deleteFlag) {
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}
int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, out);
}
int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, pointer);
}

// Version 3 tells SQLite the shared-memory and memory-map methods are present. Each of them
// forwards to the wrapped file.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->path = nullptr;
    // The method table stays null until the open succeeds. By SQLite's VFS rules, a failed open
    // with a null pMethods gets no xClose.
    f->base.pMethods = nullptr;
    const int rc = state.real->xOpen(state.real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // Temporary files and statement journals are opened without these flags, or without a name, so
    // they are left untracked.
    constexpr int kFollowed = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL;
    if (name && (flags & kFollowed))
        f->path = new std::string(name);
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    // A deleted file's unsynced changes are dropped, keyed by the same name xOpen received.
    // Without this, cutPower would replay them onto whatever file later takes that path.
    state.pending.erase(name);
    return state.real->xDelete(state.real, name, syncDir);
}

int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return state.real->xAccess(state.real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return state.real->xFullPathname(state.real, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return state.real->xDlOpen(state.real, name);
}
void xDlError(sqlite3_vfs*, int size, char* out) {
    state.real->xDlError(state.real, size, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return state.real->xDlSym(state.real, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) {
    state.real->xDlClose(state.real, handle);
}
int xRandomness(sqlite3_vfs*, int size, char* out) {
    return state.real->xRandomness(state.real, size, out);
}
int xSleep(sqlite3_vfs*, int micro) {
    return state.real->xSleep(state.real, micro);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return state.real->xCurrentTime(state.real, out);
}
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    return state.real->xGetLastError(state.real, size, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return state.real->xCurrentTimeInt64(state.real, out);
}

} // namespace

// This must run before any connection opens, because makeDflt=1 only affects later opens that name
// no VFS. The default VFS found here becomes the wrapped one.
bool install(std::uint64_t crashAtWrite, std::uint64_t seed) {
    state.real = sqlite3_vfs_find(nullptr);
    if (!state.real)
        return false;
    state.crashAt = crashAtWrite;
    state.random.seed(seed);
    sqlite3_vfs& vfs = state.vfs;
    // Version 2 stops at xCurrentTimeInt64, so the system-call hooks are left unset.
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + state.real->szOsFile;
    vfs.mxPathname = state.real->mxPathname;
    vfs.zName = "power-loss";
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    return sqlite3_vfs_register(&vfs, /*makeDflt=*/1) == SQLITE_OK;
}

bool isUsedBy(sqlite3* db) {
    sqlite3_vfs* used = nullptr;
    // Asks the connection's main database which VFS it was opened with, and compares that with
    // this one.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &used) != SQLITE_OK)
        return false;
    return used == &state.vfs;
}

// At a normal end, this is the number of followed writes the run made. crashAt is picked within
// that range.
std::uint64_t writesSeen() {
    return state.writes;
}

} // namespace power_loss
