#include "ngrams/ngrams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "dictionary/folding.h"
#include "dictionary/utf8.h"
#include "ngrams/ngram_shards.h"
#include "ngrams/tasks.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

std::size_t ngram_part_size = std::size_t{1} << 20;

namespace {

constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ULL;

// The last bytes of a word, up to eight, in one number that tells apart any
// two of one length: two loads of four that may overlap, or for fewer bytes
// the first, the middle and the last. Loads of a fixed size, so that no
// byte stored a moment ago is read back piecemeal.
std::uint64_t tail_of(const unsigned char* bytes, std::size_t length) {
  if (length >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + length - 4, 4);
    return std::uint64_t{high} << 32 | low;
  }
  if (length == 0) return 0;
  return std::uint64_t{bytes[0]} << 16 | std::uint64_t{bytes[length / 2]} << 8 | bytes[length - 1];
}

// Eight bytes at a time: the words are short and many.
std::uint64_t hash_bytes(const unsigned char* bytes, std::size_t length) {
  std::uint64_t hash = length * MIX;
  std::uint64_t chunk = 0;
  for (; length > 8; bytes += 8, length -= 8) {
    std::memcpy(&chunk, bytes, 8);
    hash = (hash ^ chunk) * MIX;
    hash ^= hash >> 29;
  }
  hash = (hash ^ tail_of(bytes, length)) * MIX;
  return hash ^ (hash >> 32);
}

std::uint64_t hash_numbers(const std::uint32_t* numbers, unsigned n) {
  std::uint64_t hash = n;
  for (unsigned k = 0; k < n; ++k) {
    hash = (hash ^ numbers[k]) * MIX;
    hash ^= hash >> 29;
  }
  return hash ^ (hash >> 32);
}

}  // namespace

NgramCounter::NgramCounter(unsigned n) : n_(n < 1 ? 1 : std::min(n, MOST_NGRAM_WORDS)) {
  word_slots_.assign(1024, Slot{});
  word_mask_ = word_slots_.size() - 1;
  slots_.assign(1024, Slot{});
  mask_ = slots_.size() - 1;
}

// The slots hold the keys, and the entries' hashes are kept apart: the
// slots are made anew from them.
void NgramCounter::grow(std::vector<Slot>& slots, std::size_t& mask, const std::vector<std::uint64_t>& hashes) {
  std::vector<Slot> old(slots.size() * 2, Slot{});
  old.swap(slots);
  mask = slots.size() - 1;
  for (const Slot& held : old) {
    if (held.entry == 0) continue;
    std::size_t slot = hashes[held.entry - 1] & mask;
    while (slots[slot].entry != 0) slot = (slot + 1) & mask;
    slots[slot] = held;
  }
}

namespace {

// What a slot keeps of a word: all of it, for a word of up to eight bytes.
std::uint64_t prefix_of(const unsigned char* word, std::size_t length) { return tail_of(word, length < 8 ? length : 8); }

}  // namespace

