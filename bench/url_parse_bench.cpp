// URL parsing throughput on a corpus of mail-application and web URLs, in
// wall-clock time like the Node figure that bench/url-throughput sets beside it.
// The corpus path comes from VELTO_URL_CORPUS (the build writes a default).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "casement/url/url.hpp"

namespace {

const std::vector<std::string>& corpus() {
  static const std::vector<std::string> lines = [] {
    const char* path = std::getenv("VELTO_URL_CORPUS");
    std::ifstream file(path != nullptr ? path : VELTO_DEFAULT_URL_CORPUS);
    std::vector<std::string> out;
    for (std::string line; std::getline(file, line);) {
      if (!line.empty()) out.push_back(line);
    }
    return out;
  }();
  return lines;
}

// Runs `work` on every URL of the corpus per iteration; figures are URLs a second.
template <class Work>
void over_corpus(benchmark::State& state, Work work) {
  const auto& urls = corpus();
  if (urls.empty()) {
    state.SkipWithError("empty corpus");
    return;
  }
  for (auto _ : state) {
    for (const auto& input : urls) work(input);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(urls.size()));
}

void BM_ParseCorpus(benchmark::State& state) {
  over_corpus(state, [](const std::string& input) {
    auto url = casement::url::Url::try_parse(input);
    benchmark::DoNotOptimize(url);
  });
}
BENCHMARK(BM_ParseCorpus)->MinTime(2.0)->UseRealTime();

// Parsing plus the serialisation, the work behind script's `new URL(s).href`.
void BM_ParseAndSerializeCorpus(benchmark::State& state) {
  over_corpus(state, [](const std::string& input) {
    auto url = casement::url::Url::try_parse(input);
    if (!url) return;
    std::string href = url->href();
    benchmark::DoNotOptimize(href);
  });
}
BENCHMARK(BM_ParseAndSerializeCorpus)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
