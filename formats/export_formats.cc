/*
 * Writes dictionaries as tsv, csv or json, either one dictionary as a whole or one for each of
 * several files. For a whole one, write_tsv, write_csv and write_json give write_on_threads a
 * function that writes a range of entries, and a large dictionary is then turned into text in
 * parallel but written out in order. For several files, per_file_lines makes the text of one file
 * in memory, PerFileWriter::add_lines puts these texts behind one another with what belongs
 * between them, and finish closes the output and must come last.
 */
#include "formats/export_formats.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/parallel_build.h"
#include "dictionary/utf8.h"
#include "dictionary/windows_1251.h"
#include "formats/escaping.h"
#include "io/writer.h"

// Declared ahead for the entry writers below, and outside the unnamed namespace because the
// definitions are outside it too: a declaration inside would name a different function.
void write_tsv_field(BufferedWriter& out, std::string_view field);
void write_csv_field(BufferedWriter& out, std::string_view field);

namespace {

constexpr char HEX[] = "0123456789abcdef";

void write_json_string(BufferedWriter& out, std::string_view text, bool utf8) {
  out.write("\"");
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    const unsigned char byte = *at;
    if (byte == '"' || byte == '\\') {
      const char escaped[2] = {'\\', static_cast<char>(byte)};
      out.write(std::string_view(escaped, 2));
      ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      const char escaped[6] = {'\\', 'u', '0', '0', HEX[byte >> 4], HEX[byte & 0xF]};
      out.write(std::string_view(escaped, 6));
      ++at;
    } else if (byte < 0x80) {
      out.write(std::string_view(reinterpret_cast<const char*>(at), 1));
      ++at;
    } else {
      std::size_t length = utf8 ? well_formed_length(at, static_cast<std::size_t>(end - at)) : 0;
      if (length > 0) {
        out.write(std::string_view(reinterpret_cast<const char*>(at), length));
        at += length;
      } else if (utf8 || byte == 0x98) {
        const char escaped[6] = {'\\', 'u', 'd', 'c', HEX[byte >> 4], HEX[byte & 0xF]};
        out.write(std::string_view(escaped, 6));
        ++at;
      } else {
        char encoded[4];
        out.write(std::string_view(encoded, encode_utf8(windows_1251_code_point(byte), encoded)));
        ++at;
      }
    }
  }
  out.write("\"");
}

void write_tsv_entries(BufferedWriter& tsv, const Dictionary& dictionary, const std::string* file,
                       std::size_t from = 0, std::size_t to = SIZE_MAX) {
  for (std::size_t i = from; i < dictionary.size && i < to; ++i) {
    if (file != nullptr) {
      write_tsv_field(tsv, *file);
      tsv.write("\t");
    }
    tsv.write_number(dictionary.counts[i]);
    tsv.write("\t");
    if (dictionary.ranges != nullptr) {
      tsv.write_number(dictionary.ranges[i]);
      tsv.write("\t");
    }
    write_tsv_field(tsv, dictionary.words[i]);
    tsv.write("\n");
  }
}

void write_csv_entries(BufferedWriter& csv, const Dictionary& dictionary, const std::string* file,
                       std::size_t from = 0, std::size_t to = SIZE_MAX) {
  for (std::size_t i = from; i < dictionary.size && i < to; ++i) {
    if (file != nullptr) {
      write_csv_field(csv, *file);
      csv.write(",");
    }
    write_csv_field(csv, dictionary.words[i]);
    csv.write_format(",%d", {dictionary.counts[i]});
    if (dictionary.ranges != nullptr) csv.write_format(",%d", {dictionary.ranges[i]});
    csv.write("\r\n");
  }
}

// Entries `from` to `to` of the array, each line indented by `indent`.
void write_json_lines(BufferedWriter& json, const Dictionary& dictionary, std::string_view indent,
                      std::string_view key, std::size_t from, std::size_t to) {
  // Unlike the tsv and csv loops, this one does not stop at the dictionary's size by itself, so
  // `to` must not be above it.
  for (std::size_t i = from; i < to; ++i) {
    json.write(indent);
    json.write("  {\"");
    json.write(key);
    json.write("\": ");
    write_json_string(json, dictionary.words[i], dictionary.utf8);
    json.write_format(", \"count\": %d", {dictionary.counts[i]});
    if (dictionary.ranges != nullptr) json.write_format(", \"files\": %d", {dictionary.ranges[i]});
    // The comma depends on the size of the dictionary, not on `to`: the last entry of a stretch
    // still gets one when another stretch follows, so the separately made texts join into one
    // valid array.
    json.write(i + 1 < dictionary.size ? "},\n" : "}\n");
  }
}

