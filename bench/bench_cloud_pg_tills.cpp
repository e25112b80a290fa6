// tarvo-cloud for many shops: the tills of 50 stores push their backlog of 1,000 sales each at
// the same moment to two service processes that share one PostgreSQL database, then the
// database is counted to see that every sale is stored exactly once.
//
// A throw-away PostgreSQL server (initdb in a temporary folder, a free port) and both services
// on free ports of 127.0.0.1; each store gets its cashier with user-add and 30 products with
// product-add, as a provider sets a shop up. Each till logs in at "its" service (odd stores at
// the first, even at the second) and pushes its sales in the program's batches on one
// kept-alive connection. Some batches are also sent to the other service, as a till does whose
// reply was lost or that gave up waiting: half of those after the first reply came, half while
// the first service is still storing them. Both replies must agree. A push without a reply in
// the till's 60 s, or refused, goes again a second later, as the till's next sync would send
// it. The services are stopped before the count, so that nothing is still being stored.
//
//   bench_cloud_pg_tills [--stores N] [--sales N] [--batch N] [--retry-every N]
//
// Without PostgreSQL (Debian: postgresql, libqt6sql6-psql) it says so and ends with 0.

#include "bench_stats.h"
#include "cloud_bench_sales.h"
#include "cloud_bench_service.h"
#include "cloud_server_process.h"
#include "cloud_test_database.h"
#include "postgres_test_server.h"
#include "till/till_requests.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <array>
#include <atomic>
#include <cstdio>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench_stats::SteadyClock;
using cloud_bench::BlockingHttp;

constexpr int linesPerSale = 4;
constexpr int productCount = 30;
constexpr qint64 startingStock = 1000000;
const QString password = QStringLiteral("rahasia-kasir");
const QString schema = QStringLiteral("tarvo_bench");

struct Options {
    int stores = 50;
    int sales = 1000;
    // The program's batch of unsynced rows per request.
    int batch = 500;
    // One batch in this many also goes to the other service.
    int retryEvery = 4;
};

// Whether a batch also goes to the other service, and when.
enum class Again { No, AfterTheReply, WhileStoring };

// One store's till: what it sends and what the database must hold afterwards.
struct Till {
    QString store;
    QString email;
    int service = 0;
    QByteArray token;
    QByteArray installation;
    std::vector<QByteArray> bodies;
    std::vector<Again> again;
    qint64 total = 0;
    qint64 lines = 0;
    qint64 quantity = 0;
};

// One push's reply as the till judges it.
struct Reply {
    double ms = 0;
    bool answered = false;
    int status = 0;
    bool ok = false;
    QJsonObject ids;
    QString problem;
};

// What one till saw.
struct TillRun {
    std::vector<double> pushMs;  // the pushes the service took
    std::vector<double> againMs; // the same pushes at the other service
    int noReply = 0;             // pushes given up after the till's 60 s
    std::map<int, int> refused;  // pushes answered with an error, by status
    QStringList problems;        // what the till could not get stored, wrong answers
};

Reply push(BlockingHttp& http, const Till& till, const QByteArray& body) {
    const auto started = SteadyClock::now();
    const auto answer = http.exchange("POST", "/api/v1/sync/push", body, till.token,
                                      {{"X-Tarvo-Installation", till.installation}});
    Reply reply;
    reply.ms = bench_stats::millisecondsSince(started);
    if (!answer) {
        reply.problem = QStringLiteral("no reply");
        return reply;
    }
    reply.answered = true;
    reply.status = answer->first;
    const QJsonObject json = QJsonDocument::fromJson(answer->second).object();
    reply.ok = answer->first == 200 && json.value("status").toString() == "success";
    reply.ids = json.value("ids").toObject();
    if (!reply.ok)
        reply.problem = QStringLiteral("%1 %2")
                            .arg(answer->first)
                            .arg(QString::fromUtf8(answer->second.left(200)));
    return reply;
}

// A push that failed goes again, as the till's next sync sends whatever is still unsent (the
// till waits minutes; a second here).
constexpr int triesPerBatch = 5;
constexpr int pauseBeforeTryingAgainMs = 1000;

Reply pushUntilTaken(BlockingHttp& http, const Till& till, const QByteArray& body, TillRun& run) {
    Reply reply;
    for (int attempt = 0; attempt < triesPerBatch; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseBeforeTryingAgainMs));
        reply = push(http, till, body);
        if (reply.ok) {
            run.pushMs.push_back(reply.ms);
            return reply;
        }
        reply.answered ? ++run.refused[reply.status] : ++run.noReply;
    }
    return reply;
}

