// The reader's n-grams of a long text, counted in parts on threads.
#include <algorithm>
#include <memory>
#include <vector>

#include "ngrams/ngram_shards.h"
#include "ngrams/ngrams.h"
#include "ngrams/tasks.h"

namespace {

struct Piece {
  std::size_t from;
  std::size_t to;
};

bool is_ascii_blank(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v';
}

// The text in pieces of at least `least` bytes, each cut right after an
// ASCII '.', '!' or '?' and the ASCII blank after it. There a sentence has
// ended, whether or not it held a word: a reading that starts there finds
// the words and sentence starts a reading of the whole finds from there on,
// and no word runs across (these bytes are no letters nor joiners, and no
// UTF-8 sequence holds an ASCII byte).
std::vector<Piece> pieces_of(const unsigned char* text, std::size_t size, std::size_t least) {
  std::vector<Piece> pieces;
  std::size_t from = 0;
  while (from < size) {
    std::size_t to = size;
    if (size - from > least) {
      std::size_t at = std::max<std::size_t>(from + least, 2);
      while (at < size &&
             !(is_ascii_blank(text[at - 1]) && (text[at - 2] == '.' || text[at - 2] == '!' || text[at - 2] == '?'))) {
        ++at;
      }
      to = at;
    }
    pieces.push_back({from, to});
    from = to;
  }
  return pieces;
}

}  // namespace

void build_reader_ngrams(const unsigned char* text, std::size_t size, LetterRule rule, unsigned n, unsigned jobs,
                         Dictionary& result) {
  const bool utf8 = rule.encoding == LETTERS_UTF8;
  const std::size_t share = jobs > 1 ? size / jobs + 1 : size + 1;
  const std::vector<Piece> pieces = pieces_of(text, size, std::max({share, ngram_part_size, std::size_t{1}}));
  std::vector<std::unique_ptr<NgramCounter>> counters(std::max<std::size_t>(pieces.size(), 1));
  for (auto& counter : counters) counter = std::make_unique<NgramCounter>(n);
  run_tasks(pieces.size(), jobs, [&](std::size_t k) {
    count_reader_ngrams(text + pieces[k].from, pieces[k].to - pieces[k].from, rule, *counters[k]);
  });
  gather_ngrams(counters, jobs, utf8, result);
}
