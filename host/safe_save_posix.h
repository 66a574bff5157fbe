// The POSIX host's safe save: a file is written beside its target under a
// temporary name and renamed over it, all in the target's directory held
// open, with the temporary file removed by any signal that ends the program
// meanwhile. host_posix.cc puts these steps behind the Host's save calls.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

/// Makes the ending signals remove a pending temporary file before they end
/// the program. A signal ignored from the start stays ignored, but for
/// SIGPIPE when `catch_pipe` is set: on the command line a reader gone away
/// ends the program whatever it inherited.
void catch_ending_signals(bool catch_pipe);

/// What a save's steps said last: the system's error where a step gave no
/// file, and what a new file could not take over from its target.
struct SaveReport {
  int failure = 0;
  unsigned warnings = SAVE_KEPT_ALL;
  int warning_error = 0;
};

/// The target at a path of this host, found from its directory and followed
/// link by link as the kernel would follow them.
SaveTarget find_target(const std::string& path, SaveReport& report);

/// Opens a TARGET_IN_PLACE target for writing, without emptying it, and
/// without waiting for a reader where it is a FIFO; -1 if that fails.
int open_target_in_place(const SaveTarget& target, SaveReport& report);

/// Creates the temporary file beside the target, with the access the target
/// gives (never more); its descriptor, or -1.
int create_temporary_beside(const SaveTarget& target, std::string& temporary, SaveReport& report);

ReplaceResult replace_target(const SaveTarget& target, const std::string& temporary);

void remove_temporary_beside(const SaveTarget& target, const std::string& temporary);
