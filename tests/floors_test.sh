#!/usr/bin/env bash
# The program's folders are floors, and a file includes only from its own
# folder or from a floor below it:
#
#   8  main.cc
#   7  console/ (the menu program)   cli/ (the command line)
#   6  formats/ (every form the results are written in)
#   5  stop_words/ (words left out of a dictionary)   report/ (the HTML report's
#      own figures)
#   4  segmentation/ (words as a reader sees them, by ICU)   letters/ (the
#      reader's word rule, character frequencies)   summary/ (a text's figures)
#      corpus/ (dictionaries of many texts merged)
#   3  dictionary/
#   2  text_stats/
#   1  io/ (text sources, writers, saved files)   language/ (the user's language)
#   0  host/ (the operating system)
#
# Two folders on one floor know nothing of each other. An include counts
# however it is spelled: in quotes or angle brackets, with blanks after the
# "#". Everything that depends on the operating system lives in host/: no
# other folder includes the system's own headers for files, processes and
# the console, or calls the system's file and process functions, or names
# /proc. Tests, fuzz targets and benchmarks stand outside the floors and may
# include and call anything.
set -uo pipefail
root=${1:?usage: floors_test.sh SOURCE_DIR}
cd "$root" || exit 1

declare -A floor=([host]=0 [io]=1 [language]=1 [text_stats]=2 [dictionary]=3 [segmentation]=4 [letters]=4 [summary]=4 [corpus]=4
  [stop_words]=5 [report]=5 [formats]=6 [console]=7 [cli]=7 [main]=8)

folder_of() {
  case $1 in
    */*) echo "${1%%/*}" ;;
    *) echo main ;;
  esac
}

# Headers of the system that only host/ may include.
host_headers='unistd\.h|fcntl\.h|sys/.*|windows\.h|io\.h|dirent\.h|signal\.h|csignal|stdio\.h|cstdio|fstream|filesystem|iostream|spawn\.h'
# Calls of the system that only host/ may make: these names wherever they are
# called, and these others when called as ::name or std::name, since a method
# of that name (out.write, source.read) is no system call.
host_calls='stat|fstat|lstat|fstatat|openat|fopen|freopen|fdopen|creat|readlink|readlinkat|unlinkat|renameat|mkdir|mkdirat|rmdir|opendir|fdopendir|chmod|fchmod|chown|fchown|fsync|fdatasync|fork|vfork|execl|execlp|execle|execv|execve|execvp|posix_spawn|popen|isatty|mmap|munmap|ioctl|fcntl|dup2|getenv|secure_getenv|CreateFile[AW]?|ReadFile|WriteFile|GetModuleFileName[AW]?|GetFileAttributes[AW]?|MoveFileEx[AW]?|ReplaceFile[AW]?|DeleteFile[AW]?'
qualified_calls='open|read|write|close|unlink|rename|remove|access|system|signal|sigaction|kill|raise|pipe|dup|getpid|exit|_exit|abort'

status=0
files=$(ls main.cc 2>/dev/null; for f in "${!floor[@]}"; do [[ -d $f ]] && find "$f" -name '*.h' -o -name '*.cc' | grep -v '_test\.cc$'; done)
for file in $files; do
  own=$(folder_of "$file")
  # Every include, as "q name" for quotes and "a name" for angle brackets.
  while read -r spelling included; do
    [[ -n $included ]] || continue
    other=$(folder_of "$included")
    if [[ $spelling == a && -z ${floor[$other]+set} ]] || [[ $spelling == a && $other == main ]]; then
      # A header of the system or of a library.
      if [[ $own != host ]] && [[ $included =~ ^($host_headers)$ ]]; then
        echo "$file includes <$included>: only host/ speaks to the system" >&2
        status=1
      fi
      continue
    fi
    if [[ -z ${floor[$other]+set} ]]; then
      echo "$file includes $included, from a folder that is on no floor" >&2
      status=1
    elif [[ $other != "$own" ]] && ((floor[$other] >= floor[$own])); then
      echo "$file (floor ${floor[$own]}) includes $included (floor ${floor[$other]}): calls go down" >&2
      status=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/q \1/p; s/^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]*)>.*/a \1/p' "$file")
  [[ $own == host ]] && continue
  # The code without its line comments.
  while IFS= read -r found; do
    echo "$file: $found: only host/ speaks to the system" >&2
    status=1
  done < <(sed -E 's://.*$::' "$file" | grep -noE "(^|[^A-Za-z0-9_.>:])(::|std::)?($host_calls)[[:space:]]*\(|(^|[^A-Za-z0-9_])(::|std::)($qualified_calls)[[:space:]]*\(|/proc/")
done
((status == 0)) && echo "every include goes down, and only host/ speaks to the system"
exit $status
