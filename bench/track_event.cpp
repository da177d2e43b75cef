// Tracking an analytics event on the main thread, as the game does at a level
// end: AdjustWrapper::SendEvent of a "level_end" event with its two parameters
// builds the generic attribution event ("event_name", "adid", "level_index",
// "total_play_time") and hands it to the attribution client, whose TrackEvent
// makes the record (id, sequence, time, JSON) and appends it as one line to the
// outbox's journal: one write() to a file opened for appending, no flush. That
// append is the only I/O on the main thread; the journal's flush and the rewrite
// of the outbox file (temporary file, fsync, rename, directory fsync) happen on
// the client's writer thread, and sending on its worker thread, both of which run
// beside this benchmark's timer without being inside it (no endpoint: the outbox
// only grows, as it does while the device is off-line).
//
// Side A: one TrackEvent through the wrapper (everything above).
// Side B: WriteFileAtomically of the outbox file's current bytes to another file
//         in the same directory: what one track cost the main thread when it
//         rewrote the outbox itself, for reference.
// Side C: three events tracked inside one AttributionBatch, as a level hook of
//         the game does (the records of one hook share one journal write); per hook.
// A, B and C alternate within each run, for outboxes holding 1, 100 and 500 (the
// limit: from then on each track also drops the oldest record) records. Each
// run times 20 tracks; the program prints min and median over 7 runs of the
// mean per event, and the heap allocations of one track (counted with a
// replaced operator new; the C library's own buffers are not counted).
// The figures depend on the file system of the data directory (printed).
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/services/AttributionClient.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/StoredSettings.h"
#include "services/AdjustWrapper.h"
#include "services/Analytics.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Pelor::HyperCasual::AdjustWrapper;
using Pelor::HyperCasual::Analytics;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    Engine::Log::SetStderrEnabled(false);
    const fs::path root = fs::temp_directory_path() / ("mercury-bench-track-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    struct statfs info{};
    statfs(root.c_str(), &info);
    std::printf("data directory %s (file system type 0x%lx)\n", root.c_str(), static_cast<unsigned long>(info.f_type));

    Engine::Scene scene("Bench");
    Engine::Scene::SetActive(&scene);
    AdjustWrapper* wrapper = scene.CreateGameObject("CpiKit")->AddComponent<AdjustWrapper>();
    const Analytics::Event event(Analytics::EventType::LevelEnd,
                                 {Analytics::Param("level_index", int64_t(3)), Analytics::Param("total_play_time", 12.5)});
    constexpr int kTracks = 20;
    constexpr int kRuns = 7;

    std::printf("%-8s %11s %11s %11s %11s %11s %11s %13s\n", "outbox", "A min us", "A med us", "B min us",
                "B med us", "C min us", "C med us", "allocs/track");
    for (size_t size : {size_t(1), size_t(100), size_t(500)}) {
        std::vector<double> a, b, c;
        long long allocations = 0;
        for (int run = 0; run < kRuns; ++run) {
            const fs::path dir = root / ("run-" + std::to_string(size) + "-" + std::to_string(run));
            Engine::StoredSettings settings(dir);
            Engine::AttributionClientOptions options;
            options.directory = dir;
            options.settings = &settings;
            options.outboxLimit = 500;
            Engine::AttributionClient::ResetInstance(options);
            wrapper->ManualStart();  // the session record: outbox of 1
            while (Engine::AttributionClient::Instance().PendingCount() < size) wrapper->SendEvent(event);
            double timeA = 0, timeB = 0, timeC = 0;
            std::string bytes, error;
            for (int i = 0; i < kTracks; ++i) {
                auto t0 = Clock::now();
                if (run == 0 && i == kTracks - 1) g_counting = true;
                wrapper->SendEvent(event);
                g_counting = false;
                auto t1 = Clock::now();
                Engine::ReadWholeFile(dir / "attribution-outbox.json", bytes, error);
                auto t2 = Clock::now();
                Engine::WriteFileAtomically(dir / "copy.json", bytes, error);
                auto t3 = Clock::now();
                {
                    Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
                    for (int k = 0; k < 3; ++k) wrapper->SendEvent(event);
                }
                auto t4 = Clock::now();
                timeA += std::chrono::duration<double, std::micro>(t1 - t0).count();
                timeB += std::chrono::duration<double, std::micro>(t3 - t2).count();
                timeC += std::chrono::duration<double, std::micro>(t4 - t3).count();
            }
            if (run == 0) allocations = g_allocations.exchange(0);
            a.push_back(timeA / kTracks);
            b.push_back(timeB / kTracks);
            c.push_back(timeC / kTracks);
        }
        std::printf("%-8zu %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %13lld\n", size,
                    *std::min_element(a.begin(), a.end()), Median(a), *std::min_element(b.begin(), b.end()), Median(b),
                    *std::min_element(c.begin(), c.end()), Median(c), allocations);
    }
    Engine::AttributionClient::ShutdownInstance();
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