std::uint32_t NgramCounter::word_number(const unsigned char* word, std::size_t length, std::uint64_t hash) {
  const std::uint64_t prefix = prefix_of(word, length);
  for (std::size_t slot = hash & word_mask_;; slot = (slot + 1) & word_mask_) {
    const Slot held = word_slots_[slot];
    if (held.entry == 0) {
      if (words_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
      words_.push_back({hash, word_text_.size(), length});
      word_hashes_.push_back(hash);
      word_text_.insert(word_text_.end(), word, word + length);
      word_slots_[slot] = {prefix, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(words_.size())};
      if (words_.size() * 2 > word_slots_.size()) grow(word_slots_, word_mask_, word_hashes_);
      return static_cast<std::uint32_t>(words_.size() - 1);
    }
    // A word too long for the slot's length is told by the rest of its bytes.
    if (held.key == prefix && held.length == static_cast<std::uint32_t>(length)) {
      const Word& known = words_[held.entry - 1];
      if (length <= 8 || (known.length == length && std::memcmp(word_text_.data() + known.at + 8, word + 8, length - 8) == 0)) {
        return held.entry - 1;
      }
    }
  }
}

void NgramCounter::add_word(const unsigned char* word, std::size_t length) {
  const std::uint32_t number = word_number(word, length, hash_bytes(word, length));
  if (held_ == n_) {
    for (unsigned k = 1; k < n_; ++k) window_[k - 1] = window_[k];
    --held_;
  }
  window_[held_++] = number;
  if (held_ < n_) return;
  const Key key = key_of(window_);
  __builtin_prefetch(&slots_[key.hash & mask_]);
  // Number by number: the window was just written so, and a wider load of
  // it would wait for those stores to reach the cache.
  std::uint32_t* pending = pending_numbers_ + pending_ * n_;
  for (unsigned k = 0; k < n_; ++k) pending[k] = window_[k];
  pending_keys_[pending_++] = key;
  if (pending_ == PENDING) flush();
}

void NgramCounter::flush() {
  for (unsigned k = 0; k < pending_; ++k) count(pending_numbers_ + k * n_, 1, pending_keys_[k]);
  pending_ = 0;
}

// Two words are their own key; more are told by their hash, and then by
// their numbers.
NgramCounter::Key NgramCounter::key_of(const std::uint32_t* numbers) const {
  if (n_ != 2) {
    const std::uint64_t hash = hash_numbers(numbers, n_);
    return {hash, hash};
  }
  const std::uint64_t key = std::uint64_t{numbers[0]} << 32 | numbers[1];
  std::uint64_t hash = key * MIX;
  return {key, hash ^ (hash >> 32)};
}

void NgramCounter::count(const std::uint32_t* numbers, std::int64_t times, Key keyed) {
  const bool pair = n_ == 2;
  const std::uint64_t key = keyed.key;
  const std::uint64_t hash = keyed.hash;
  for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    const Slot held = slots_[slot];
    if (held.entry == 0) {
      if (counts_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
      numbers_.insert(numbers_.end(), numbers, numbers + n_);
      counts_.push_back(times);
      hashes_.push_back(hash);
      slots_[slot] = {key, 0, static_cast<std::uint32_t>(counts_.size())};
      if (counts_.size() * 4 > slots_.size() * 3) grow(slots_, mask_, hashes_);
      return;
    }
    if (held.key == key &&
        (pair || std::memcmp(numbers_.data() + std::size_t{held.entry - 1} * n_, numbers, n_ * sizeof numbers[0]) == 0)) {
      // One more is counted in the slot, which is at hand, and the slot's
      // count goes to the entry's before it could overflow.
      if (times == 1 && held.length < UINT32_MAX) {
        ++slots_[slot].length;
      } else {
        counts_[held.entry - 1] += times;
      }
      return;
    }
  }
}

// The counts held in the slots, added to the entries'.
void NgramCounter::settle() {
  flush();
  for (Slot& slot : slots_) {
    if (slot.entry == 0 || slot.length == 0) continue;
    counts_[slot.entry - 1] += slot.length;
    slot.length = 0;
  }
}

void NgramCounter::finish() {
  settle();
  std::vector<Slot>().swap(word_slots_);
  std::vector<std::uint64_t>().swap(word_hashes_);
  std::vector<Slot>().swap(slots_);
  std::vector<std::uint64_t>().swap(hashes_);
}

char* NgramCounter::spelled(std::size_t k) const {
  const std::uint32_t* numbers = sequence(k);
  std::size_t length = n_ - 1;
  for (unsigned j = 0; j < n_; ++j) length += words_[numbers[j]].length;
  auto* spelling = static_cast<char*>(std::malloc(length + 1));
  if (spelling == nullptr) return nullptr;
  char* at = spelling;
  for (unsigned j = 0; j < n_; ++j) {
    if (j > 0) *at++ = ' ';
    const Word& known = words_[numbers[j]];
    if (known.length > 0) std::memcpy(at, word_text_.data() + known.at, known.length);
    at += known.length;
  }
  *at = '\0';
  return spelling;
}

Dictionary room_for_ngrams(std::size_t size, bool utf8) {
  const std::size_t capacity = (size / Dictionary::GROWTH_STEP + 1) * Dictionary::GROWTH_STEP;
  Dictionary made;
  made.words = static_cast<char**>(std::calloc(capacity, sizeof(char*)));
  made.counts = static_cast<std::int64_t*>(std::calloc(capacity, sizeof(std::int64_t)));
  made.capacity = capacity;
  made.utf8 = utf8;
  if (made.words == nullptr || made.counts == nullptr) throw std::bad_alloc();
  return made;
}

void NgramCounter::take(Dictionary& result, bool utf8) {
  settle();
  release_dictionary(result);
  const std::size_t size = counts_.size();
  Dictionary made = room_for_ngrams(size, utf8);
  for (std::size_t k = 0; k < size; ++k) {
    char* spelling = spelled(k);
    if (spelling == nullptr) throw std::bad_alloc();
    made.words[made.size] = spelling;
    made.counts[made.size++] = counts_[k];
  }
  result = std::move(made);
}

namespace {

struct Part {
  const unsigned char* data;
  std::size_t size;
};

// Each text in parts of at least `least` bytes, cut after a sentence end.
std::vector<Part> parts_of(const std::vector<NgramText>& texts, std::size_t least) {
  std::vector<Part> parts;
  for (const NgramText& text : texts) {
    std::size_t from = 0;
    while (from < text.size) {
      std::size_t to = text.size;
      if (text.size - from > least) {
        to = from + least;
        while (to < text.size && !SENTENCE_ENDS[text.data[to]]) ++to;
        if (to < text.size) ++to;
      }
      parts.push_back({text.data + from, to - from});
      from = to;
    }
  }
  return parts;
}

// Whether a bit of [from, to) is set in the masks.
bool any_bit(const std::uint64_t* masks, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to;) {
    const std::size_t word = at / 64;
    const std::size_t last = std::min(to, (word + 1) * 64);
    std::uint64_t bits = masks[word] >> (at % 64);
    if (last - at < 64) bits &= (std::uint64_t{1} << (last - at)) - 1;
    if (bits != 0) return true;
    at = last;
  }
  return false;
}

// A word, folded as the dictionary folds it, into the counter.
void add_folded(const unsigned char* text, std::size_t size, bool utf8, NgramCounter& counter) {
  std::vector<unsigned char> folded(size);
  unsigned char* word = folded.data();
  // A zero byte cuts a word short, as it does in the dictionary.
  std::size_t length = 0;
  if (utf8) {
    for (; length < size && text[length] != 0; ++length) {
      const unsigned char c = text[length];
      word[length] = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
    }
    fold_utf8_word(word, length);
  } else {
    for (; length < size && text[length] != 0; ++length) word[length] = fold_byte(text[length]);
  }
  counter.add_word(word, length);
}

// The words of a part and its sentence ends, into the counter: a piece of
// the part at a time is folded whole, and its separators, sentence ends and
// zero bytes are found 64 bytes at a time; a word that runs past a piece's
// end starts the next piece.
void count_part(const Part& part, bool utf8, NgramCounter& counter) {
  constexpr std::size_t PIECE = std::size_t{1} << 16;
  static const ByteClass separator_class(WORD_SEPARATORS);
  static const ByteClass end_class(SENTENCE_ENDS);
  static constexpr ByteTable ZERO = [] {
    ByteTable zero{};
    zero[0] = true;
    return zero;
  }();
  static const ByteClass zero_class(ZERO);
  std::vector<std::uint64_t> separators(PIECE / 64);
  std::vector<std::uint64_t> ends(PIECE / 64);
  std::vector<std::uint64_t> zeros(PIECE / 64);
  std::vector<unsigned char> folded(PIECE);
  std::size_t base = 0;
  while (base < part.size) {
    const unsigned char* text = part.data + base;
    const std::size_t size = std::min(PIECE, part.size - base);
    const bool last_piece = base + size == part.size;
    mark_members(separator_class, text, size, separators.data());
    mark_members(end_class, text, size, ends.data());
    mark_members(zero_class, text, size, zeros.data());
    if (utf8) {
      fold_latin_piece(text, size, folded.data());
    } else {
      for (std::size_t k = 0; k < size; ++k) folded[k] = fold_byte(text[k]);
    }
    std::size_t next = base + size;
    for (std::size_t i = 0;;) {
      const std::size_t start = next_with_bit(separators.data(), i, size, false);
      if (any_bit(ends.data(), i, start)) counter.end_sentence();
      if (start == size) break;
      std::size_t end = next_with_bit(separators.data(), start, size, true);
      if (end == size && !last_piece) {
        if (start > 0) {
          next = base + start;
          break;
        }
        // A word longer than a piece.
        end = size;
        while (base + end < part.size && !WORD_SEPARATORS[part.data[base + end]]) ++end;
        add_folded(text, end, utf8, counter);
        next = base + end;
        break;
      }
      // A zero byte cuts a word short, as it does in the dictionary.
      const std::size_t length =
          any_bit(zeros.data(), start, end) ? next_with_bit(zeros.data(), start, size, true) - start : end - start;
      unsigned char* word = folded.data() + start;
      if (utf8) fold_utf8_word(word, length);
      counter.add_word(word, length);
      i = end;
    }
    base = next;
  }
}

}  // namespace

