// Time per take-and-remove on a KeyedList, at 10,000 and 100,000 entries,
// as a whole run's draw does it: the entry at a random position is read,
// removed from its pool by position and from the other pool by key.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "common/KeyedList.h"

namespace {

double NanosecondsPerDraw(int count) {
    velbrook::KeyedList first;
    velbrook::KeyedList second;
    for (int i = 0; i < count; ++i) {
        const std::string path =
            "D:\\Music\\Artist " + std::to_string(i % 997) + "\\Track " + std::to_string(i) + ".mp3";
        first.Add(path, "\\" + path);
        second.Add(path, "\\" + path);
    }
    std::mt19937 random(42);
    const auto start = std::chrono::steady_clock::now();
    while (first.Count() > 0) {
        const auto position = std::uniform_int_distribution<std::int64_t>(1, first.Count())(random);
        second.Remove("\\" + first.Item(position));
        first.Remove(position);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / count;
}

}  // namespace

int main() {
    const double small = NanosecondsPerDraw(10000);
    const double large = NanosecondsPerDraw(100000);
    std::printf("%-28s %14s %14s %8s\n", "keyed list, per draw", "10,000", "100,000", "ratio");
    std::printf("%-28s %11.0f ns %11.0f ns %8.2f\n", "take + remove (pos and key)", small, large, large / small);
    std::printf("a walk of the list would give a ratio near 10; log n growth gives about 1.25\n");
    return 0;
}
