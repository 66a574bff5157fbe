// Writes the letter table of --letters from the Unicode Character Database's
// UnicodeData.txt: which code points are letters (the general categories L
// and M) and the simple lower-case mapping of each one that has one.
//
//   make_letter_table UnicodeData.txt letter_table_data.inc
//
// The build runs it where Debian's unicode-data is installed; elsewhere (the
// Windows build, a machine without the package) it compiles the copy kept
// in letters/, which a test holds against a fresh one.
//
// The output is a two-stage table: for each block of 256 code points, the
// number of its bitmap among the distinct bitmaps (most blocks are wholly
// letters or wholly not), and the sorted pairs of the lower-case mapping.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t CODE_POINTS = 0x110000;
constexpr std::uint32_t BLOCK = 256;
constexpr std::uint32_t BLOCKS = CODE_POINTS / BLOCK;

struct Bitmap {
  std::uint32_t words[BLOCK / 32] = {};
  bool operator<(const Bitmap& other) const {
    for (std::uint32_t i = 0; i < BLOCK / 32; ++i) {
      if (words[i] != other.words[i]) return words[i] < other.words[i];
    }
    return false;
  }
};

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, ';')) fields.push_back(field);
  return fields;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_letter_table UnicodeData.txt OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_letter_table: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<bool> letter(CODE_POINTS, false);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lower;
  std::string line;
  std::uint32_t range_start = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = fields_of(line);
    if (fields.size() < 13) continue;
    const auto code = static_cast<std::uint32_t>(std::stoul(fields[0], nullptr, 16));
    const bool is_letter = !fields[2].empty() && (fields[2][0] == 'L' || fields[2][0] == 'M');
    // A range is given by its first and last code points.
    if (fields[1].find(", First>") != std::string::npos) {
      range_start = code;
      continue;
    }
    const std::uint32_t first = fields[1].find(", Last>") != std::string::npos ? range_start : code;
    for (std::uint32_t c = first; c <= code; ++c) letter[c] = is_letter;
    if (fields.size() > 13 && !fields[13].empty()) {
      lower.emplace_back(code, static_cast<std::uint32_t>(std::stoul(fields[13], nullptr, 16)));
    }
  }

  std::map<Bitmap, std::uint32_t> numbers;
  std::vector<Bitmap> bitmaps;
  std::vector<std::uint32_t> block_of(BLOCKS);
  for (std::uint32_t b = 0; b < BLOCKS; ++b) {
    Bitmap bitmap;
    for (std::uint32_t i = 0; i < BLOCK; ++i) {
      if (letter[b * BLOCK + i]) bitmap.words[i / 32] |= std::uint32_t{1} << (i % 32);
    }
    auto [at, added] = numbers.emplace(bitmap, static_cast<std::uint32_t>(bitmaps.size()));
    if (added) bitmaps.push_back(bitmap);
    block_of[b] = at->second;
  }

  std::ofstream out(argv[2], std::ios::binary);
  out << "// Made by letters/make_letter_table from UnicodeData.txt; not to be edited.\n"
         "// The letters (general categories L and M) as bitmaps of 256 code points,\n"
         "// and the simple lower-case mapping, sorted by code point.\n";
  out << "constexpr std::uint16_t LETTER_BLOCK_OF[" << BLOCKS << "] = {";
  for (std::uint32_t b = 0; b < BLOCKS; ++b) out << (b % 16 == 0 ? "\n   " : "") << " " << block_of[b] << ",";
  out << "\n};\n";
  out << "constexpr std::uint32_t LETTER_BITMAPS[" << bitmaps.size() << "][8] = {\n";
  char hex[16];
  for (const Bitmap& bitmap : bitmaps) {
    out << "    {";
    for (std::uint32_t word : bitmap.words) {
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(word));
      out << hex << ",";
    }
    out << "},\n";
  }
  out << "};\n";
  out << "constexpr char32_t LOWER_CASE_PAIRS[" << lower.size() << "][2] = {";
  for (std::size_t i = 0; i < lower.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(lower[i].first));
    out << (i % 6 == 0 ? "\n   " : "") << " {" << hex << ", ";
    std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(lower[i].second));
    out << hex << "},";
  }
  out << "\n};\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_letter_table: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
