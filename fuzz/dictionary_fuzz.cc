// The dictionary build on arbitrary text: the entries are exactly the distinct
// folded words in the order of their first occurrence, with their counts; the
// counts add up to the word count; the sorts give a stable sort's order; and a
// build whose k-th allocation fails leaves nothing behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "io/text_source.h"
#include "dictionaries.h"
#include "dictionary/dictionary.h"
#include "dictionary/sort.h"
#include "fake_host.h"
#include "reference.h"
#include "text_stats/counts.h"

namespace {

bool holds_no_storage(const Dictionary& d) { return d.words == nullptr && d.counts == nullptr && d.size == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece_size = (data[0] & 0x80) != 0 ? std::size_t{1} << 20 : 1 + data[0] % 64;
  const long fail_at = data[1];
  const std::string raw(reinterpret_cast<const char*>(data + 2), size - 2);
  // The plain way: the file's text decoded, split, folded and counted.
  const std::string text = reference::file_text(raw);
  const Entries expected = reference::dictionary_of(text);
  const std::uint64_t words = reference::count_words(text);

  Dictionary dictionary;
  // Tiny blocks put words across block edges; full ones take the fast paths.
  const std::size_t block_size = (data[0] & 0x40) != 0 ? TextReader::DEFAULT_BLOCK_SIZE : 1 + data[0] % 16;
  TextSource source(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, piece_size), block_size);
  if (build_dictionary(source, dictionary) != BUILD_DONE) std::abort();
  if (entries_of(dictionary) != expected) std::abort();

  TextSource again(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, piece_size));
  if (count_words(again) != words) std::abort();
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < dictionary.size; ++i) sum += static_cast<std::uint64_t>(dictionary.counts[i]);
  if (sum != words) std::abort();

  // Alphabetical, then by count descending: ties keep the alphabetical order.
  Entries sorted = expected;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
  });
  sort_dictionary(dictionary, ALPHA_ASCENDING);
  if (entries_of(dictionary) != sorted) std::abort();
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  sort_dictionary(dictionary, COUNT_DESCENDING);
  if (entries_of(dictionary) != sorted) std::abort();

  // The same text with one allocation failing: no dictionary and no leak, or,
  // when the build makes fewer allocations, the same dictionary.
  AllocationBudget budget{fail_at, 0};
  TextSource third(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, piece_size));
  Dictionary failed;
  bool built = build_dictionary(third, failed, &budget) == BUILD_DONE;
  if (built != (budget.made < fail_at || fail_at == 0)) std::abort();
  if (built ? entries_of(failed) != expected : !holds_no_storage(failed)) std::abort();
  return 0;
}
