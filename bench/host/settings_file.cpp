// What the safe settings file costs and saves, against the old in-place way:
//  - save: truncate-and-write in place (no flush) vs save_settings (temporary
//    file, fsync, rename, folder fsync), per menu choice;
//  - load of a 100 MB file: reading it whole, as the old loader did, vs
//    load_settings, which refuses it from its size.
// Rounds run interleaved (A, B, B, A, ...) on the same folder so that load
// from other work on the machine falls on both; the output is the ratio B/A
// of each round's median, with its spread. Build and run with
// bench/host/settings-file.sh after building the program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double median_ms(const std::function<void()>& work, int repeats) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void compare(const char* what, const std::function<void()>& old_way,
             const std::function<void()>& new_way, int rounds, int repeats) {
  std::vector<double> old_ms, new_ms, ratios;
  for (int round = 0; round < rounds; ++round) {
    // A, B, B, A: each variant goes first every other round.
    const bool old_first = round % 2 == 0;
    const double first = median_ms(old_first ? old_way : new_way, repeats);
    const double second = median_ms(old_first ? new_way : old_way, repeats);
    const double old_time = old_first ? first : second;
    const double new_time = old_first ? second : first;
    old_ms.push_back(old_time);
    new_ms.push_back(new_time);
    ratios.push_back(new_time / old_time);
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(old_ms.begin(), old_ms.end());
  std::sort(new_ms.begin(), new_ms.end());
  std::printf("%-34s new/old %8.3g  (rounds %.3g .. %.3g)   old %.3f ms, new %.3f ms (medians)\n",
              what, ratios[ratios.size() / 2], ratios.front(), ratios.back(),
              old_ms[old_ms.size() / 2], new_ms[new_ms.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 8;
  std::string pattern = (fs::temp_directory_path() / "petalune-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return 1;
  const fs::path folder = pattern;
  const fs::path path = folder / "settings.json";
  petalune::AppSettings settings{true, "magic", "play"};

  compare(
      "save one choice",
      [&] {
        settings.night = !settings.night;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << petalune::format_settings(settings);
      },
      [&] {
        settings.night = !settings.night;
        petalune::save_settings(path, settings);
      },
      rounds, 50);

  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << petalune::format_settings(settings) << std::string(100'000'000, ' ');
  }
  compare(
      "load a 100 MB settings.json",
      [&] {
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        if (petalune::parse_settings(text).mode.empty())
          std::abort();
      },
      [&] {
        if (petalune::load_settings(path).mode.empty())
          std::abort();
      },
      rounds, 3);

  fs::remove_all(folder);
}
