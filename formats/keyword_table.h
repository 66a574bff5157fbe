// The keywords' table: tab-separated values and CSV with a header line, and
// JSON. The figures are written in the fewest digits that read back as the
// same double.
#pragma once

#include <vector>

#include "keywords/keywords.h"

class OutputStream;

/// word, count, reference_count, per_million, reference_per_million,
/// log_likelihood, log_ratio: a header line and a line a word, LF line ends.
bool write_keywords_tsv(const std::vector<Keyword>& keywords, OutputStream& out);
/// The same columns in RFC 4180, CR LF line ends.
bool write_keywords_csv(const std::vector<Keyword>& keywords, OutputStream& out);
/// A JSON array of objects with those keys.
bool write_keywords_json(const std::vector<Keyword>& keywords, OutputStream& out);
