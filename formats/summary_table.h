// The summary's figures, for a person (aligned columns) or for a program
// (TSV, JSON). Each returns false if a write failed.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "summary/summary.h"

struct SummaryLine {
  std::string file;      // as given; "-" for standard input
  bool is_total = false; // the total of several files
  TextSummary figures;
};

/// A header line, then a line per file, the figures right-aligned in
/// columns and the file's name last (none for standard input, "total" for
/// the total).
bool write_summary_columns(const std::vector<SummaryLine>& lines, OutputStream& out);
/// A header line, then a line per file, the total last as "total".
bool write_summary_tsv(const std::vector<SummaryLine>& lines, OutputStream& out);
/// An array of objects, one a file, and "file": null for the total.
bool write_summary_json(const std::vector<SummaryLine>& lines, OutputStream& out);
