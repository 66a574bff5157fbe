// The dictionaries of many texts merged on several threads at once: each
// text's entries go to the shards of their words' hashes, each shard held by
// one thread at a time, whatever order the texts come in; at the end the
// shards are laid out in the order of each entry's first appearance, the
// texts in their order and each text's entries in theirs. The result is the
// merge of the texts one after another: the same words, counts and ranges,
// in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dictionary/dictionary.h"

class Builder;
class TextSource;
struct Shard;
struct WordPool;

/// What one thread builds the files of a corpus with, one after another:
/// each file's dictionary as build_dictionary(source, result) gives it, the
/// builder's arrays and index kept from one file to the next, where taking
/// them afresh and growing them again for every file would cost more than
/// the file's words.
class FileBuilder {
 public:
  FileBuilder();
  FileBuilder(const FileBuilder&) = delete;
  FileBuilder& operator=(const FileBuilder&) = delete;
  ~FileBuilder();

  /// Builds the dictionary of `source`, that of the file before it given
  /// back first: BUILD_DONE, or how it failed, the dictionary then holding
  /// nothing.
  BuildStatus build(TextSource& source);
  /// The last file's dictionary, its words the builder's: a word may be
  /// given another block of malloc's (into UTF-8, say), but the entries are
  /// neither moved nor taken.
  Dictionary& dictionary() { return dictionary_; }
  /// Whether the last file's words are all of ASCII, and so the same in
  /// either encoding.
  bool ascii() const;

 private:
  BuildStatus failed(BuildStatus status);

  std::unique_ptr<WordPool> pool_;  // the words of the file before, for the next file's
  Dictionary dictionary_;
  std::unique_ptr<Builder> builder_;  // none before the first file and after one that failed
};

class ShardedMerge {
 public:
  /// A merge of texts numbered from 0, over `shards` shards, laid out at
  /// the end on up to `threads` threads; its words and arrays taken through
  /// `budget` where there is one.
  ShardedMerge(std::size_t shards, unsigned threads, AllocationBudget* budget = nullptr);
  ShardedMerge(const ShardedMerge&) = delete;
  ShardedMerge& operator=(const ShardedMerge&) = delete;
  ~ShardedMerge();

  /// Adds the dictionary of text number `text`, its words all in one
  /// encoding (UTF-8 once any text needs it): its counts, and a range of 1
  /// for every entry, or its own where it keeps them. Called from any
  /// thread, once for each text. Throws std::bad_alloc when memory runs out.
  void add(const Dictionary& dictionary, std::uint32_t text);
  /// The merged dictionary, with its ranges, laid out on threads; the merge
  /// is empty after it. Throws std::bad_alloc when memory runs out.
  Dictionary take(bool utf8);

 private:
  struct Lane;
  std::unique_ptr<Lane[]> lanes_;
  std::size_t count_;
  unsigned threads_;
  AllocationBudget* budget_;
  std::uint64_t seed_;
};
