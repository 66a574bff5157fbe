// The frame every JSON form writes: an array of objects, one a line.
#pragma once

#include <cstddef>

#include "io/writer.h"

/// Writes a JSON array of `count` objects, each on a line of its own and
/// indented by two blanks, or "[]" when there are none, then a line end;
/// `object(json, i)` writes what stands between the i-th object's braces.
/// True when all of it was written.
template <typename Object>
bool write_json_array(OutputStream& out, std::size_t count, Object object) {
  BufferedWriter json(out, LINE_ENDS_AS_IS);
  if (count == 0) {
    json.write("[]\n");
    return json.flush();
  }
  json.write("[\n");
  for (std::size_t i = 0; i < count; ++i) {
    json.write("  {");
    object(json, i);
    json.write(i + 1 < count ? "},\n" : "}\n");
  }
  json.write("]\n");
  return json.flush();
}