// The array of entries, its lines indented by `indent`.
void write_json_entries(BufferedWriter& json, const Dictionary& dictionary, std::string_view indent,
                        std::string_view key) {
  if (dictionary.size == 0) {
    json.write("[]");
    return;
  }
  json.write("[\n");
  write_json_lines(json, dictionary, indent, key, 0, dictionary.size);
  json.write(indent);
  json.write("]");
}

// Entries `from` to `to` writes on `lines` as `write(lines, from, to)`.
using EntryLines = std::function<void(BufferedWriter& lines, std::size_t from, std::size_t to)>;

// The entries this many at a time on a thread: enough for a thread's start
// to be worth it, few enough that a round's text stays small beside the
// dictionary's.
constexpr std::size_t STRETCH = 32 * 1024;

// Writes a dictionary's `size` entries on `out` with `write`, on up to
// `jobs` threads: in rounds, each thread making the text of a stretch of
// them in its own buffer, the buffers written in order; the bytes are those
// of one thread. A stretch whose buffer could not be had is written here.
void write_on_threads(BufferedWriter& out, std::size_t size, unsigned jobs, const EntryLines& write) {
  if (jobs <= 1 || size < 2 * STRETCH) {
    write(out, 0, size);
    return;
  }
  std::vector<std::string> texts;
  try {
    texts.resize(jobs);
  } catch (const std::bad_alloc&) {
    write(out, 0, size);
    return;
  }
  for (std::size_t round = 0; round < size && !out.failed(); round += jobs * STRETCH) {
    // Rounded up, so that a short last stretch counts. With 4 jobs and 100000 entries this is
    // min(4, 132767 / 32768) = 4, and the fourth stretch holds only entries 98304 to 99999.
    const std::size_t stretches = std::min<std::size_t>(jobs, (size - round + STRETCH - 1) / STRETCH);
    // One char for each stretch, not a vector<bool>: that packs its flags into shared words, and
    // threads setting neighbouring ones would race.
    std::vector<char> made(stretches, 0);
    run_on_threads(stretches, [&](std::size_t k) {
      const std::size_t from = round + k * STRETCH;
      try {
        HeldOutput held;
        // The string goes into `held` and back by swapping, so the memory it grew to in one round
        // serves the next. The writer has to be flushed before the swap back, or text it still
        // buffers would be missing.
        held.text.swap(texts[k]);
        held.text.clear();
        BufferedWriter lines(held, LINE_ENDS_AS_IS);
        write(lines, from, std::min(size, from + STRETCH));
        lines.flush();
        texts[k].swap(held.text);
        made[k] = 1;
      } catch (const std::bad_alloc&) {
        texts[k] = std::string();
      }
    });
    for (std::size_t k = 0; k < stretches; ++k) {
      const std::size_t from = round + k * STRETCH;
      // Only the calling thread touches `out`, and it goes through the stretches in order,
      // whichever was ready first. A stretch that ran out of memory has left nothing in `out`, so
      // it is written again from its first entry.
      if (made[k] != 0) {
        out.write(texts[k]);
      } else {
        write(out, from, std::min(size, from + STRETCH));
      }
    }
  }
}

}  // namespace

void write_json_text(BufferedWriter& out, std::string_view text, bool utf8) { write_json_string(out, text, utf8); }

// A word or a name as tsv carries it.
void write_tsv_field(BufferedWriter& out, std::string_view field) {
  if (has_control_byte(field) || field.find('\\') != std::string_view::npos) {
    out.write(c_escaped(field));
  } else {
    out.write(field);
  }
}

void write_csv_field(BufferedWriter& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.write(field);
    return;
  }
  out.write("\"");
  // A quote inside the field is doubled, so a"b comes out as "a""b".
  for (std::size_t at = 0; at < field.size(); ++at) out.write(field[at] == '"' ? "\"\"" : field.substr(at, 1));
  out.write("\"");
}


