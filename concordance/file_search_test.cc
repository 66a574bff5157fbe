// A regular file's concordance, its batches read by the threads at their
// places in it, against the search of the whole text in memory: the same
// occurrences, lines, offsets and contexts, with the batches forced small
// so that their edges fall everywhere, on any number of threads, through
// reads of any length; CR LF, a byte 0x1A, a byte-order mark; a file that
// got shorter, and one that fails to read.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "concordance/concordance.h"
#include "concordance/stream_search.h"
#include "dictionary/utf8.h"
#include "fake_host.h"
#include "io/text_source.h"

namespace {

// With 1 thread the calling thread does all the batches. A file of few batches gets no more
// threads than it has batches, so 3 and 16 only differ from 1 where the batch size cuts the text
// up.
const unsigned JOBS[] = {1, 3, 16};
// A share runs on to the next separator, so a size of 1 gives a share to each stretch that ends in
// a separator: "lord of" is cut into "lord " and "of". The largest size holds each text here in a
// single batch, which has no edges inside the text.
const std::size_t BATCH_SIZES[] = {1, 7, 64, 4096, std::size_t{1} << 20};

// An occurrence as both searches give it.
struct Seen {
  std::uint64_t line;
  // Counted in the text as searched: after a byte-order mark, and with each CR LF as one byte.
  std::size_t offset;
  std::string left;
  std::string word;
  std::string right;
  bool operator==(const Seen&) const = default;
};

struct Searched {
  // False on a read error, when the other members say nothing about the text.
  bool read;
  bool utf8;
  std::vector<Seen> seen;
  bool operator==(const Searched&) const = default;
};

// A file of `bytes`, as the program opens one; `regular`: its batches read
// by position.
class File : public ScriptedInput {
 public:
  // A negative `claimed` leaves the true size to be reported.
  File(const std::string& bytes, std::size_t max_read, bool regular, std::int64_t claimed = -1)
      : ScriptedInput({bytes}, max_read), claimed_(claimed) {
    regular_file = regular;
  }
  // A file that got shorter since its size was taken claims the old size.
  std::int64_t file_size() override {
    const std::int64_t size = ScriptedInput::file_size();
    // A negative size from the base class is passed on, never hidden by the claim.
    return size >= 0 && claimed_ >= 0 ? claimed_ : size;
  }

 private:
  std::int64_t claimed_;
};

Searched search(std::unique_ptr<ScriptedInput> file, const std::vector<std::string>& words, unsigned context,
                unsigned jobs) {
  TextSource source(std::move(file));
  StreamedConcordance found;
  // The braces evaluate from left to right, so the search has filled `found` before its `utf8` is
  // read. In parentheses the order would not be fixed.
  Searched searched{find_in_stream(source, words, context, jobs, found), found.utf8, {}};
  for (const FoundPiece& piece : found.pieces) {
    for (const FoundInContext& one : piece.found) {
      // The contexts of a piece lie end to end in one string, and `word` and `word_end` count from
      // the context's own start. For "the lord of" they are 4 and 8, which gives "the ", "lord"
      // and " of".
      const std::string bytes = piece.contexts.substr(one.at, one.size);
      searched.seen.push_back({one.line, one.offset, bytes.substr(0, one.word),
                               bytes.substr(one.word, one.word_end - one.word), bytes.substr(one.word_end)});
    }
  }
  return searched;
}

Searched search_file(const std::string& bytes, const std::vector<std::string>& words, unsigned context, unsigned jobs,
                     std::size_t max_read = 1 << 20) {
  return search(std::make_unique<File>(bytes, max_read, true), words, context, jobs);
}

// The text by the rules of a file's text, held whole, and searched word by
// word.
Searched expected(const std::string& bytes, const std::vector<std::string>& words, unsigned context) {
  std::string text = bytes;
  int marks = 0;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
    text.erase(0, 3);
    marks = 1;
  }
  // Without a 0x1A `find` gives npos, and the whole text is kept.
  text = text.substr(0, text.find('\x1A'));
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the CR right before an LF goes: "\r\r\n" becomes "\r\n", and a CR at the very end
    // stays.
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) folded += text[i];
  }
  const auto* data = reinterpret_cast<const unsigned char*>(folded.data());
  const Utf8Counts counts = count_utf8(data, folded.size());
  // The same condition as in find_in_file, and it must stay so: it settles which encoding the
  // sought words are folded for. A text with nothing ill-formed, such as plain ASCII, counts as
  // UTF-8.
  const bool utf8 = decides_utf8(counts, marks) || counts.ill_formed == 0;
  const ConcordanceRule rule{false, false, utf8, false};
  std::vector<SoughtWord> sought;
  for (const std::string& word : words) sought.push_back(sought_word(word, rule));
  Searched searched{true, utf8, {}};
  for (const Occurrence& one : find_occurrences(data, folded.size(), sought, rule, context, SIDE_NONE)) {
    // The offsets here count from the start of the text, not of the context, so each part is cut
    // by differences.
    searched.seen.push_back({one.line, one.word, folded.substr(one.left, one.word - one.left),
                             folded.substr(one.word, one.word_end - one.word),
                             folded.substr(one.word_end, one.right - one.word_end)});
  }
  return searched;
}

