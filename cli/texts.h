// What the command line says, letter for letter: its help, and its messages
// on standard error, in the words of GNU's tools. Each text marked N_ is shown
// in the user's language where po/ has a translation for it. The results
// themselves are never translated.
#pragma once

#include "language/language.h"

// The compiler joins these adjacent literals into one string, so N_ marks a single message and a
// line that lost its \n would run into the next one. A translation in po/ is found by the exact
// English text: changing one letter here leaves the whole help untranslated until po/ follows. The
// limits and defaults in it, such as 2 to 9 or 1000, are plain words tied to no constant, so they
// have to be changed by hand along with the options.
inline constexpr char CLI_USAGE[] = N_(
    "Usage: textan [OPTION]... [FILE]...\n"
    "  or:  textan [--unicode | --letters [--digits]]\n"
    "\n"
    "textan analyses a plain text: how often each byte value or character\n"
    "occurs, how many words and sentences it has, a dictionary of its words\n"
    "with their counts, and a summary of its figures. Started without\n"
    "arguments, it shows a numbered menu in Bulgarian, written in Latin\n"
    "letters, and reads the replies, the file names and the texts from\n"
    "standard input. With options, it runs the analysis they ask for on each\n"
    "FILE, prints the result and exits; FILEs and no analysis print their\n"
    "summary. With no FILE, or when FILE is -, it reads standard input.\n"
    "\n"
    "One analysis a run:\n"
    "      --summary          words, distinct words, type/token ratio, words\n"
    "                         that occur once, sentences, mean word and\n"
    "                         sentence length of each FILE (the default)\n"
    "  -w, --words            print the word count of each FILE\n"
    "  -s, --sentences        print the sentence count of each FILE\n"
    "  -r, --report           print the character report of the text\n"
    "  -d, --dictionary       print the dictionary of the text's words\n"
    "      --chars            print how often each character of the text occurs\n"
    "      --html             write an HTML page of the figures, the word list\n"
    "                         and their charts, by the word rule of --letters\n"
    "      --ngrams=N         print the dictionary of the sequences of N words\n"
    "                         (2 to 9) of one sentence\n"
    "      --kwic=WORD        print every occurrence of WORD in its context (a\n"
    "                         concordance); WORD* for the words that begin so;\n"
    "                         may be repeated\n"
    "      --keywords         print the words more frequent in the text than\n"
    "                         in the reference corpus, by their log-likelihood\n"
    "\n"
    "The options of the dictionary and of --chars (--html takes --min-count\n"
    "and --top, by default 1000):\n"
    "      --sort=ORDER       sort by ORDER: alpha, alpha-desc, count,\n"
    "                         count-desc, range or range-desc; repeated, the\n"
    "                         sorts apply in turn; --kwic takes left or right,\n"
    "                         by the words before or after the word\n"
    "      --min-count=N      only the entries that occur at least N times\n"
    "      --top=N            then only the first N entries; without --sort,\n"
    "                         the N most frequent\n"
    "      --format=FORMAT    tsv (the default), csv, json, or file (the menu's\n"
    "                         dictionary file, for -d alone); -r takes tsv, csv\n"
    "                         and json too, --summary tsv and json\n"
    "      --stop-words=LIST  leave the words of LIST out of the dictionary: a\n"
    "                         file, one word a line, or bg or en, the lists\n"
    "                         that come with textan; may be repeated\n"
    "\n"
    "Corpora, for the dictionary:\n"
    "      --range            also the number of FILEs each word occurs in\n"
    "      --min-range=N      only the words found in at least N FILEs\n"
    "      --per-file         each FILE's own dictionary, one after another\n"
    "      --merge            the FILEs are dictionaries written as tsv or json\n"
    "                         by textan: add them up into one\n"
    "      --files0-from=F    read the FILEs from F, each name ended by a NUL byte\n"
    "                         (as find -print0 writes them); F - is standard input\n"
    "A FILE that is a directory stands for its files, read through all its\n"
    "subdirectories in the order of their paths; hidden files and symbolic\n"
    "links inside it are left out. Each FILE is a text of its own, its encoding\n"
    "told apart on its own; tsv, csv and json are written in UTF-8.\n"
    "\n"
    "The options of --kwic and --keywords:\n"
    "      --context=N        N words before and after each occurrence (5)\n"
    "      --reference=FILE   the reference corpus: a text, a directory of texts,\n"
    "                         or a dictionary saved as tsv or json; may be\n"
    "                         repeated\n"
    "      --negative         the words less frequent than in the reference too\n"
    "\n"
    "The word rule of every analysis:\n"
    "      --letters          a word is a run of letters of any script, joined\n"
    "                         by an apostrophe or a hyphen between two letters;\n"
    "                         alone, the menu reads words so too\n"
    "      --digits           with --letters: the digits 0-9 are letters too\n"
    "      --unicode          words and sentences by the Unicode rules, through\n"
    "                         ICU; alone, the menu reads them so too (not in the\n"
    "                         Windows build, which has no ICU)\n"
    "\n"
    "  -o, --output=FILE      write the result to FILE instead of standard output\n"
    "  -j, --jobs=N           build the dictionary on N threads (0, the default:\n"
    "                         one a processor, at most 32, but for one text one\n"
    "                         on fewer than four, two for -d on two or three),\n"
    "                         and with --unicode count and build on them too;\n"
    "                         the same result for any N\n"
    "      --progress         show how far a long run has got on standard error,\n"
    "                         even when it is not a terminal\n"
    "      --no-progress      never show it (by default it shows on a terminal)\n"
    "      --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status: 0 if everything asked for was written, 1 if a file could not\n"
    "be read or written, 2 for a mistake on the command line.\n"
    "\n"
    "The manual: man textan (in the source tree: man ./textan.1).\n");