void build_ngrams(const std::vector<NgramText>& texts, unsigned n, unsigned jobs, Dictionary& result) {
  std::size_t total = 0;
  std::uint64_t marks = 0;
  for (const NgramText& text : texts) {
    total += text.size;
    marks += text.marks;
  }
  const std::size_t share = jobs > 1 ? total / jobs + 1 : total + 1;
  const std::vector<Part> parts = parts_of(texts, std::max(share, ngram_part_size));

  // The parts are cut at ASCII bytes, which no UTF-8 sequence holds, so
  // their sequences add up to those of the whole.
  std::vector<Utf8Counts> votes(parts.size());
  run_tasks(parts.size(), jobs, [&](std::size_t k) { votes[k] = count_utf8(parts[k].data, parts[k].size); });
  Utf8Counts all;
  for (const Utf8Counts& part : votes) {
    all.well_formed += part.well_formed;
    all.ill_formed += part.ill_formed;
  }
  const bool utf8 = decides_utf8(all, marks);

  std::vector<std::unique_ptr<NgramCounter>> counters(parts.size());
  for (auto& counter : counters) counter = std::make_unique<NgramCounter>(n);
  // A sequence ends with its part: parts end at sentence ends or texts' ends.
  run_tasks(parts.size(), jobs, [&](std::size_t k) { count_part(parts[k], utf8, *counters[k]); });
  if (counters.empty()) {
    NgramCounter none(n);
    none.take(result, utf8);
    return;
  }
  gather_ngrams(counters, jobs, utf8, result);
}

void count_reader_ngrams(const unsigned char* text, std::size_t size, LetterRule rule, NgramCounter& counter) {
  ReaderWords words(text, size, rule);
  ReaderWord word;
  counter.end_sentence();
  while (words.next(&word)) {
    if (word.starts_sentence) counter.end_sentence();
    counter.add_word(word.folded, word.folded_length);
  }
  counter.end_sentence();
}
