// The report's charts, drawn as inline SVG: rectangles, lines and text
// alone, coloured by the page's style sheet through their classes. Each
// chart carries its title as an accessible name; every label handed in is
// already escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/figures.h"

struct ChartBar {
  std::string label;  // escaped
  double value = 0;
};

/// Horizontal bars, one a row, the longest across the chart.
std::string svg_bar_chart(const std::vector<ChartBar>& bars, std::string_view title);

/// The ranks of the words sorted most frequent first, their counts as points on
/// logarithmic axes, and `line` across them.
std::string svg_rank_plot(const std::vector<std::int64_t>& counts, ZipfLine line, std::string_view title);

/// Vertical columns, the first for 1, labelled every tenth; `last_label` under
/// the last column (escaped).
std::string svg_histogram(const std::vector<std::uint64_t>& columns, std::string_view last_label,
                          std::string_view title);

/// A row a word (its label escaped), a mark in each bin of the corpus where
/// it occurs, and a line at each of `borders`, the files' starts as parts of
/// the corpus, but for those that fall within a few pixels of the last one
/// drawn.
struct DispersionLine {
  std::string label;
  const std::vector<std::uint32_t>* bins = nullptr;
};
std::string svg_dispersion(const std::vector<DispersionLine>& rows, const std::vector<double>& borders,
                           std::string_view title);

/// The ranks the rank plot marks: 1, 2, 5, 10, 20, 50... up to `ranks`, and
/// the last.
std::vector<std::size_t> rank_steps(std::size_t ranks);
