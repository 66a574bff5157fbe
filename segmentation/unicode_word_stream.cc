#include "segmentation/unicode_word_stream.h"

#if !defined(TEXTAN_HAVE_ICU)

struct UnicodeWordStream::Reading {};

UnicodeWordStream::UnicodeWordStream(const unsigned char*, std::size_t, UnicodeEncoding) {}
UnicodeWordStream::~UnicodeWordStream() = default;
bool UnicodeWordStream::next(UnicodeWord*) { return false; }
UnicodeStatus UnicodeWordStream::status() const { return UNICODE_FAILED; }

UnicodeStatus unicode_fold_word(const unsigned char*, std::size_t, UnicodeEncoding, std::string*) {
  return UNICODE_FAILED;
}

#else

#include <cstdint>

#include "segmentation/icu_text.h"

namespace {

// The segments of one break iterator over a whole text, a piece opened at a
// time as --unicode's counts and dictionary open them, in offsets of the
// whole text; a piece's end is a break.
class PieceSegments {
 public:
  PieceSegments(const unsigned char* text, std::size_t size, UnicodeEncoding encoding, LineEnds line_ends,
                UBreakIteratorType type)
      : text_(text), size_(size), encoding_(encoding), line_ends_(line_ends), iterator_(open_iterator(type)) {
    if (iterator_ == nullptr) status_ = UNICODE_FAILED;
  }

  /// The next segment [*start, *end); false after the text's last, or on a
  /// failure, which status() tells.
  bool next(std::size_t* start, std::size_t* end) {
    while (status_ == UNICODE_DONE) {
      if (open_) {
        const int32_t at = ubrk_next(iterator_.get());
        if (at != UBRK_DONE) {
          *start = last_;
          *end = last_ = from_ + static_cast<std::size_t>(at);
          return true;
        }
        open_ = false;
        from_ = piece_end_;
      }
      if (from_ >= size_) return false;
      piece_end_ = piece_end(text_, from_, size_, encoding_, line_ends_);
      status_ = piece_.open(text_, from_, piece_end_, size_, encoding_, line_ends_);
      if (status_ != UNICODE_DONE) return false;
      UErrorCode status = U_ZERO_ERROR;
      ubrk_setUText(iterator_.get(), piece_.text(), &status);
      if (U_FAILURE(status)) status_ = UNICODE_FAILED;
      ubrk_first(iterator_.get());
      last_ = from_;
      open_ = true;
    }
    return false;
  }

  /// Whether the segment just read is a word, for a word iterator.
  bool is_word(std::size_t start, std::size_t end) const {
    return is_word_segment(iterator_.get(), piece_.bytes(), static_cast<int32_t>(start - from_),
                           static_cast<int32_t>(end - from_), encoding_);
  }

  UnicodeStatus status() const { return status_; }

 private:
  const unsigned char* text_;
  std::size_t size_;
  UnicodeEncoding encoding_;
  LineEnds line_ends_;
  IteratorPointer iterator_;
  OpenPiece piece_;
  std::size_t from_ = 0;  // the open piece: [from_, piece_end_)
  std::size_t piece_end_ = 0;
  std::size_t last_ = 0;  // the last break
  bool open_ = false;
  UnicodeStatus status_ = UNICODE_DONE;
};

}  // namespace

struct UnicodeWordStream::Reading {
  Reading(const unsigned char* whole, std::size_t bytes, UnicodeEncoding encoding)
      : text(whole),
        words(whole, bytes, encoding, LINE_ENDS_AS_THEY_ARE, UBRK_WORD),
        sentences(whole, bytes, encoding, SINGLE_LINE_ENDS_AS_BLANKS, UBRK_SENTENCE),
        folder(encoding) {}

  // The next word's bytes; false after the last.
  bool find_word(std::size_t* start, std::size_t* end) {
    while (words.next(start, end)) {
      if (words.is_word(*start, *end)) return true;
    }
    return false;
  }

  // The end of the sentence in which `at` lies.
  std::size_t sentence_end_after(std::size_t at) {
    std::size_t start;
    while (sentence_end <= at) {
      if (!sentences.next(&start, &sentence_end)) {
        sentence_end = SIZE_MAX;
        break;
      }
    }
    return sentence_end;
  }

  UnicodeStatus status() const {
    if (words.status() != UNICODE_DONE) return words.status();
    if (sentences.status() != UNICODE_DONE) return sentences.status();
    return folded;
  }

  const unsigned char* text;
  PieceSegments words;
  PieceSegments sentences;
  WordFolder folder;
  // The word after the one handed out last, read ahead to tell whether a
  // sentence ends between them.
  bool ahead = false;
  bool started = false;
  std::size_t ahead_start = 0;
  std::size_t ahead_end = 0;
  std::size_t sentence_end = 0;
  UnicodeStatus folded = UNICODE_DONE;
};

UnicodeWordStream::UnicodeWordStream(const unsigned char* text, std::size_t size, UnicodeEncoding encoding)
    : reading_(std::make_unique<Reading>(text, size, encoding)) {
  if (!character_tables_ready()) reading_->folded = UNICODE_FAILED;
}

UnicodeWordStream::~UnicodeWordStream() = default;

bool UnicodeWordStream::next(UnicodeWord* word) {
  Reading& r = *reading_;
  if (r.status() != UNICODE_DONE) return false;
  if (!r.started) {
    r.started = true;
    r.ahead = r.find_word(&r.ahead_start, &r.ahead_end);
  }
  if (!r.ahead) return false;
  word->start = r.ahead_start;
  word->end = r.ahead_end;
  const std::size_t sentence_end = r.sentence_end_after(word->start);
  r.ahead = r.find_word(&r.ahead_start, &r.ahead_end);
  word->ends_sentence = !r.ahead || r.ahead_start >= sentence_end;
  r.folded = r.folder.fold(r.text + word->start, word->end - word->start);
  word->folded = r.folder.folded();
  word->folded_length = r.folder.folded_length();
  return r.status() == UNICODE_DONE;
}

UnicodeStatus UnicodeWordStream::status() const { return reading_->status(); }

UnicodeStatus unicode_fold_word(const unsigned char* word, std::size_t size, UnicodeEncoding encoding,
                                std::string* folded) {
  if (!character_tables_ready()) return UNICODE_FAILED;
  WordFolder folder(encoding);
  const UnicodeStatus status = folder.fold(word, size);
  if (status == UNICODE_DONE) folded->assign(reinterpret_cast<const char*>(folder.folded()), folder.folded_length());
  return status;
}

#endif
