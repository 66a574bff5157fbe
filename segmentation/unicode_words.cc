#include "segmentation/unicode_words.h"

#include "dictionary/dictionary.h"

std::size_t unicode_piece_limit = std::size_t{1} << 30;
std::size_t unicode_part_size = std::size_t{1} << 20;

#if !defined(TEXTAN_HAVE_ICU)

bool unicode_available() { return false; }

UnicodeStatus unicode_count_words(const unsigned char*, std::size_t, UnicodeEncoding, std::uint64_t*, unsigned) {
  return UNICODE_FAILED;
}

UnicodeStatus unicode_count_sentences(const unsigned char*, std::size_t, UnicodeEncoding, std::uint64_t*, unsigned) {
  return UNICODE_FAILED;
}

UnicodeStatus unicode_build_dictionary(const unsigned char*, std::size_t, UnicodeEncoding, Dictionary& result,
                                       AllocationBudget*, unsigned) {
  release_dictionary(result);
  return UNICODE_FAILED;
}

#else

#include <cstring>
#include <memory>
#include <vector>

#include "dictionary/entry_table.h"
#include "dictionary/word_hash.h"
#include "host/host.h"
#include "segmentation/icu_text.h"
#include "segmentation/unicode_parts.h"

namespace {

// ---- The words and the sentences of a part -------------------------------------

// What a thread segments its parts with: its own break iterators, since ICU's
// are not to be shared, kept from part to part.
struct Segmenter {
  IteratorPointer words = open_iterator(UBRK_WORD);
  IteratorPointer sentences = open_iterator(UBRK_SENTENCE);
  bool ready() const { return words != nullptr && sentences != nullptr; }
};

// A sentence is counted at its first letter or digit that lies in a word:
// the word iterator is asked only there, not over the whole piece.
UnicodeStatus count_sentences_of_piece(const unsigned char* text, std::size_t from, std::size_t end,
                                       std::size_t size, UnicodeEncoding encoding, Segmenter& segmenter,
                                       std::uint64_t* count) {
  OpenPiece open;
  const UnicodeStatus opened = open.open(text, from, end, size, encoding, SINGLE_LINE_ENDS_AS_BLANKS);
  if (opened != UNICODE_DONE) return opened;
  UBreakIterator* const by_sentence = segmenter.sentences.get();
  UBreakIterator* const by_word = segmenter.words.get();
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setUText(by_sentence, open.text(), &status);
  ubrk_setUText(by_word, open.text(), &status);
  if (U_FAILURE(status)) return UNICODE_FAILED;
  const unsigned char* piece = open.bytes();
  int32_t start = ubrk_first(by_sentence);
  for (int32_t stop = ubrk_next(by_sentence); stop != UBRK_DONE; start = stop, stop = ubrk_next(by_sentence)) {
    for (int32_t at = find_letter_or_digit(piece, start, stop, encoding); at < stop;
         at = find_letter_or_digit(piece, at, stop, encoding)) {
      const int32_t word_end = ubrk_following(by_word, at);
      if (ubrk_getRuleStatus(by_word) >= UBRK_WORD_NONE_LIMIT) {
        ++*count;
        break;
      }
      at = word_end == UBRK_DONE ? stop : word_end;
    }
  }
  return UNICODE_DONE;
}

// Adds up into `total` what count_part(part, segmenter, &count) counts in
// each part, on the threads. Each part counts apart from the others, whose
// counts share its cache line.
template <typename CountPart>
UnicodeStatus count_in_parts(const std::vector<TextPart>& parts, unsigned jobs, std::uint64_t* total,
                             CountPart count_part) {
  std::vector<std::uint64_t> counts(parts.size());
  const UnicodeStatus status = run_parts<Segmenter>(parts.size(), jobs, [&](std::size_t k, Segmenter& segmenter) {
    if (!segmenter.ready()) return UNICODE_FAILED;
    std::uint64_t count = 0;
    const UnicodeStatus counted = count_part(parts[k], segmenter, &count);
    counts[k] = count;
    return counted;
  });
  if (status != UNICODE_DONE) return status;
  for (std::uint64_t count : counts) *total += count;
  return UNICODE_DONE;
}

// ---- The dictionary of a part -----------------------------------------------------

// The entries of one part, in the order of their first occurrence in it;
// a cache line of its own, as its index is written at every word.
struct alignas(64) PartDictionary {
  explicit PartDictionary(AllocationBudget* budget) : table(entries, budget) {}
  PartDictionary(const PartDictionary&) = delete;
  PartDictionary& operator=(const PartDictionary&) = delete;

  UnicodeStatus start(std::uint64_t seed) {
    const bool started = table.start(seed) == BUILD_DONE && table.start_counts() == BUILD_DONE;
    return started ? UNICODE_DONE : UNICODE_NO_MEMORY;
  }

  UnicodeStatus add(const unsigned char* word, std::size_t bytes, WordFolder& folder) {
    const UnicodeStatus folded = folder.fold(word, bytes);
    if (folded != UNICODE_DONE) return folded;
    // No word holds a zero byte: U+0000 is no letter, so it ends a word.
    const std::size_t length = folder.folded_length();
    const std::uint32_t hash = hash_word(folder.folded(), length, table.index.key);
    return table.count(folder.folded(), length, hash) == BUILD_DONE ? UNICODE_DONE : UNICODE_NO_MEMORY;
  }

