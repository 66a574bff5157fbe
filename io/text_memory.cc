/*
 * Grows a caller's heap block by doubling and never shrinks it.
 */
#include "io/text_memory.h"

#include <cstdlib>
#include <new>

#include "host/host.h"

void reserve_text_memory(unsigned char*& data, std::size_t& capacity, std::size_t wanted) {
  if (wanted <= capacity) return;
  std::size_t larger = capacity < 65536 ? 65536 : capacity;
  while (larger < wanted) larger *= 2;
  // A null result must not overwrite `data`, which still holds the old block.
  auto* block = static_cast<unsigned char*>(std::realloc(data, larger));
  if (block == nullptr) throw std::bad_alloc();
  data = block;
  capacity = larger;
  advise_large_pages(data, capacity);
}