// After "textan: FILE: ", the failures of one file.
inline constexpr char CLI_CANNOT_OPEN[] = N_("cannot open the file");
inline constexpr char CLI_CANNOT_WRITE[] = N_("cannot write the file");
inline constexpr char CLI_WRITE_ERROR[] = N_("write error");
// For a text that opened but failed while being read: search_file says this when find_in_stream
// returns false, whereas a null source from open_input ends the search without it.
inline constexpr char CLI_READ_ERROR[] = N_("read error");
inline constexpr char CLI_NOT_A_DICTIONARY_LINE[] = N_("not a line of a dictionary written by textan");
inline constexpr char CLI_EMPTY_NAME[] = N_("invalid zero-length file name");
inline constexpr char CLI_STOP_WORDS_NOT_STDIN[] = N_("a stop-word list is a file, not standard input");
// Checked for each listed reference before anything is read from it, so standard input is left
// unread.
inline constexpr char CLI_REFERENCE_NOT_STDIN[] = N_("a reference is a file, not standard input");
// Worded without a subject, because the file's name before it serves as one.
inline constexpr char CLI_OUTPUT_IS_INPUT[] = N_("is one of the input files");
inline constexpr char CLI_OWNER_NOT_KEPT[] =
    N_("owner and group could not be kept; its group and others cannot read it");
inline constexpr char CLI_ATTRIBUTES_NOT_KEPT[] = N_("its permissions and attributes could not all be kept");

// The progress line's word for the files read, as in "3/500 files".
inline constexpr char CLI_PROGRESS_FILES[] = N_("files");

// After "textan: ", the failures of a run.
inline constexpr char CLI_NO_ICU[] = N_("--unicode needs ICU, which this build does not have");
// The concordance keeps this failure apart from a lack of memory: sought_word and find_occurrences
// throw std::bad_alloc for UNICODE_NO_MEMORY, and IcuFailed for the other statuses that are not
// UNICODE_DONE.
inline constexpr char CLI_ICU_FAILED[] = N_("the Unicode rules (ICU) could not be applied to the text");
inline constexpr char CLI_NO_MEMORY[] = N_("memory exhausted");

// The usage errors: English with a %s for the argument at fault, as
// getopt_long words them, and then the hint.
inline constexpr char CLI_ONLY_ONE_ANALYSIS[] =
    N_("only one of -w/-s, -r, -d, --chars, --summary, --html, --kwic and --keywords may be given");
