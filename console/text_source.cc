#include "console/text_source.h"

#include "console/console.h"

bool TextSource::next_block(const unsigned char** data, std::size_t* size) {
  return console_ != nullptr ? console_->next_block(data, size) : reader_->next_block(data, size);
}
