// tarvo-cloud answering "/api/v1/ai/chat" for the one-year shop of gen_shop (100,000 products,
// about 110,000 sales with 500,000 lines, a year of purchases and expenses), synchronised into
// the service: one benchmark per kind of question, each a whole request over loopback from a
// logged-in till to the built-in answer (no outside model).
//
// The service runs in this process on a thread of its own, with its clock pinned to noon of the
// shop's last day (30 Nov 2026 in Jakarta), so "today" and "this month" hold a full day and
// month of trade. The service's database is made once from the generated shop through the
// service's own sync reading and storage (as "/sync/push-all" stores a till's batches) and kept
// beside it in TARVO_BENCH_DATA.
//
//   TARVO_BENCH_DATA=$HOME/.cache/tarvo-bench build/default/bench/bench_ai_chat

#include "cloud_bench_service.h"
#include "cloud_shop.h"

#include "auth/password_hasher.h"
#include "common/clock.h"
#include "http/cloud_server.h"
#include "storage/cloud_database.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QThread>

#include <pthread.h>

#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <stdexcept>

namespace {

using namespace tarvo::cloud;

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return cloud_shop::lastDayNoon(); }
};

const FixedClock fixedClock;

// The service on a thread of its own (its database connection belongs to that thread), so the
// blocking client can wait on this one.
class ServiceThread final : public QThread {
public:
    explicit ServiceThread(QString file) : m_file(std::move(file)) {}
    ~ServiceThread() override {
        quit();
        wait();
    }

    quint16 startAndWait() {
        start();
        return m_port.get_future().get();
    }

    // Processor time the service's thread has used so far, in milliseconds: on a busy machine
    // it says what a request costs better than the time it takes.
    double cpuMs() const {
        timespec spent{};
        clock_gettime(m_cpuClock, &spent);
        return static_cast<double>(spent.tv_sec) * 1e3 + static_cast<double>(spent.tv_nsec) / 1e6;
    }

protected:
    void run() override {
        quint16 port = 0;
        pthread_getcpuclockid(pthread_self(), &m_cpuClock);
        try {
            CloudDatabase database(m_file);
            database.open();
            const PasswordHasher hasher(PasswordHasher::Strength::Minimal);
            CloudServer server(database, hasher, fixedClock);
            port = server.listen(QHostAddress::LocalHost, 0);
            m_port.set_value(port);
            if (port != 0)
                exec();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the service failed: %s\n", error.what());
            if (port == 0)
                m_port.set_value(0);
        }
    }

private:
    QString m_file;
    std::promise<quint16> m_port;
    clockid_t m_cpuClock = CLOCK_THREAD_CPUTIME_ID;
};

struct Session {
    std::unique_ptr<ServiceThread> service;
    std::unique_ptr<cloud_bench::BlockingHttp> http;
    QByteArray token;
    QString productName; // one of the 100,000, for the product questions
    std::string error;
};

Session& session() {
    static Session s = [] {
        Session made;
        try {
            const QString file = cloud_shop::databaseFile();
            {
                CloudDatabase peek(file);
                peek.open();
                QSqlQuery q = peek.exec(QStringLiteral(
                    "SELECT nama_produk FROM store_products WHERE id_produk = 54321"));
                made.productName = q.next() ? q.value(0).toString() : QString();
            }
            made.service = std::make_unique<ServiceThread>(file);
            const quint16 port = made.service->startAndWait();
            if (port == 0)
                throw std::runtime_error("the service did not listen");
            made.http = std::make_unique<cloud_bench::BlockingHttp>(port);
            made.token = made.http->login(cloud_shop::ownerEmail.toUtf8(),
                                          cloud_shop::ownerPassword.toUtf8());
            if (made.token.isEmpty())
                throw std::runtime_error("the owner could not log in");
        } catch (const std::exception& error) {
            made.error = error.what();
        }
        return made;
    }();
    return s;
}

void askRepeatedly(benchmark::State& state, const QString& question) {
    Session& s = session();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    QString message = question;
    message.replace(QStringLiteral("{produk}"), s.productName);
    const QByteArray body =
        QJsonDocument(QJsonObject{{"message", message}, {"history", QJsonArray()}})
            .toJson(QJsonDocument::Compact);
    QString reply;
    const double cpuBefore = s.service->cpuMs();
    for (auto _ : state) {
        const auto answer = s.http->exchange("POST", "/api/v1/ai/chat", body, s.token);
        if (!answer || answer->first != 200) {
            state.SkipWithError("the question was refused");
            return;
        }
        reply = QJsonDocument::fromJson(answer->second)["data"]["reply"].toString();
    }
    state.counters["service_cpu_ms"] =
        (s.service->cpuMs() - cpuBefore) / static_cast<double>(state.iterations());
    state.SetLabel(reply.left(60).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString());
}

const std::pair<const char*, const char*> questions[] = {
    {"revenue_today", "Berapa omzet hari ini?"},
    {"revenue_month", "Penjualan bulan ini"},
    {"profit_today", "Berapa laba hari ini?"},
    {"profit_month", "Laba bulan ini"},
    {"best_sellers_month", "Produk terlaris"},
    {"slow_sellers_month", "Produk apa yang kurang laku bulan ini?"},
    {"low_stock", "Stok menipis"},
    {"supplier_debts", "Hutang supplier"},
    {"product_named", "Berapa harga {produk}?"},
    {"product_appended", "berapa stoknya? (produk: {produk})"},
    {"product_unknown", "berapa harga pizza keju?"},
    {"how_to", "Bagaimana cara mencetak nota?"},
    {"full_analysis", "Analisis lengkap"},
    {"fallback", "Siapa pemenang piala dunia?"},
};

const bool registered = [] {
    for (const auto& [name, question] : questions) {
        const QString text = QString::fromUtf8(question);
        benchmark::RegisterBenchmark(
            (std::string("BM_AiChat/") + name).c_str(),
            [text](benchmark::State& state) { askRepeatedly(state, text); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
    return true;
}();

} // namespace
