/*
 * Turns the names a run was given into one flat list of inputs. list_inputs gathers the names, and
 * add_input passes each one on or has walk replace a directory by what lies below it. A failure
 * only clears `all_found`, set once at the start, and the remaining names still go through.
 */
#include "cli/corpus_inputs.h"

#include <algorithm>
#include <memory>

#include "cli/texts.h"
#include "host/directory_listing.h"
#include "language/language.h"

namespace {

std::string joined(const std::string& directory, const std::string& name) {
  // An empty directory counts as ending in a slash, so the name comes back alone; "docs" and
  // "docs/" both give "docs/a".
  const char last = directory.empty() ? '/' : directory.back();
#ifdef _WIN32
  if (last == '\\') return directory + name;
#endif
  return last == '/' ? directory + name : directory + "/" + name;
}

// Adds the regular files under `directory` to `found`, in no order.
void walk(const std::string& directory, std::vector<std::string>& found, Errors& errors, bool* all_found) {
  std::vector<std::string> names;
  std::string reason;
  if (!list_directory(directory, names, reason)) {
    errors.say_about_file(directory, "", reason);
    *all_found = false;
    return;
  }
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;
    const std::string path = joined(directory, name);
    // Links get a kind of their own here and are dropped, so one that points back to a parent
    // cannot make the recursion endless.
    switch (path_kind(path, false, reason)) {
      case PATH_FILE: found.push_back(path); break;
      case PATH_DIRECTORY: walk(path, found, errors, all_found); break;
      case PATH_MISSING:
        errors.say_about_file(path, "", reason);
        *all_found = false;
        break;
      case PATH_LINK:
      case PATH_OTHER: break;
    }
  }
}

void add_input(const std::string& name, std::vector<std::string>& inputs, Errors& errors, bool* all_found) {
  std::string reason;
  if (is_standard_input(name) || path_kind(name, true, reason) != PATH_DIRECTORY) {
    inputs.push_back(name);
    return;
  }
  std::vector<std::string> found;
  walk(name, found, errors, all_found);
  // Whole paths are sorted after the walk, so "d/a.txt" comes before "d/a/x" ('.' is below '/').
  // Only this directory's files are sorted: the given names keep their order, and duplicates stay.
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
}

// The names of the list, each ended by a NUL byte (the last may lack it).
bool read_name_list(Host& host, const std::string& list, std::vector<std::string>& names, Errors& errors) {
  std::string bytes;
  if (!read_bytes(host, list, errors, bytes)) return false;
  std::size_t start = 0;
  // "a\0\0b" gives "a", "" and "b"; a final NUL adds no empty name.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    names.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

}  // namespace

std::vector<std::string> list_inputs(Host& host, const Options& options, Errors& errors, bool* all_found) {
  *all_found = true;
  std::vector<std::string> names;
  if (!options.files0_from_given) {
    names = options.files;
  } else if (!read_name_list(host, options.files0_from, names, errors)) {
    *all_found = false;
  }
  std::vector<std::string> inputs;
  for (const std::string& name : names) {
    if (name.empty() && options.files0_from_given) {
      errors.say(options.files0_from, translated(CLI_EMPTY_NAME));
      *all_found = false;
      continue;
    }
    add_input(name, inputs, errors, all_found);
  }
  return inputs;
}
