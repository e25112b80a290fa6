/*
 * Tests the expense controller: adding, editing and deleting expenses, the timestamps and sync
 * flag they write, and the notices they show. The Costs fixture registers a CountingListener
 * before it builds the controller over the same registry, so tests can count how often the
 * listener is called. Among the three operations, only add is seen to call it. Failures are forced
 * with a trigger or a missing id and must report the reason without a success notice.
 */
#include "core/controllers/pengeluaran_controller.h"
#include "core/database/sql.h"
#include "core/kasir/transaction_listener.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Counts listener calls, so tests can check which operations trigger one.
struct CountingListener final : TransactionListener {
    int calls = 0;
    void triggerAfterTransaction() override { ++calls; }
};

// With no id given, the record counts as new. edit is given an id to pick the row.
Pengeluaran expense(const QString& deskripsi, qint64 nominal,
                    std::optional<qint64> id = std::nullopt) {
    Pengeluaran p;
    p.id_pengeluaran = id;
    p.deskripsi = deskripsi;
    p.nominal = nominal;
    return p;
}

struct Costs {
    TestEnv env;
    // Ownership passes to the registry in the constructor, and the raw pointer is kept only for
    // reading calls.
    CountingListener* listener = new CountingListener;
    PengeluaranController* controller = nullptr;
    Costs() {
        env.registry().put<TransactionListener>(std::unique_ptr<TransactionListener>(listener));
        controller = &env.registry().put(std::make_unique<PengeluaranController>(env.registry()));
    }
};

} // namespace

class TestPengeluaranController final : public QObject {
    Q_OBJECT
private slots:
    // A zero amount is accepted. The later entry comes first in the list, and each add calls the
    // listener once, so two calls.
    void addingStampsTheTimeAndAsksForAnUpload() {
        Costs c;
        c.controller->add(expense("Listrik", 350000));
        c.controller->add(expense("Gratis", 0));

        QCOMPARE(c.controller->pengeluaranList().size(), 2);
        QCOMPARE(c.controller->pengeluaranList()[0].deskripsi, QString("Gratis")); // newest first
        QCOMPARE(c.controller->pengeluaranList()[0].nominal, 0);
        // nominal > 0 picks the Listrik row, since the other entry is 0.
        const auto row = sql::selectOne(c.env.db(), "SELECT * FROM pengeluaran WHERE nominal > 0");
        QCOMPARE(row->value("created_at").toString(), c.env.clock().nowIso());
        QVERIFY(row->value("updated_at").isNull());
        QCOMPARE(row->value("is_synced").toLongLong(), 0);
        QCOMPARE(c.listener->calls, 2);
        QVERIFY(
            c.env.notifier().contains(Notifier::Kind::Sukses, "Pengeluaran berhasil ditambahkan"));
    }

    // Editing after the clock moves keeps created_at, sets updated_at to the new time and resets
    // is_synced from 1 to 0. The listener count stays at the 1 from add.
    void editingKeepsTheDayAndDoesNotUpload() {
        Costs c;
        c.controller->add(expense("Sewa", 1000000));
        const qint64 id = *c.controller->pengeluaranList().first().id_pengeluaran;
        const QString firstEntered = c.env.clock().nowIso();
        sql::exec(c.env.db(), "UPDATE pengeluaran SET is_synced = 1");
        c.env.clock().set(QDateTime(QDate(2024, 4, 1), QTime(9, 0)));

        c.controller->edit(expense("Sewa ruko", 1200000, id));

        const auto row = sql::selectOne(c.env.db(), "SELECT * FROM pengeluaran");
        QCOMPARE(row->value("deskripsi").toString(), QString("Sewa ruko"));
        QCOMPARE(row->value("nominal").toLongLong(), 1200000);
        QCOMPARE(row->value("created_at").toString(), firstEntered);
        QCOMPARE(row->value("updated_at").toString(), c.env.clock().nowIso());
        QCOMPARE(row->value("is_synced").toLongLong(), 0);
        QCOMPARE(c.listener->calls, 1);
        QVERIFY(c.env.notifier().contains(Notifier::Kind::Sukses, "Pengeluaran diperbarui"));
    }

    // The count of 1 comes from the add. Deleting adds no call.
    void deletingDoesNotUpload() {
        Costs c;
        c.controller->add(expense("Gaji", 2000000));
        c.controller->deletePengeluaran(*c.controller->pengeluaranList().first().id_pengeluaran);
        QVERIFY(c.controller->pengeluaranList().isEmpty());
        QCOMPARE(c.listener->calls, 1);
        QVERIFY(c.env.notifier().contains(Notifier::Kind::Sukses, "Pengeluaran dihapus"));
    }

    // The insert trigger makes add fail with its reason and no listener call. Editing id 42, which
    // was never stored, reports a not-found reason and no success notice.
    void failedWritesSayWhyAndClaimNoSuccess() {
        Costs c;
        sql::exec(c.env.db(), "CREATE TRIGGER t BEFORE INSERT ON pengeluaran "
                              "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
        c.controller->add(expense("Listrik", 1));
        QCOMPARE(c.env.notifier().last().kind, Notifier::Kind::Error);
        QVERIFY(c.env.notifier().last().message.startsWith(
            QStringLiteral("Gagal menambahkan pengeluaran: disk penuh")));
        QCOMPARE(c.listener->calls, 0);

        c.controller->edit(expense("Tidak ada", 5, 42));
        QCOMPARE(c.env.notifier().last().message,
                 QString("Gagal memperbarui pengeluaran: Pengeluaran tidak ditemukan"));
        QVERIFY(!c.env.notifier().contains(Notifier::Kind::Sukses, "Pengeluaran diperbarui"));
    }
};

QTEST_GUILESS_MAIN(TestPengeluaranController)
#include "test_pengeluaran_controller.moc"