std::string random_text(unsigned seed, std::size_t words, const std::vector<std::string>& vocabulary) {
  // The standard fixes this generator's sequence, and a plain remainder is taken instead of a
  // library distribution, so a seed gives the same text on every platform.
  std::mt19937 random(seed);
  const std::vector<std::string> marks = {" ", " ", "\n", "\r\n", ", ", ". ", "\t", "\r", "\n\n"};
  std::string text;
  for (std::size_t k = 0; k < words; ++k) {
    text += vocabulary[random() % vocabulary.size()];
    text += marks[random() % marks.size()];
  }
  return text;
}

// The batch size is a global that the tests change. It is put back after each test, also when an
// ASSERT has left the test early.
class BatchSize : public testing::Test {
 protected:
  void TearDown() override { concordance_batch_size = saved_; }
  std::size_t saved_ = concordance_batch_size;
};

TEST_F(BatchSize, EveryBatchSizeAndNumberOfThreadsGivesTheWholeTextsOccurrences) {
  const std::vector<std::string> vocabulary = {"the", "LORD", "Lord", "lordly", "of", "son", "Бог", "бога", ""};
  // Longer than FIRST_MARGIN (4096 bytes), so that a context with this word in it reaches past the
  // first margin and the share has to be read again with 8192.
  const std::string long_word(5000, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> words;
    unsigned context;
  };
  // In the Windows-1251 case the bytes C1 EE E3 spell "Бог" and are ill-formed as UTF-8. The
  // sought "бог" is not ASCII, so two searches run and the second one's pieces must be chosen.
  const Case cases[] = {
      {"UTF-8, CR LF and lone CRs", random_text(1, 3000, vocabulary), {"lord", "бог"}, 5},
      {"a prefix, a wide context", random_text(2, 3000, vocabulary), {"lord*"}, 12},
      {"no context", random_text(3, 3000, vocabulary), {"бог*", "son"}, 0},
      {"Windows-1251", "\xC1\xEE\xE3 lord \xE1\xEE\xE3\r\n" + random_text(4, 2000, {"of", "lord", "the\xE1"}), {"бог", "lord"}, 3},
      {"the word at the very start and end", "lord of the son lord", {"lord"}, 2},
      {"a byte 0x1A ends the text", random_text(5, 1500, vocabulary) + "lord\x1A lord son\r\n" + random_text(6, 5000, vocabulary), {"lord", "son"}, 4},
      {"a byte-order mark", "\xEF\xBB\xBFLord of lords\r\nlord" + random_text(7, 500, vocabulary), {"lord"}, 3},
      {"words longer than many batches", long_word + " lord " + long_word + " son lord " + long_word, {"lord", "son"}, 2},
      {"a CR LF at every place", std::string(200, '\r') + "\n lord\r\r\n\r\nson\r\n\r" + "\rlord\r", {"lord", "son"}, 3},
  };
  for (const Case& c : cases) {
    const Searched whole = expected(c.text, c.words, c.context);
    // Two empty results would compare equal and prove nothing.
    ASSERT_FALSE(whole.seen.empty()) << c.name;
    for (std::size_t batch_size : BATCH_SIZES) {
      concordance_batch_size = batch_size;
      for (unsigned jobs : JOBS) {
        SCOPED_TRACE(testing::Message() << c.name << ", batches of " << batch_size << ", " << jobs << " threads");
        ASSERT_EQ(search_file(c.text, c.words, c.context, jobs), whole);
      }
    }
    // Reads that hand out a few bytes at a time.
    concordance_batch_size = 64;
    // At 5 bytes a read, one window of 4096 takes some 820 reads, so a short read must not be
    // taken for the end of the file.
    ASSERT_EQ(search_file(c.text, c.words, c.context, 3, 5), whole) << c.name;
  }
}

