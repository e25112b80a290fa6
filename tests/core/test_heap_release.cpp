#include "core/platform/heap_release.h"

#include <QFile>
#include <QTest>
#include <QThreadPool>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The process's resident anonymous memory (its heap and mappings, no files), in bytes.
qint64 residentAnonymous() {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Memory the compiler may not leave out: every page is written and one byte read back.
void* touchedBlock(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    if (block)
        std::memset(block, 0x5A, size);
    volatile unsigned char sink = block ? block[size - 1] : 0;
    (void)sink;
    return block;
}

bool measurable(QString* why) {
#if !defined(__GLIBC__)
    *why = QStringLiteral("the allocator is not glibc's");
    return false;
#elif defined(__SANITIZE_ADDRESS__)
    *why = QStringLiteral("AddressSanitizer brings its own allocator");
    return false;
#else
    if (residentAnonymous() < 0) {
        *why = QStringLiteral("the resident memory cannot be read");
        return false;
    }
    return true;
#endif
}

} // namespace

class TestHeapRelease final : public QObject {
    Q_OBJECT
private slots:
    void freedSmallBlocksGoBackToTheSystem_data() {
        QTest::addColumn<bool>("onPool");
        QTest::newRow("now") << false;
        QTest::newRow("soon, on the thread pool") << true;
    }

    // Small blocks freed around ones still in use (a replaced catalogue's strings among the
    // new one's) are kept by the allocator until they are released.
    void freedSmallBlocksGoBackToTheSystem() {
        QFETCH(bool, onPool);
        QString why;
        if (!measurable(&why))
            QSKIP(qPrintable(why));
        constexpr int kBlocks = 400000;
        constexpr std::size_t kBlockSize = 200;
        constexpr int kKeepEvery = 64;
        std::vector<void*> blocks;
        blocks.reserve(kBlocks);
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(touchedBlock(kBlockSize));
        for (int i = 0; i < kBlocks; ++i) {
            if (i % kKeepEvery != kKeepEvery - 1)
                std::free(std::exchange(blocks[std::size_t(i)], nullptr));
        }
        const qint64 freedButHeld = residentAnonymous();

        if (onPool) {
            heap_release::releaseSoon();
            // A second call while the first waits is served by it.
            heap_release::releaseSoon();
            QThreadPool::globalInstance()->waitForDone();
        } else {
            heap_release::releaseNow();
        }
        const qint64 released = residentAnonymous();
        for (void* block : blocks)
            std::free(block);

        // About 80 MB were freed in runs of 13 KB between the kept blocks.
        QVERIFY2(freedButHeld - released > 40 * 1024 * 1024,
                 qPrintable(QStringLiteral("resident %1 MB after the frees, %2 MB after the "
                                           "release")
                                .arg(freedButHeld >> 20)
                                .arg(released >> 20)));
    }
};

QTEST_GUILESS_MAIN(TestHeapRelease)
#include "test_heap_release.moc"
