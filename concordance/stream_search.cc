#include "concordance/stream_search.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "concordance/concordance.h"
#include "dictionary/folding.h"
#include "dictionary/utf8.h"
#include "io/text_source.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

namespace {

bool is_ascii(const std::string& word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The words sought in one encoding, and where they are found.
struct Search {
  bool utf8;
  std::vector<SoughtWord> sought;
  std::vector<FoundInContext> found;
  std::string contexts;
};

// The window of the text held: its bytes from `base` on, read but for the
// words still to be looked at.
class Window {
 public:
  Window(std::vector<Search>& searches, unsigned context) : searches_(searches), context_(context) {
    std::vector<SoughtWord> all;
    for (const Search& search : searches_) all.insert(all.end(), search.sought.begin(), search.sought.end());
    may_start_ = first_bytes_of(all);
    for (const SoughtWord& one : all) shortest_ = std::min(shortest_, one.folded.size());
    // A word of one byte has any byte after it; else its second byte is
    // one that folds to a sought word's in either encoding.
    for (unsigned b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      for (const SoughtWord& one : all) {
        const auto wanted = static_cast<unsigned char>(one.folded.size() < 2 ? 0 : one.folded[1]);
        may_follow_[b] = may_follow_[b] || one.folded.size() < 2 || byte == wanted || fold_byte(byte) == wanted ||
                         // A UTF-8 capital's second byte, and a D0 folded to D1.
                         (b >= 0x90 && b <= 0xAF && (b + 0x20 == wanted || b - 0x20 == wanted)) ||
                         (b == 0xD0 && wanted == 0xD1);
      }
    }
    first_class_ = ByteClass(may_start_);
    second_class_ = ByteClass(may_follow_);
  }

  void add(const unsigned char* block, std::size_t size) { bytes_.insert(bytes_.end(), block, block + size); }

  /// Looks at the words whose context the window holds whole, or at all of
  /// them at the text's end, and then lets go of what no later word needs.
  void search(bool at_end) {
    const unsigned char* text = bytes_.data();
    std::size_t limit = bytes_.size();
    if (!at_end) {
      // The last word may go on in the next block; a word is looked at once
      // the words after it are all there.
      while (limit > 0 && !WORD_SEPARATORS[text[limit - 1]]) --limit;
      limit = std::max(scanned_, context_start(text, limit, context_));
    }
    find_words(scanned_, limit);
    // Cut after an ASCII byte, where no UTF-8 sequence goes on.
    counts_ = add_counts(counts_, count_utf8(text + counted_, limit - counted_));
    counted_ = limit;
    scanned_ = limit;
    if (at_end) return;
    const std::size_t keep = context_start(text, limit, context_);
    if (lines_to_ < keep) {
      line_ += static_cast<std::uint64_t>(std::count(text + lines_to_, text + keep, '\n'));
      lines_to_ = keep;
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(keep));
    base_ += keep;
    lines_to_ -= keep;
    counted_ -= keep;
    scanned_ -= keep;
  }

  Utf8Counts counts() const { return counts_; }

 private:
  static Utf8Counts add_counts(Utf8Counts a, Utf8Counts b) {
    a.well_formed += b.well_formed;
    a.ill_formed += b.ill_formed;
    return a;
  }

  // The words that start in [from, to), 64 bytes at a time: only those
  // whose first two bytes may be a word sought's are looked at. The window
  // starts at a word's start.
  void find_words(std::size_t from, std::size_t to) {
    constexpr std::size_t CHUNK = std::size_t{1} << 16;
    // Each mark has a word more, for the byte after the last.
    std::uint64_t separators[CHUNK / 64 + 1];
    std::uint64_t firsts[CHUNK / 64 + 1];
    std::uint64_t seconds[CHUNK / 64 + 1];
    const unsigned char* text = bytes_.data();
    for (std::size_t piece = from; piece < to; piece += CHUNK) {
      const std::size_t size = std::min(CHUNK, to - piece);
      const std::size_t words = (size + 63) / 64;
      // The second bytes are read one past the piece, where the window has
      // a byte (a word ends before the window does).
      const std::size_t second_size = std::min(size + 1, bytes_.size() - piece);
      mark_members(separator_class_, text + piece, size, separators);
      mark_members(first_class_, text + piece, size, firsts);
      mark_members(second_class_, text + piece, second_size, seconds);
      if (second_size <= words * 64) seconds[words] = ~std::uint64_t{0};
      bool after_separator = piece == 0 || WORD_SEPARATORS[text[piece - 1]];
      for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t separator = separators[w];
        std::uint64_t starts = ~separator & (separator << 1 | (after_separator ? 1 : 0)) & firsts[w] &
                               (seconds[w] >> 1 | seconds[w + 1] << 63);
        after_separator = (separator >> 63) != 0;
        // The bits past the end are set.
        if (w == size / 64) starts &= (std::uint64_t{1} << (size % 64)) - 1;
        for (; starts != 0; starts &= starts - 1) look_at(piece + w * 64 + static_cast<std::size_t>(std::countr_zero(starts)));
      }
    }
  }

  void look_at(std::size_t start) {
    const unsigned char* text = bytes_.data();
    const std::size_t size = bytes_.size();
    std::size_t end = start;
    while (end < size && !WORD_SEPARATORS[text[end]]) ++end;
    // Folding keeps a word's length, and a zero byte only shortens it.
    if (end - start < shortest_) return;
    // A zero byte cuts a word short, as it does in the dictionary.
    const void* zero = std::memchr(text + start, 0, end - start);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - (text + start)) : end - start;
    for (Search& search : searches_) {
      folded_.assign(reinterpret_cast<const char*>(text + start), length);
      fold_text_word(folded_, search.utf8);
      const auto* word = reinterpret_cast<const unsigned char*>(folded_.data());
      if (std::none_of(search.sought.begin(), search.sought.end(),
                       [&](const SoughtWord& one) { return is_sought(one, word, folded_.size()); })) {
        continue;
      }
      if (lines_to_ < start) {
        line_ += static_cast<std::uint64_t>(std::count(text + lines_to_, text + start, '\n'));
        lines_to_ = start;
      }
      const std::size_t left = context_start(text, start, context_);
      const std::size_t right = context_end(text, size, end, context_);
      FoundInContext found;
      found.line = line_;
      found.offset = base_ + start;
      found.at = search.contexts.size();
      found.size = right - left;
      search.contexts.append(reinterpret_cast<const char*>(text + left), right - left);
      found.word = start - left;
      found.word_end = end - left;
      search.found.push_back(std::move(found));
    }
  }

