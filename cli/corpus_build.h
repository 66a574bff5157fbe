// The dictionary of a corpus built on several threads: the files shared out
// among the threads, each built on its own, merged as they come; the result,
// the messages and the progress are those of the files built one after
// another.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/run_parts.h"
#include "dictionary/dictionary.h"

/// Whether the dictionary run's files are built so: plain words of two files
/// or more, none of them standard input, in UTF-8, on more than one thread.
bool builds_files_on_threads(const Options& options, const std::vector<std::string>& inputs, unsigned threads);

/// Builds the dictionary of each of `inputs` on `threads` threads and merges
/// them, in the order of `inputs`, into `result`, with their ranges; a file
/// that cannot be opened or read is said, in its turn, and left out. The
/// files read go in `read`; false when one was left out. Throws
/// std::bad_alloc when memory runs out, once every thread has stopped.
bool build_files_on_threads(Host& host, const std::vector<std::string>& inputs, Errors& errors, Progress& progress,
                            unsigned threads, Dictionary& result, std::vector<std::string>& read);

/// What a file's own dictionary becomes on the thread that built it (its
/// lines as written), and who takes that, in the order of the files, on the
/// calling thread.
using ShapeFile = std::function<std::string(const std::string& file, Dictionary& dictionary)>;
using TakeFile = std::function<void(std::string& lines)>;

/// Builds the dictionary of each of `inputs` on `threads` threads, makes it
/// into `shape`'s lines there and hands them to `take` in the order of
/// `inputs`, once the file and those before it are done, so that only the
/// files being built and those waiting for an earlier one are held; a file
/// that cannot be opened or read is said, in its turn, and left out
/// (false). Throws std::bad_alloc as build_files_on_threads does.
bool build_each_file_on_threads(Host& host, const std::vector<std::string>& inputs, Errors& errors,
                                Progress& progress, unsigned threads, const ShapeFile& shape, const TakeFile& take);