void runTill(const Till& till, const std::array<quint16, 2>& ports, std::latch& go, TillRun& run) {
    BlockingHttp http(ports[till.service]);
    const quint16 otherPort = ports[1 - till.service];
    go.arrive_and_wait();
    for (std::size_t b = 0; b < till.bodies.size(); ++b) {
        const QByteArray& body = till.bodies[b];
        const QString where = QStringLiteral("%1, batch %2").arg(till.store).arg(b + 1);
        // The other service on a connection of its own, as a till that moves to another
        // address of the service. Only its answer is judged: the till goes on with the first.
        const auto atOther = [&] {
            BlockingHttp other(otherPort);
            return push(other, till, body);
        };
        std::future<Reply> overlapping;
        if (till.again[b] == Again::WhileStoring)
            overlapping = std::async(std::launch::async, atOther);
        const Reply first = pushUntilTaken(http, till, body, run);
        if (!first.ok)
            run.problems.append(where + QStringLiteral(" never stored: ") + first.problem);
        if (till.again[b] == Again::No)
            continue;
        const Reply second = till.again[b] == Again::WhileStoring ? overlapping.get() : atOther();
        if (!second.ok) {
            second.answered ? ++run.refused[second.status] : ++run.noReply;
            continue;
        }
        run.againMs.push_back(second.ms);
        if (first.ok && first.ids != second.ids)
            run.problems.append(where + QStringLiteral(": the two services gave other ids"));
    }
}

std::optional<Options> readOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tills of many stores pushing sales at once to two tarvo-cloud processes on one "
        "PostgreSQL database."));
    parser.addHelpOption();
    const QCommandLineOption stores(QStringLiteral("stores"),
                                    QStringLiteral("Stores, one till each (50)."),
                                    QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption sales(QStringLiteral("sales"),
                                   QStringLiteral("Sales per till (1000)."), QStringLiteral("n"),
                                   QStringLiteral("1000"));
    const QCommandLineOption batch(QStringLiteral("batch"),
                                   QStringLiteral("Sales per request (500, the program's)."),
                                   QStringLiteral("n"), QStringLiteral("500"));
    const QCommandLineOption retry(
        QStringLiteral("retry-every"),
        QStringLiteral("Every n-th batch is also sent to the other service (4; 0: none)."),
        QStringLiteral("n"), QStringLiteral("4"));
    parser.addOptions({stores, sales, batch, retry});
    parser.process(app);
    Options options;
    bool ok[4] = {};
    options.stores = parser.value(stores).toInt(&ok[0]);
    options.sales = parser.value(sales).toInt(&ok[1]);
    options.batch = parser.value(batch).toInt(&ok[2]);
    options.retryEvery = parser.value(retry).toInt(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || options.stores < 1 || options.sales < 1 ||
        options.batch < 1 || options.retryEvery < 0) {
        std::fputs("bench_cloud_pg_tills: --stores, --sales and --batch take a positive number, "
                   "--retry-every zero or more\n",
                   stderr);
        return std::nullopt;
    }
    return options;
}

// The tills' bodies, built before the clock starts so that it times the service.
std::vector<Till> planTills(const Options& options) {
    std::vector<Till> tills(options.stores);
    int again = 0;
    for (int t = 0; t < options.stores; ++t) {
        Till& till = tills[t];
        till.store = QStringLiteral("Toko %1").arg(t + 1, 2, 10, QLatin1Char('0'));
        till.email = QStringLiteral("kasir%1@toko.test").arg(t + 1, 2, 10, QLatin1Char('0'));
        till.service = t % 2;
        till.installation = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        for (int from = 1; from <= options.sales; from += options.batch) {
            QJsonArray penjualan;
            for (int id = from; id < from + options.batch && id <= options.sales; ++id) {
                const QJsonObject sale = cloud_bench::tillSale(id, linesPerSale, productCount);
                till.total += sale.value("total_harga").toInteger();
                till.quantity += sale.value("total_item").toInteger();
                till.lines += sale.value("detail").toArray().size();
                penjualan.append(sale);
            }
            till.bodies.push_back(QJsonDocument(tarvo::cloud::till::pushBody(penjualan))
                                      .toJson(QJsonDocument::Compact));
            // Spread over the tills of both services, the two kinds taking turns.
            const int b = static_cast<int>(till.bodies.size()) - 1;
            if (options.retryEvery > 0 && (t + b) % options.retryEvery == 0)
                till.again.push_back(again++ % 2 == 0 ? Again::WhileStoring : Again::AfterTheReply);
            else
                till.again.push_back(Again::No);
        }
    }
    return tills;
}