bool write_tsv(const Dictionary& dictionary, OutputStream& out, unsigned jobs) {
  BufferedWriter tsv(out, LINE_ENDS_AS_IS);
  write_on_threads(tsv, dictionary.size, jobs, [&](BufferedWriter& lines, std::size_t from, std::size_t to) {
    write_tsv_entries(lines, dictionary, nullptr, from, to);
  });
  return tsv.flush();
}

bool write_csv(const Dictionary& dictionary, OutputStream& out, std::string_view key, unsigned jobs) {
  BufferedWriter csv(out, LINE_ENDS_AS_IS);
  // The key is written as it is, with no csv quoting, so it must not hold a comma, a quote or a
  // line end.
  csv.write(key);
  csv.write(dictionary.ranges != nullptr ? ",count,files\r\n" : ",count\r\n");
  write_on_threads(csv, dictionary.size, jobs, [&](BufferedWriter& lines, std::size_t from, std::size_t to) {
    write_csv_entries(lines, dictionary, nullptr, from, to);
  });
  return csv.flush();
}

bool write_json(const Dictionary& dictionary, OutputStream& out, std::string_view key, unsigned jobs) {
  BufferedWriter json(out, LINE_ENDS_AS_IS);
  if (dictionary.size == 0) {
    json.write("[]");
  } else {
    json.write("[\n");
    write_on_threads(json, dictionary.size, jobs, [&](BufferedWriter& lines, std::size_t from, std::size_t to) {
      write_json_lines(lines, dictionary, "", key, from, to);
    });
    json.write("]");
  }
  json.write("\n");
  return json.flush();
}

PerFileWriter::PerFileWriter(OutputStream& out, PerFileForm form, std::string_view key)
    : out_(std::make_unique<BufferedWriter>(out, LINE_ENDS_AS_IS)), form_(form), key_(key) {}

// Defined here, where BufferedWriter is a complete type, as deleting it through the smart pointer
// requires.
PerFileWriter::~PerFileWriter() = default;

// What stands before the first file's lines; the csv header names the
// ranges' column when the files keep their ranges.
void PerFileWriter::begin(bool ranges) {
  if (form_ == PER_FILE_CSV) {
    out_->write("file,");
    out_->write(key_);
    out_->write(ranges ? ",count,files\r\n" : ",count\r\n");
  } else if (form_ == PER_FILE_JSON) {
    out_->write("[\n");
  }
}

// The header is written once, before the first file, so only that call's `ranges` decides its
// columns, and later files have to agree with it. In json the separator goes before each later
// file, because whether another one follows is not known when a file is added.
void PerFileWriter::add_lines(std::string_view lines, bool ranges) {
  if (files_ == 0) begin(ranges);
  if (form_ == PER_FILE_JSON && files_ > 0) out_->write(",\n");
  out_->write(lines);
  ++files_;
  out_->flush();
}

// Uses no state of PerFileWriter, so the text can be made before it is the file's turn to be
// added. `form` and `key` have to match the writer's. A json object ends without a comma or a line
// end, which add_lines and finish supply.
std::string per_file_lines(const FileDictionary& file, PerFileForm form, std::string_view key) {
  HeldOutput held;
  BufferedWriter out(held, LINE_ENDS_AS_IS);
  switch (form) {
    case PER_FILE_TSV: write_tsv_entries(out, file.dictionary, &file.file); break;
    case PER_FILE_CSV: write_csv_entries(out, file.dictionary, &file.file); break;
    case PER_FILE_JSON:
      out.write("  {\"file\": ");
      write_json_string(out, file.file, true);
      out.write(", \"words\": ");
      write_json_entries(out, file.dictionary, "  ", key);
      out.write("}");
      break;
  }
  out.flush();
  // A member of a local object is not moved by a plain return, so without std::move the whole text
  // would be copied.
  return std::move(held.text);
}

bool PerFileWriter::finish() {
  // With no files the output is still complete: json gives an empty array, "[" and "]" on two
  // lines, csv its header without the files column, and tsv nothing.
  if (files_ == 0) {
    begin(false);
    if (form_ == PER_FILE_JSON) out_->write("]\n");
  } else if (form_ == PER_FILE_JSON) {
    out_->write("\n]\n");
  }
  return out_->flush();
}