TEST_F(BatchSize, AFileThatGotShorterIsSearchedAsFarAsItGoes) {
  // The last "lord" touches the true end, where its context can only be known to be complete
  // because the read came back short.
  const std::string text = random_text(8, 2000, {"lord", "of", "the", "son"}) + "lord";
  const Searched whole = expected(text, {"lord"}, 3);
  for (std::size_t batch_size : {std::size_t{16}, std::size_t{1000}, std::size_t{1} << 20}) {
    concordance_batch_size = batch_size;
    for (unsigned jobs : JOBS) {
      const auto claimed = static_cast<std::int64_t>(text.size() * 2);
      EXPECT_EQ(search(std::make_unique<File>(text, 1 << 20, true, claimed), {"lord"}, 3, jobs), whole)
          << batch_size << ", " << jobs;
    }
  }
}

TEST_F(BatchSize, AReadErrorIsReported) {
  const std::string text = random_text(9, 3000, {"lord", "of", "the", "son"});
  // The limits run from the very start to one short of the size, so that the failure can strike
  // the first bytes, the cutting of the shares or the reading of a batch.
  for (long fail_after : {0L, 2L, 100L, 5000L, static_cast<long>(text.size()) - 1}) {
    for (std::size_t batch_size : {std::size_t{7}, std::size_t{4096}}) {
      concordance_batch_size = batch_size;
      for (unsigned jobs : JOBS) {
        auto file = std::make_unique<File>(text, 1 << 20, true);
        // A new file for each search, which takes it over and uses it up.
        file->fail_after = fail_after;
        EXPECT_FALSE(search(std::move(file), {"lord"}, 3, jobs).read) << fail_after << ", " << batch_size << ", " << jobs;
      }
    }
  }
}

TEST_F(BatchSize, AStreamIsSearchedAsAFileIs) {
  // The same texts through a stream, read as they come in batches.
  const std::string text = random_text(10, 3000, {"lord", "LORD", "of", "the", "son"}) + "lord";
  // One size is smaller than a read of 100 bytes, and the other needs at least 41 reads to fill a
  // batch.
  for (std::size_t batch_size : {std::size_t{7}, std::size_t{4096}}) {
    concordance_batch_size = batch_size;
    for (unsigned jobs : JOBS) {
      // The file's search, checked against the whole text above, serves as the measure for the
      // stream's.
      EXPECT_EQ(search(std::make_unique<File>(text, 100, false), {"lord"}, 4, jobs), search_file(text, {"lord"}, 4, jobs))
          << batch_size << ", " << jobs;
    }
  }
}

}  // namespace
