/*
 * Fills a new registry with in-memory platform services and a database helper. Each object is
 * handed to the registry, which owns it, and the returned reference is cast back to its concrete
 * type so TestEnv keeps typed pointers.
 */
#include "test_env.h"

#include "core/platform/clock.h"
#include "core/platform/notifier.h"
#include "core/platform/preferences.h"
#include "core/platform/print_sink.h"
#include "core/platform/secure_store.h"

TestEnv::TestEnv() : m_registry(std::make_unique<ServiceRegistry>()) {
    m_notifier = &static_cast<RecordingNotifier&>(
        m_registry->put<Notifier>(std::make_unique<RecordingNotifier>()));
    m_clock = &static_cast<PinnedClock&>(m_registry->put<Clock>(std::make_unique<PinnedClock>()));
    m_preferences = &static_cast<MemoryPreferences&>(
        m_registry->put<Preferences>(std::make_unique<MemoryPreferences>()));
    m_secureStore = &static_cast<MemorySecureStore&>(
        m_registry->put<SecureStore>(std::make_unique<MemorySecureStore>()));
    m_printSink = &static_cast<CapturingPrintSink&>(
        m_registry->put<PrintSink>(std::make_unique<CapturingPrintSink>()));
    // Put after the clock, whose pointer it takes; the database file sits in the temporary folder.
    m_db = &m_registry->put(std::make_unique<DatabaseHelper>(
        m_dir.filePath(QStringLiteral("pos_database.db")), m_clock));
}

TestEnv::~TestEnv() {
    m_registry->clear();
}