// One store with its cashier and products, through the service's own commands; what went
// wrong, else empty.
QString setUpStore(const Till& till, const QString& database, const QString& productsFile) {
    const CloudServerProcess::Run user = CloudServerProcess::runToEnd(
        {QStringLiteral("--db"), database, QStringLiteral("user-add"), QStringLiteral("--email"),
         till.email, QStringLiteral("--name"), QStringLiteral("Kasir"), QStringLiteral("--level"),
         QStringLiteral("2"), QStringLiteral("--store"), till.store},
        password.toUtf8() + '\n');
    if (!user.finished || user.exitCode != 0)
        return QStringLiteral("user-add: ") + user.err.trimmed();
    const CloudServerProcess::Run products = CloudServerProcess::runToEnd(
        {QStringLiteral("--db"), database, QStringLiteral("product-add"), QStringLiteral("--store"),
         till.store, QStringLiteral("--json"), productsFile});
    if (!products.finished || products.exitCode != 0)
        return QStringLiteral("product-add: ") + products.err.trimmed();
    return {};
}

bool setUpStores(const QString& database, const std::vector<Till>& tills) {
    QTemporaryDir dir;
    QFile products(dir.filePath(QStringLiteral("products.json")));
    if (!dir.isValid() || !products.open(QIODevice::WriteOnly) ||
        products.write(cloud_bench::productsJson(productCount, startingStock)) < 0)
        return false;
    products.close();
    // A few stores at a time: each command is a process of its own that mostly waits for its
    // start and for the database.
    std::atomic<std::size_t> next{0};
    std::mutex guard;
    QStringList problems;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < tills.size(); i = next++) {
                const QString problem = setUpStore(tills[i], database, products.fileName());
                if (!problem.isEmpty()) {
                    const std::lock_guard lock(guard);
                    problems.append(tills[i].store + QStringLiteral(": ") + problem);
                }
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    for (const QString& problem : problems)
        std::fprintf(stderr, "%s\n", qUtf8Printable(problem));
    return problems.isEmpty();
}

QString accessLogOf(const QTemporaryDir& logs, std::size_t service) {
    return logs.filePath(QStringLiteral("access-%1.log").arg(service + 1));
}

// The requests in an access log the service answered with a server error.
int serverErrorsIn(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int errors = 0;
    while (!file.atEnd()) {
        if (QJsonDocument::fromJson(file.readLine()).object().value("status").toInt() >= 500)
            ++errors;
    }
    return errors;
}

