// Blocks of malloc's for stored words, kept from one text's dictionary for
// the next one's where a thread builds many texts one after another: a
// word's block is taken from here when one of its size is left, and given
// back here rather than to the system. Each is an ordinary block of
// malloc's, which whoever holds it may still free.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

struct WordPool {
  // Larger blocks are few, and go back to the system.
  static constexpr std::size_t LARGEST = 128;

  WordPool() = default;
  WordPool(const WordPool&) = delete;
  WordPool& operator=(const WordPool&) = delete;
  ~WordPool() {
    for (std::vector<char*>& kept : blocks) {
      for (char* block : kept) std::free(block);
    }
  }

  /// A block of `size` bytes (a stored word's, a multiple of eight), or
  /// nullptr when none is kept.
  char* take(std::size_t size) {
    if (size == 0 || size > LARGEST) return nullptr;
    std::vector<char*>& kept = blocks[size / 8 - 1];
    if (kept.empty()) return nullptr;
    char* block = kept.back();
    kept.pop_back();
    return block;
  }

  /// Keeps `block`, of `size` bytes, or frees it.
  void give(char* block, std::size_t size) {
    if (size > 0 && size <= LARGEST) {
      try {
        blocks[size / 8 - 1].push_back(block);
        return;
      } catch (const std::bad_alloc&) {
      }
    }
    std::free(block);
  }

  std::vector<char*> blocks[LARGEST / 8];  // by their size, eight bytes apart
};
