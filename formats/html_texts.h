// The HTML report's headings and labels, letter for letter. Each is marked
// N_ and shown in the user's language where po/ has a translation for it;
// the words, names and numbers of the text are never translated.
#pragma once

#include "language/language.h"

// The page's language, as its lang attribute names it.
inline constexpr char HTML_LANGUAGE[] = N_("en");
// N_ must leave a plain string literal here, since it initialises a char array. Nothing is
// translated at this point; that takes a lookup at run time, such as page_label makes, with this
// exact English text as the key. Rewording a text therefore also means updating its translations.
inline constexpr char HTML_TITLE[] = N_("Text analysis");
inline constexpr char HTML_STANDARD_INPUT[] = N_("standard input");

inline constexpr char HTML_SUMMARY[] = N_("Summary");
inline constexpr char HTML_FIGURE[] = N_("Figure");
inline constexpr char HTML_VALUE[] = N_("Value");
inline constexpr char HTML_WORDS[] = N_("Words");
inline constexpr char HTML_TYPES[] = N_("Distinct words");
inline constexpr char HTML_TTR[] = N_("Type/token ratio");
inline constexpr char HTML_HAPAX[] = N_("Words that occur once");
inline constexpr char HTML_SENTENCES[] = N_("Sentences");
inline constexpr char HTML_MEAN_WORD[] = N_("Mean word length");
inline constexpr char HTML_MEAN_SENTENCE[] = N_("Mean sentence length");
// Worded apart from HTML_RANGE, "Files", so that the two can have different translations; equal
// English texts would share one.
inline constexpr char HTML_FILES[] = N_("The files");
inline constexpr char HTML_FILE[] = N_("File");
inline constexpr char HTML_FILES_READ[] = N_("Files read");

inline constexpr char HTML_WORD_LIST[] = N_("Word list");
inline constexpr char HTML_WORD_LIST_NOTE[] = N_("Click a column's heading to sort the table by it.");
inline constexpr char HTML_FILTER[] = N_("Show the words that contain");
inline constexpr char HTML_RANK[] = N_("Rank");
inline constexpr char HTML_WORD[] = N_("Word");
inline constexpr char HTML_COUNT[] = N_("Count");
inline constexpr char HTML_PER_MILLION[] = N_("Per million");
inline constexpr char HTML_RANGE[] = N_("Files");
inline constexpr char HTML_NUMBERS[] = N_("The chart's numbers");
inline constexpr char HTML_NO_WORDS[] = N_("The text has no words.");

inline constexpr char HTML_TOP_WORDS[] = N_("The most frequent words");
inline constexpr char HTML_ZIPF[] = N_("Rank and frequency");
inline constexpr char HTML_ZIPF_NOTE[] =
    N_("Each word's count against its rank, on logarithmic axes, and the straight line that fits them best.");
// On logarithmic axes a slope of -1 means that a word at ten times the rank has a tenth of the
// count.
inline constexpr char HTML_SLOPE[] = N_("Slope of the line");
// Rank 1 has the logarithm 0, so the line's height there is its intercept. svg_rank_plot takes
// that intercept as a base-10 logarithm: 3 stands for a count of 1000.
inline constexpr char HTML_INTERCEPT[] = N_("Count at rank 1 on the line");
inline constexpr char HTML_LETTERS[] = N_("Letters");
inline constexpr char HTML_LETTER[] = N_("Letter");
inline constexpr char HTML_SENTENCE_LENGTHS[] = N_("Sentence lengths");
inline constexpr char HTML_LENGTH[] = N_("Words in the sentence");
inline constexpr char HTML_DISPERSION[] = N_("Where the most frequent words occur");
// Describes what svg_dispersion draws, so the two have to change together. The chart leaves out
// borders that crowd the one before, hence not every file need have a line.
inline constexpr char HTML_DISPERSION_NOTE[] =
    N_("A row for each word, a mark where it occurs along the corpus; the lines are the borders of the files.");
inline constexpr char HTML_STRETCHES_NOTE[] =
    N_("Each word's count in each of the plot's stretches of the corpus, headed by the file the stretch starts in.");
inline constexpr char HTML_BIGRAMS[] = N_("The most frequent pairs of words");
inline constexpr char HTML_BIGRAM[] = N_("Pair");
