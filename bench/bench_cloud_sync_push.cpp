// tarvo-cloud taking a till's backlog: 5,000 unsynced sales of 4 lines each, pushed to
// /api/v1/sync/push in batches of 500 (the program's batch size), one request after the other
// over loopback as the till sends them. Timed from building the first body to the last reply.
//
// Arg 0: the till's local ids are free on the service, so every sale keeps its id.
// Arg 1: another till already holds every one of those ids, so every sale gets a new one.
//
//   TARVO_BENCH_CLOUD=/path/to/tarvo-cloud   measure another build of the service

#include "cloud_bench_sales.h"
#include "cloud_bench_service.h"
#include "till/till_requests.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using cloud_bench::BlockingHttp;
using cloud_bench::CloudUnderTest;

constexpr int salesPerPush = 5000;
constexpr int linesPerSale = 4;
constexpr int batchSize = 500;
constexpr int productCount = 30;

// Pushes sales firstId... in batches; the longest batch in ms, or a negative number when a
// batch was refused.
double pushAll(BlockingHttp& till, const QByteArray& token, const QByteArray& installation,
               qint64 firstId, qint64& bodyBytes) {
    double longest = 0;
    for (int from = 0; from < salesPerPush; from += batchSize) {
        QJsonArray penjualan;
        for (int i = from; i < from + batchSize; ++i)
            penjualan.append(cloud_bench::tillSale(firstId + i, linesPerSale, productCount));
        const QByteArray body =
            QJsonDocument(tarvo::cloud::till::pushBody(penjualan)).toJson(QJsonDocument::Compact);
        bodyBytes = std::max<qint64>(bodyBytes, body.size());
        const auto started = std::chrono::steady_clock::now();
        const auto reply = till.exchange("POST", "/api/v1/sync/push", body, token,
                                         {{"X-Tarvo-Installation", installation}});
        longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - started)
                                        .count());
        if (!reply || reply->first != 200 ||
            QJsonDocument::fromJson(reply->second).object()["status"].toString() != "success")
            return -1;
    }
    return longest;
}

QByteArray newInstallation() {
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

void BM_PushFiveThousandSales(benchmark::State& state) {
    CloudUnderTest cloud;
    const cloud_bench::LoggedInTill logged =
        cloud_bench::startAndLogIn(cloud, {}, cloud_bench::productsJson(productCount));
    if (logged.error) {
        state.SkipWithError(logged.error);
        return;
    }
    BlockingHttp& till = *logged.http;
    const QByteArray& token = logged.token;
    const bool idsTaken = state.range(0) == 1;
    qint64 bodyBytes = 0;
    if (idsTaken && pushAll(till, token, newInstallation(), 1, bodyBytes) < 0) {
        state.SkipWithError("the other till's push was refused");
        return;
    }

    double longestBatch = 0;
    double totalSeconds = 0;
    qint64 round = 0;
    for (auto _ : state) {
        // Each round is a new till, so its sales are new to the service.
        const qint64 firstId = idsTaken ? 1 : 1 + round * salesPerPush;
        ++round;
        const auto started = std::chrono::steady_clock::now();
        const double longest = pushAll(till, token, newInstallation(), firstId, bodyBytes);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (longest < 0) {
            state.SkipWithError("a batch was refused");
            return;
        }
        longestBatch = std::max(longestBatch, longest);
        totalSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["sales_per_s"] = static_cast<double>(salesPerPush * round) / totalSeconds;
    state.counters["batch_max_ms"] = longestBatch;
    state.counters["body_kib"] = static_cast<double>(bodyBytes) / 1024.0;
}

} // namespace

BENCHMARK(BM_PushFiveThousandSales)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
