// Entry content: load, serialise and preview of a 1 MB document with 10,000
// formatted operations, next to a plain JSON parse and dump of the same text.
#include <benchmark/benchmark.h>

#include <string>

#include "core/content/document.h"
#include "core/content/stored_content.h"

namespace {

using tallowmere::content::Document;
using tallowmere::content::DocumentBuilder;
using tallowmere::content::Json;

// About 1 MB: 10,000 operations of inline formats, line formats and embeds,
// with some non-ASCII text.
const std::string& storedContent() {
  // Built on the first call and then shared. Callers fetch it before their timed loop, which keeps
  // the building out of the results.
  static const std::string content = [] {
    const Json inlineFormats[] = {
        {{"bold", true}},
        {{"italic", true}, {"color", "#FF2196F3"}},
        {{"link", "https://example.com/some/page"}},
        {{"font", "serif"}, {"size", "large"}},
    };
    const Json lineFormats[] = {{{"header", 1}}, {{"list", "bullet"}}, {{"blockquote", true}}};
    // The escapes are UTF-8 sequences of two and four bytes, so byte counts and character counts
    // differ in this text.
    const std::string words =
        "The quick brown fox jumps over the lazy dog; caf\xC3\xA9 na\xC3\xAFve \xF0\x9F\x98\x80 "
        "and rests. ";
    DocumentBuilder builder;
    for (int i = 0; i < 10000; ++i) {
      // Operations come in groups of ten: position 9 ends the line, position 4 may be an embed,
      // and the rest is text.
      switch (i % 10) {
        case 9:
          // The line formats take turns: operation 19 gives 19 / 10 % 3 = 1, a bullet.
          builder.text("\n", lineFormats[i / 10 % 3]);
          break;
        case 4:
          // True for 4, 104, 204 and so on, which makes 100 embeds; the other fours fall through
          // and become plain text.
          if (i % 100 == 4) {
            builder.embed({{"image", "/Users/me/Documents/media/" + std::to_string(i) + ".png"}});
            break;
          }
          [[fallthrough]];
        default:
          // Odd operations are formatted and even ones plain, so neighbouring runs never share the
          // same attributes. Operation 7 takes format 7 / 2 % 4 = 3, the font and size.
          builder.text(words, i % 2 ? inlineFormats[i / 2 % 4] : Json());
      }
    }
    std::string text = builder.build().serialize();
    return text;
  }();
  return content;
}

void BM_LoadDocument(benchmark::State& state) {
  const std::string& content = storedContent();
  for (auto _ : state) {
    auto loaded = tallowmere::content::loadDocument(content);
    benchmark::DoNotOptimize(loaded);
  }
  // Total bytes over all iterations, from which the library works out a rate that can be compared
  // with the plain JSON runs.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
  state.counters["bytes"] = static_cast<double>(content.size());
  // One more load, after the timed loop, just to report how many operations the document has.
  state.counters["ops"] =
      static_cast<double>(tallowmere::content::loadDocument(content).document.operations().size());
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
  // Loaded once outside the loop, so only writing the text is measured.
  const Document doc = tallowmere::content::loadDocument(storedContent()).document;
  for (auto _ : state) {
    std::string text = doc.serialize();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * storedContent().size()));
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

void BM_Preview(benchmark::State& state) {
  const std::string& content = storedContent();
  for (auto _ : state) {
    std::string preview = tallowmere::content::plainTextFromContent(content);
    benchmark::DoNotOptimize(preview);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond);

// A middle insertion into the large document, as typing does.
void BM_InsertTextMiddle(benchmark::State& state) {
  Document doc = tallowmere::content::loadDocument(storedContent()).document;
  for (auto _ : state) {
    // The document grows by one character a pass, so the middle is worked out again each time and
    // later passes handle slightly more text.
    doc.insertText(doc.length() / 2, "x");
  }
}
BENCHMARK(BM_InsertTextMiddle)->Unit(benchmark::kMicrosecond);

// The yardsticks: the JSON library alone on the same text.
template <typename JsonType>
void BM_JsonParse(benchmark::State& state) {
  const std::string& content = storedContent();
  for (auto _ : state) {
    // The value is made and destroyed within the pass, so freeing the tree is part of the time.
    // nlohmann::json sorts object keys while ordered_json keeps their order, hence a run for each.
    auto value = JsonType::parse(content);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK_TEMPLATE(BM_JsonParse, nlohmann::json)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JsonParse, nlohmann::ordered_json)->Unit(benchmark::kMillisecond);

template <typename JsonType>
void BM_JsonDump(benchmark::State& state) {
  // Parsed before the loop, so the parse doesn't count towards the dump.
  const auto value = JsonType::parse(storedContent());
  for (auto _ : state) {
    std::string text = value.dump();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * storedContent().size()));
}
BENCHMARK_TEMPLATE(BM_JsonDump, nlohmann::json)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JsonDump, nlohmann::ordered_json)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
