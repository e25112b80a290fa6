// tarvo-cloud under a login flood: how long a logged-in till waits for calculate-payment while
// 20 clients send wrong passwords for random e-mails as fast as the service answers them. The
// service runs as its own process with its production password cost (Argon2id interactive).
//
//   TARVO_BENCH_CLOUD=/path/to/tarvo-cloud   measure another build of the service

#include "bench_stats.h"
#include "cloud_bench_service.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

using cloud_bench::BlockingHttp;
using cloud_bench::CloudUnderTest;

constexpr int flooders = 20;

// Arg 0: the service as started by default. Arg 1: the per-address limit on failed logins
// lifted, so that every flood request costs a password check.
void BM_CalculatePaymentUnderLoginFlood(benchmark::State& state) {
    CloudUnderTest cloud;
    const QStringList options = state.range(0) == 1
                                    ? QStringList{"--max-failed-logins-per-address", "1000000"}
                                    : QStringList{};
    const cloud_bench::LoggedInTill logged = cloud_bench::startAndLogIn(
        cloud, options,
        R"([{"id_produk":1,"id_kategori":1,"nama_produk":"Gula","harga_jual":15000}])");
    if (logged.error) {
        state.SkipWithError(logged.error);
        return;
    }
    BlockingHttp& till = *logged.http;
    const QByteArray& token = logged.token;
    const QByteArray cart =
        R"({"diskon":0,"diterima":20000,"items":[{"id_produk":1,"jumlah":1,"harga_jual":15000}]})";

    std::atomic<bool> stop = false;
    std::atomic<long> floodReplies = 0;
    std::atomic<long> floodChecked = 0;
    std::vector<std::thread> flood;
    for (int i = 0; i < flooders; ++i) {
        flood.emplace_back([&, i] {
            BlockingHttp client(cloud.port());
            std::mt19937_64 random(static_cast<unsigned>(i));
            while (!stop) {
                const QByteArray body = R"({"email":"tamu)" + QByteArray::number(random()) +
                                        R"(@toko.test","password":"salah"})";
                const auto reply = client.exchange("POST", "/api/v1/login", body);
                if (!reply)
                    continue;
                ++floodReplies;
                if (reply->first == 401)
                    ++floodChecked;
            }
        });
    }
    // The flood is under way, and with the default limits the address has used up its
    // failed logins: what follows is the steady state an attack settles into.
    std::this_thread::sleep_for(std::chrono::seconds(5));

    std::vector<double> latenciesMs;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const auto reply = till.exchange("POST", "/api/v1/sync/calculate-payment", cart, token);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        if (!reply || reply->first != 200) {
            state.SkipWithError("calculate-payment failed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        latenciesMs.push_back(ms);
    }
    stop = true;
    for (std::thread& thread : flood)
        thread.join();

    if (latenciesMs.empty())
        return;
    state.counters["p50_ms"] = bench_stats::percentile(latenciesMs, 0.50);
    state.counters["p99_ms"] = bench_stats::percentile(latenciesMs, 0.99);
    state.counters["max_ms"] = bench_stats::percentile(latenciesMs, 1.0);
    state.counters["flood_replies"] = static_cast<double>(floodReplies);
    state.counters["flood_checked"] = static_cast<double>(floodChecked);
}

} // namespace

BENCHMARK(BM_CalculatePaymentUnderLoginFlood)
    ->Arg(0)
    ->Arg(1)
    // By time, not by count: a service that makes the till wait seconds still finishes.
    ->MinTime(5.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