inline constexpr char CLI_NEEDS_ARGUMENT[] = N_("option '%s' requires an argument");
inline constexpr char CLI_ALLOWS_NO_ARGUMENT[] = N_("option '%s' doesn't allow an argument");
inline constexpr char CLI_UNRECOGNIZED[] = N_("unrecognized option '%s'");
// Unlike its neighbours this takes two arguments, the option as typed and then the options it may
// stand for: --re, for example, begins both --report and --reference. A translation has to keep
// both, in this order.
inline constexpr char CLI_AMBIGUOUS[] = N_("option '%s' is ambiguous; possibilities: %s");
// The option letter fills a %s, not a %c, so it has to be passed as a string.
inline constexpr char CLI_INVALID_SHORT[] = N_("invalid option -- '%s'");
// For a word that is no ORDER at all; one that exists but does not suit the analysis has
// CLI_ORDER_HERE.
inline constexpr char CLI_INVALID_ORDER[] = N_("invalid ORDER '%s' for --sort");
inline constexpr char CLI_INVALID_FORMAT[] = N_("invalid FORMAT '%s' for --format");
inline constexpr char CLI_INVALID_TOP[] = N_("invalid number '%s' for --top");
// In run_keywords the minimum count is applied before --top, so rare words use up no places: with
// --min-count=5 and --top=2, keywords counted 9, 3, 7 and 8 in that order leave 9 and 7.
inline constexpr char CLI_INVALID_MIN_COUNT[] = N_("invalid number '%s' for --min-count");
// 0 is a valid N, the default that leaves the number of threads to the program.
inline constexpr char CLI_INVALID_JOBS[] = N_("invalid number '%s' for --jobs");
// The range stands here and in CLI_USAGE too; the two texts and the check of the number must
// change together.
inline constexpr char CLI_INVALID_NGRAMS[] = N_("invalid number '%s' for --ngrams: give 2 to 9");
// The search itself can work with a context of 0: Collector then remembers no words, held_ stays
// 0, and the context begins and ends with the word, without reaching the remainder by context_.
inline constexpr char CLI_INVALID_CONTEXT[] = N_("invalid number '%s' for --context");
// sought_word takes a final star off, so a lone * leaves an empty prefix, and is_sought matches
// that with every word of the text.
inline constexpr char CLI_EMPTY_KWIC[] = N_("the word '%s' for --kwic is empty");
// There is no %s because the argument at fault is the empty string and would show nothing.
inline constexpr char CLI_EMPTY_REFERENCE[] = N_("the reference's name is empty");
inline constexpr char CLI_NEEDS_KWIC[] = N_("option '%s' needs --kwic");
inline constexpr char CLI_NEEDS_KEYWORDS[] = N_("option '%s' needs --keywords");
// run_keywords compares the text with one dictionary, summed from the files of --reference; the
// comparison has no other source of counts.
inline constexpr char CLI_KEYWORDS_NEED_REFERENCE[] = N_("--keywords needs --reference=FILE");
// For an ORDER that --sort knows but this analysis does not take, such as left for the dictionary.
// run_concordance does not report one: it treats an order other than left or right as the order of
// the text.
inline constexpr char CLI_ORDER_HERE[] = N_("invalid ORDER '%s' for this analysis");
inline constexpr char CLI_INVALID_MIN_RANGE[] = N_("invalid number '%s' for --min-range");
inline constexpr char CLI_EMPTY_FILES0_FROM[] = N_("the name of the list of files is empty");
// This concerns the texts alone. read_references clears files0_from_given in its own copy of the
// options, so references can be named beside a list of texts from --files0-from.
inline constexpr char CLI_FILES_AND_FILES0_FROM[] = N_("file operands cannot be combined with --files0-from");
inline constexpr char CLI_NEEDS_EXPORT_FORMAT[] = N_("option '%s' needs --format=tsv, csv or json");
inline constexpr char CLI_PER_FILE_AND_MERGE[] = N_("--per-file cannot be combined with --merge");
inline constexpr char CLI_EMPTY_OUTPUT[] = N_("the output file's name is empty");
inline constexpr char CLI_EMPTY_STOP_WORDS[] = N_("the stop-word list's name is empty");
inline constexpr char CLI_HTML_NO_UNICODE[] = N_("--html reads the words by the rule of --letters, not --unicode");
// The code that reads words tests unicode before letters, in build_ngrams_of_file, sought_word and
// find_occurrences alike, so with both set --letters would be ignored without a word.
inline constexpr char CLI_TWO_WORD_RULES[] = N_("--letters and --unicode are two word rules: give one");
// Meant for --digits, which the n-grams and the concordance hand only to the reader's rule.
inline constexpr char CLI_NEEDS_LETTERS[] = N_("option '%s' needs --letters");
inline constexpr char CLI_NEEDS_DICTIONARY_OR_CHARS[] = N_("option '%s' needs -d or --chars");
inline constexpr char CLI_FORMAT_NEEDS_ANALYSIS[] = N_("option '%s' needs -d, -r, --chars or --summary");
// The format has to be refused before the analysis runs: run_keywords writes tsv for whatever is
// not csv or json, and run_concordance for whatever is not json, so an unsuitable format would
// pass there unnoticed.
inline constexpr char CLI_INVALID_FORMAT_HERE[] = N_("invalid FORMAT '%s' for this analysis");
inline constexpr char CLI_NEEDS_DICTIONARY[] = N_("option '%s' needs -d");
// Begins with its own semicolon because it follows a usage error directly, as in "option '--top'
// requires an argument; try 'textan --help'". The errors above therefore end without a full stop
// or a newline.
inline constexpr char CLI_TRY_HELP[] = N_("; try 'textan --help'");
