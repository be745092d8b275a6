// Random games on the headless platform over many seeds, each checked event by event as the
// soak does: how many ended with a winner, how many were quit, the longest game and the
// highest score, and how many games a second. Every game must end, whatever the input: a
// game that runs past the step limit, or any broken invariant, fails with its replay line.
// bench_games [--seeds N] [--games-per-seed N] [--first-seed N] [--jobs N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine.h"
#include "soak/soak.h"

using vantelo::test::Broken;
using vantelo::test::Soak;

namespace {

// What the seeds played so far add up to.
struct Tally {
    long ended = 0, quits = 0, failed = 0, longest = 0;
    unsigned long long longestSeed = 0, highestSeed = 0;
    double highest = 0;
};

}  // namespace

int main(int argc, char** argv) {
    long seeds = 2000, perSeed = 5;
    unsigned long long first = 1;
    int jobs = 6;  // a share of a machine that others use too
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc)
            seeds = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--games-per-seed") && i + 1 < argc)
            perSeed = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--first-seed") && i + 1 < argc)
            first = std::strtoull(argv[++i], nullptr, 0);
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            jobs = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_games [--seeds N] [--games-per-seed N] [--first-seed N] [--jobs N]\n");
            return 2;
        }
    }
    if (seeds < 1 || perSeed < 1 || jobs < 1) {
        std::fprintf(stderr, "bench_games: at least one seed, one game a seed and one job\n");
        return 2;
    }

    const std::string machine = bench::machineLine();
    // Each seed is a program of its own on its own headless platform; nothing is shared.
    Tally all;
    all.longestSeed = all.highestSeed = first;
    std::mutex lock;
    std::atomic<long> next{0};
    auto work = [&] {
        for (long i; (i = next++) < seeds;) {
            const unsigned long long seed = first + (unsigned long long)i;
            Soak soak(seed, perSeed);
            try {
                soak.play();
            } catch (const Broken& e) {
                std::lock_guard<std::mutex> hold(lock);
                // The first few in full; the count says how many more.
                if (++all.failed <= 3) std::fprintf(stderr, "bench_games: %s\n", e.what());
                continue;
            }
            std::lock_guard<std::mutex> hold(lock);
            all.ended += soak.finished();
            all.quits += soak.quits();
            if (soak.longestGame() > all.longest) all.longest = soak.longestGame(), all.longestSeed = seed;
            if (soak.highestScore() > all.highest) all.highest = soak.highestScore(), all.highestSeed = seed;
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < std::min<long>(jobs, seeds); ++t) workers.emplace_back(work);
    for (auto& w : workers) w.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("%s\n", machine.c_str());
    std::printf("seeds %llu to %llu, %ld games each, %d jobs\n", first, first + (unsigned long long)seeds - 1, perSeed,
                jobs);
    std::printf("ended with a winner: %ld of %ld; quit on the way: %ld; seeds failed: %ld\n", all.ended,
                seeds * perSeed, all.quits, all.failed);
    std::printf("longest game: %ld steps (seed %llu; the limit is %ld)\n", all.longest, all.longestSeed,
                vantelo::test::kStepsPerGameLimit);
    std::printf("highest score: %.0f (seed %llu)\n", all.highest, all.highestSeed);
    std::printf("%.0f games a second (%.1f s)\n", double(all.ended) / seconds, seconds);
    return all.failed ? 1 : 0;
}