  std::vector<Search>& searches_;
  unsigned context_;
  ByteTable may_start_{};
  ByteTable may_follow_{};
  std::size_t shortest_ = SIZE_MAX;
  ByteClass separator_class_{WORD_SEPARATORS};
  ByteClass first_class_{may_start_};
  ByteClass second_class_{may_follow_};
  std::vector<unsigned char> bytes_;
  std::size_t base_ = 0;      // the text's offset of bytes_[0]
  std::size_t scanned_ = 0;   // the words that start before it were looked at
  std::size_t counted_ = 0;   // its bytes before it are in counts_
  std::size_t lines_to_ = 0;  // its line ends before it are in line_
  std::uint64_t line_ = 1;
  Utf8Counts counts_;
  std::string folded_;
};

}  // namespace

bool find_in_stream(TextSource& source, const std::vector<std::string>& given, unsigned context,
                    StreamedConcordance& result) {
  // Words of ASCII alone fold alike, and are found alike, in both encodings.
  const bool one_form = std::all_of(given.begin(), given.end(), is_ascii);
  std::vector<Search> searches;
  for (const bool utf8 : {true, false}) {
    if (!utf8 && one_form) break;
    Search search{utf8, {}, {}, {}};
    for (const std::string& word : given) search.sought.push_back(sought_word(word, {false, false, utf8}));
    searches.push_back(std::move(search));
  }
  Window window(searches, context);
  source.skip_byte_order_mark();
  const unsigned char* block;
  std::size_t size;
  while (source.next_block(&block, &size)) {
    window.add(block, size);
    window.search(false);
  }
  window.search(true);
  const Utf8Counts counts = window.counts();
  result.utf8 = decides_utf8(counts, source.left_out_mark() ? 1 : 0) || counts.ill_formed == 0;
  Search& kept = searches[one_form || result.utf8 ? 0 : 1];
  result.found = std::move(kept.found);
  result.contexts = std::move(kept.contexts);
  return !source.failed();
}