  // Takes in the entries of a later part after its own, and lets that part's
  // go: each entry keeps its place of first occurrence, and an entry of both
  // its place here. A stored word is readable in eights, as count() reads it.
  UnicodeStatus take_in(PartDictionary& later) {
    const Dictionary& d = later.entries;
    for (std::size_t i = 0; i < d.size; ++i) {
      const auto* word = reinterpret_cast<const unsigned char*>(d.words[i]);
      const std::size_t length = std::strlen(d.words[i]);
      const std::uint32_t hash = hash_word(word, length, table.index.key);
      if (table.count(word, length, hash, d.counts[i]) != BUILD_DONE) return UNICODE_NO_MEMORY;
    }
    later.table.index.release();
    release_dictionary(later.entries);
    return UNICODE_DONE;
  }

  Dictionary entries;
  EntryTable table;
};

}  // namespace

bool unicode_available() { return true; }

UnicodeStatus unicode_count_words(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                  std::uint64_t* words, unsigned jobs) {
  *words = 0;
  if (!character_tables_ready()) return UNICODE_FAILED;
  const std::vector<std::size_t> pieces = piece_ends(text, size, encoding, LINE_ENDS_AS_THEY_ARE);
  const std::vector<TextPart> parts = parts_of(text, size, pieces, jobs, CUT_AFTER_LINE_ENDS, 3);
  return count_in_parts(parts, jobs, words, [&](const TextPart& part, Segmenter& segmenter, std::uint64_t* count) {
    return for_each_piece_of(part, pieces, [&](std::size_t from, std::size_t end) {
      return for_each_word_of_piece(text, from, end, size, encoding, segmenter.words.get(),
                                    [&](std::size_t, std::size_t) {
                                      ++*count;
                                      return UNICODE_DONE;
                                    });
    });
  });
}

UnicodeStatus unicode_count_sentences(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                      std::uint64_t* sentences, unsigned jobs) {
  *sentences = 0;
  if (!character_tables_ready()) return UNICODE_FAILED;
  const std::vector<std::size_t> pieces = piece_ends(text, size, encoding, SINGLE_LINE_ENDS_AS_BLANKS);
  const std::vector<TextPart> parts = parts_of(text, size, pieces, jobs, CUT_AT_PIECE_ENDS, 3);
  return count_in_parts(parts, jobs, sentences, [&](const TextPart& part, Segmenter& segmenter, std::uint64_t* count) {
    return for_each_piece_of(part, pieces, [&](std::size_t from, std::size_t end) {
      return count_sentences_of_piece(text, from, end, size, encoding, segmenter, count);
    });
  });
}

UnicodeStatus unicode_build_dictionary(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                       Dictionary& result, AllocationBudget* budget, unsigned jobs) {
  release_dictionary(result);
  if (!character_tables_ready()) return UNICODE_FAILED;
  const std::vector<std::size_t> pieces = piece_ends(text, size, encoding, LINE_ENDS_AS_THEY_ARE);
  const std::vector<TextPart> parts = parts_of(text, size, pieces, jobs, CUT_AFTER_LINE_ENDS, 1);
  std::vector<std::unique_ptr<PartDictionary>> dictionaries(parts.size());
  std::vector<std::uint64_t> seeds(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    dictionaries[k] = std::make_unique<PartDictionary>(budget);
    seeds[k] = random_seed();
  }
  struct Worker : Segmenter {
    WordFolder utf8{UNICODE_FROM_UTF8};
    WordFolder windows_1251{UNICODE_FROM_WINDOWS_1251};
  };
  UnicodeStatus status = run_parts<Worker>(parts.size(), jobs, [&](std::size_t k, Worker& worker) {
    if (!worker.ready()) return UNICODE_FAILED;
    PartDictionary& dictionary = *dictionaries[k];
    WordFolder& folder = encoding == UNICODE_FROM_UTF8 ? worker.utf8 : worker.windows_1251;
    const UnicodeStatus started = dictionary.start(seeds[k]);
    if (started != UNICODE_DONE) return started;
    return for_each_piece_of(parts[k], pieces, [&](std::size_t from, std::size_t end) {
      return for_each_word_of_piece(text, from, end, size, encoding, worker.words.get(),
                                    [&](std::size_t at, std::size_t bytes) {
                                      return dictionary.add(text + at, bytes, folder);
                                    });
    });
  });
  // Neighbours merge in rounds, on the threads, each round halving the
  // dictionaries: an earlier part takes in a later one's, so that the order
  // of first occurrence stays that of the text.
  for (std::size_t step = 1; status == UNICODE_DONE && step < dictionaries.size(); step *= 2) {
    const std::size_t pairs = (dictionaries.size() - 1) / (2 * step) + 1;
    struct Nothing {};
    status = run_parts<Nothing>(pairs, jobs, [&](std::size_t pair, Nothing&) {
      const std::size_t earlier = pair * 2 * step;
      if (earlier + step >= dictionaries.size()) return UNICODE_DONE;
      return dictionaries[earlier]->take_in(*dictionaries[earlier + step]);
    });
  }
  if (status != UNICODE_DONE) {
    result.utf8 = false;
    return status;
  }
  if (dictionaries.size() > 1) dictionaries[0]->table.trim();
  result = std::move(dictionaries[0]->entries);
  result.utf8 = encoding == UNICODE_FROM_UTF8;
  return UNICODE_DONE;
}

#endif