// The fields of /proc/PID/stat after the command name (which is in brackets and may hold
// spaces): the state first, then the parent's id.
QList<QByteArray> statFields(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// CPU seconds a process has used so far (0 where unknown).
double cpuSeconds(const QList<QByteArray>& fields) {
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

double cpuSeconds(qint64 pid) {
    return cpuSeconds(statFields(pid));
}

// CPU seconds of a process and its children (PostgreSQL's server: one child per connection).
double familyCpuSeconds(qint64 parent) {
    double total = cpuSeconds(parent);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            total += cpuSeconds(fields);
    }
    return total;
}

// What the database holds per store, against what the tills sent. Prints each store that
// differs; true when none does.
bool storedOnce(const QString& database, const std::vector<Till>& tills, int salesPerTill) {
    struct Held {
        qint64 sales = 0;
        qint64 localIds = 0;
        qint64 total = 0;
        qint64 firstId = 0;
        qint64 lastId = 0;
        qint64 lines = 0;
        qint64 lineTotal = 0;
        qint64 stock = 0;
    };
    std::map<QString, Held> held;
    const QString connection = QStringLiteral("bench-check");
    QString failure;
    {
        QSqlDatabase db = cloud_test_database::connect(database, connection);
        const auto each = [&](const QString& sql, auto&& take) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                failure = q.lastError().text();
                return;
            }
            while (q.next())
                take(held[q.value(0).toString()], q);
        };
        each(QStringLiteral("SELECT st.name, COUNT(*), COUNT(DISTINCT s.local_id),"
                            " SUM(s.total_harga), MIN(s.id), MAX(s.id)"
                            " FROM store_sales s JOIN stores st ON st.id = s.store_id"
                            " GROUP BY st.name"),
             [](Held& h, const QSqlQuery& q) {
                 h.sales = q.value(1).toLongLong();
                 h.localIds = q.value(2).toLongLong();
                 h.total = q.value(3).toLongLong();
                 h.firstId = q.value(4).toLongLong();
                 h.lastId = q.value(5).toLongLong();
             });
        each(QStringLiteral("SELECT st.name, COUNT(*), SUM(l.subtotal)"
                            " FROM store_sale_lines l JOIN stores st ON st.id = l.store_id"
                            " GROUP BY st.name"),
             [](Held& h, const QSqlQuery& q) {
                 h.lines = q.value(1).toLongLong();
                 h.lineTotal = q.value(2).toLongLong();
             });
        each(QStringLiteral("SELECT st.name, SUM(p.stok)"
                            " FROM store_products p JOIN stores st ON st.id = p.store_id"
                            " GROUP BY st.name"),
             [](Held& h, const QSqlQuery& q) { h.stock = q.value(1).toLongLong(); });
    }
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "cannot read the database: %s\n", qUtf8Printable(failure));
        return false;
    }

    bool all = true;
    for (const Till& till : tills) {
        const Held h = held[till.store];
        // A new store keeps every sale under the till's own id.
        const bool right = h.sales == salesPerTill && h.localIds == salesPerTill &&
                           h.firstId == 1 && h.lastId == salesPerTill && h.total == till.total &&
                           h.lines == till.lines && h.lineTotal == till.total &&
                           h.stock == productCount * startingStock - till.quantity;
        if (!right) {
            all = false;
            std::printf("  %s: %lld sales (%lld local ids, ids %lld..%lld), total %lld, %lld "
                        "lines of %lld, stock %lld; sent %d sales, total %lld, %lld lines, "
                        "stock should be %lld\n",
                        qUtf8Printable(till.store), h.sales, h.localIds, h.firstId, h.lastId,
                        h.total, h.lines, h.lineTotal, h.stock, salesPerTill, till.total,
                        till.lines, productCount * startingStock - till.quantity);
        }
    }
    return all;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = readOptions(app);
    if (!options)
        return 2;
    if (const QString reason = PostgresTestServer::unavailableReason(); !reason.isEmpty()) {
        std::printf("SKIP: no PostgreSQL server can be started here: %s\n", qUtf8Printable(reason));
        return 0;
    }

    const auto setupStarted = SteadyClock::now();
    PostgresTestServer postgres;
    QString problem;
    if (!postgres.start() || !PostgresTestServer::createSchema(postgres.port(), schema, &problem)) {
        std::fprintf(stderr, "PostgreSQL: %s%s\n", qUtf8Printable(postgres.errorString()),
                     qUtf8Printable(problem));
        return 1;
    }
    const QString database = PostgresTestServer::uri(postgres.port(), schema);
    std::vector<Till> tills = planTills(*options);

    std::array<CloudServerProcess, 2> services;
    for (CloudServerProcess& service : services)
        service.useDatabase(database);
    // Cheap password hashes (for the commands too): logging in is not what is measured.
    qputenv("TARVO_CLOUD_FAST_HASH", "1");
    if (!setUpStores(database, tills))
        return 1;
    QTemporaryDir logs;
    std::array<quint16, 2> ports{};
    for (std::size_t i = 0; i < services.size(); ++i) {
        // All tills come from 127.0.0.1 here, where real shops come from addresses of their
        // own. The access log goes to a file, as a provider keeps it.
        const QStringList serveOptions{QStringLiteral("--max-connections-per-address"),
                                       QString::number(2 * options->stores + 8),
                                       QStringLiteral("--access-log"), accessLogOf(logs, i)};
        if (!services[i].start(serveOptions)) {
            std::fprintf(stderr, "tarvo-cloud: %s\n", qUtf8Printable(services[i].errorString()));
            return 1;
        }
        ports[i] = static_cast<quint16>(services[i].origin().port());
    }
    for (Till& till : tills) {
        BlockingHttp http(ports[till.service]);
        till.token = http.login(till.email.toUtf8(), password.toUtf8());
        if (till.token.isEmpty()) {
            std::fprintf(stderr, "%s could not log in\n", qUtf8Printable(till.store));
            return 1;
        }
    }
    const double setupSeconds = bench_stats::millisecondsSince(setupStarted) / 1000.0;

    std::printf("%d tills of %d stores, %d sales of %d lines each in batches of %d, to two "
                "tarvo-cloud processes on one PostgreSQL database\n",
                options->stores, options->stores, options->sales, linesPerSale, options->batch);
    std::printf("set-up (server, stores, products, services, logins): %.1f s\n", setupSeconds);
    std::fflush(stdout);

    std::vector<TillRun> runs(tills.size());
    std::latch go(static_cast<std::ptrdiff_t>(tills.size()) + 1);
    std::vector<std::thread> threads;
    threads.reserve(tills.size());
    for (std::size_t t = 0; t < tills.size(); ++t)
        threads.emplace_back(runTill, std::cref(tills[t]), std::cref(ports), std::ref(go),
                             std::ref(runs[t]));
    const double loadBefore = bench_stats::loadAverage();
    const double cpuBefore =
        cpuSeconds(services[0].processId()) + cpuSeconds(services[1].processId());
    const double postgresCpuBefore = familyCpuSeconds(postgres.serverProcessId());
    const auto started = SteadyClock::now();
    go.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = bench_stats::millisecondsSince(started) / 1000.0;
    const double serviceCpu =
        cpuSeconds(services[0].processId()) + cpuSeconds(services[1].processId()) - cpuBefore;
    const double postgresCpu = familyCpuSeconds(postgres.serverProcessId()) - postgresCpuBefore;
    const double loadAfter = bench_stats::loadAverage();

    // Stopped (each finishes the request in hand) before the count, so that nothing a till
    // gave up on is still being stored while the database is read.
    for (CloudServerProcess& service : services)
        service.stop();

    std::vector<double> pushMs;
    std::vector<double> againMs;
    int noReply = 0;
    std::map<int, int> refused;
    QStringList problems;
    for (const TillRun& run : runs) {
        pushMs.insert(pushMs.end(), run.pushMs.begin(), run.pushMs.end());
        againMs.insert(againMs.end(), run.againMs.begin(), run.againMs.end());
        noReply += run.noReply;
        for (const auto& [status, count] : run.refused)
            refused[status] += count;
        problems += run.problems;
    }
    const qint64 sales = qint64(options->stores) * options->sales;
    std::printf("pushes taken: %zu, and %zu of them again at the other service\n", pushMs.size(),
                againMs.size());
    QStringList refusals;
    for (const auto& [status, count] : refused)
        refusals.append(QStringLiteral("%1 × %2").arg(count).arg(status));
    std::printf("pushes that failed and went again: %d without a reply in 60 s, refused: %s\n",
                noReply,
                refusals.isEmpty() ? "none" : qUtf8Printable(refusals.join(QStringLiteral(", "))));
    std::printf("wall time: %.2f s\n", seconds);
    std::printf("sales per second: %.0f\n", double(sales) / seconds);
    std::printf("push latency ms: p50 %.0f, p90 %.0f, p99 %.0f, max %.0f\n",
                bench_stats::percentile(pushMs, 0.5), bench_stats::percentile(pushMs, 0.9),
                bench_stats::percentile(pushMs, 0.99), bench_stats::percentile(pushMs, 1.0));
    if (!againMs.empty())
        std::printf("the same push at the other service, ms: p50 %.0f, max %.0f\n",
                    bench_stats::percentile(againMs, 0.5), bench_stats::percentile(againMs, 1.0));
    std::printf("CPU: the two services %.1f s, PostgreSQL %.1f s (%.0f %% of the machine's %d "
                "cores over the run)\n",
                serviceCpu, postgresCpu,
                100.0 * (serviceCpu + postgresCpu) / seconds / std::thread::hardware_concurrency(),
                std::thread::hardware_concurrency());
    std::printf("load average: %.1f before, %.1f after\n", loadBefore, loadAfter);

    const int serverErrors =
        serverErrorsIn(accessLogOf(logs, 0)) + serverErrorsIn(accessLogOf(logs, 1));
    std::printf("server errors in the access logs: %d\n", serverErrors);
    for (const QString& line : problems.mid(0, 20))
        std::printf("  %s\n", qUtf8Printable(line));
    if (problems.size() > 20)
        std::printf("  ... and %lld more\n", static_cast<long long>(problems.size() - 20));
    const bool once = storedOnce(database, tills, options->sales);
    std::printf("every sale stored once (count, ids, totals, lines and stock per store): %s\n",
                once ? "yes" : "NO");
    return problems.isEmpty() && once && serverErrors == 0 ? 0 : 1;
}
