/*
 * Builds each chart as a string of SVG, in coordinates 640 units wide that the viewBox lets the
 * page scale. svg_start opens the element and the chart's function appends shapes and closes it.
 * Later shapes paint over earlier ones, so the order of appending is also the order of layers.
 * Titles and labels are inserted as they come, so callers must escape them; numbers pass through
 * coordinate, which keeps a locale's decimal comma out of the markup.
 */
#include "formats/svg_charts.h"

#include <algorithm>
#include <cmath>

#include "formats/html_text.h"

namespace {

constexpr double WIDTH = 640;

std::string svg_start(double height, std::string_view title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + coordinate(WIDTH) + " " + coordinate(height) +
         "\" role=\"img\" aria-label=\"" + std::string(title) + "\"><title>" + std::string(title) + "</title>\n";
}

// y is the text's baseline; with the anchor "end" the text stops at x, with "middle" it is centred
// there.
std::string text_at(double x, double y, std::string_view anchor, std::string_view text) {
  return "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" text-anchor=\"" + std::string(anchor) +
         "\">" + std::string(text) + "</text>";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view kind) {
  return "<line class=\"" + std::string(kind) + "\" x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) +
         "\" x2=\"" + coordinate(x2) + "\" y2=\"" + coordinate(y2) + "\"/>";
}

std::string rect(double x, double y, double width, double height, std::string_view kind) {
  return "<rect class=\"" + std::string(kind) + "\" x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) +
         "\" width=\"" + coordinate(width) + "\" height=\"" + coordinate(height) + "\"/>";
}

}  // namespace

std::string svg_bar_chart(const std::vector<ChartBar>& bars, std::string_view title) {
  constexpr double ROW = 18, LABELS = 150, RIGHT = 10;
  double most = 0;
  for (const ChartBar& bar : bars) most = std::max(most, bar.value);
  std::string svg = svg_start(ROW * static_cast<double>(bars.size()) + 4, title);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double y = ROW * static_cast<double>(i) + 2;
    // The bars have 640 - 150 - 10 = 480 units, so a value half the largest gets 240. If no value
    // is above 0, the length is 0 and nothing is divided by zero.
    const double length = most > 0 ? (WIDTH - LABELS - RIGHT) * bars[i].value / most : 0;
    svg += text_at(LABELS - 6, y + ROW - 5, "end", bars[i].label);
    // At least half a unit wide, so that a value of 0 still shows as a sliver.
    svg += rect(LABELS, y + 2, std::max(length, 0.5), ROW - 4, "bar") + "\n";
  }
  return svg + line(LABELS, 0, LABELS, ROW * static_cast<double>(bars.size()) + 4, "axis") + "</svg>\n";
}

// Takes 1, 2 and 5 times each power of ten and then the last rank, unless it is already there. For
// 30 ranks: 1, 2, 5, 10, 20, then 30. No ranks give an empty list.
std::vector<std::size_t> rank_steps(std::size_t ranks) {
  std::vector<std::size_t> steps;
  for (std::size_t decade = 1; decade <= ranks; decade *= 10) {
    for (std::size_t step : {decade, 2 * decade, 5 * decade}) {
      if (step <= ranks) steps.push_back(step);
    }
    // Ten times this decade would exceed ranks, so the loop is done; leaving now spares a
    // multiplication that could overflow for huge values.
    if (decade > ranks / 10) break;
  }
  if (ranks > 0 && (steps.empty() || steps.back() != ranks)) steps.push_back(ranks);
  return steps;
}

// counts must be sorted in descending order, as the first one sets the height of the scale, and
// must be positive, as their logarithms are taken. 2500 words have a logarithm of about 3.4, so
// the rank axis spans 4 decades, up to 10000. The minimum of one decade avoids dividing by zero
// for a single word or a top count of 1.
std::string svg_rank_plot(const std::vector<std::int64_t>& counts, ZipfLine fit, std::string_view title) {
  constexpr double HEIGHT = 320, LEFT = 50, BOTTOM = 30, TOP = 10, RIGHT = 10;
  std::string svg = svg_start(HEIGHT, title);
  if (counts.empty()) return svg + "</svg>\n";
  // Whole decades on both axes, at least one.
  const double x_span = std::max(1.0, std::ceil(std::log10(static_cast<double>(counts.size()))));
  const double y_span = std::max(1.0, std::ceil(std::log10(static_cast<double>(counts.front()))));
  const double plot_width = WIDTH - LEFT - RIGHT, plot_height = HEIGHT - TOP - BOTTOM;
  auto x_of = [&](double log_rank) { return LEFT + plot_width * log_rank / x_span; };
  // SVG's y grows downwards, hence the 1 - : a count of 1 lies on the axis at 290, the top decade
  // at 10.
  auto y_of = [&](double log_count) { return TOP + plot_height * (1 - log_count / y_span); };
  for (int decade = 0; decade <= static_cast<int>(x_span); ++decade) {
    svg += line(x_of(decade), TOP, x_of(decade), HEIGHT - BOTTOM, "grid");
    svg += text_at(x_of(decade), HEIGHT - BOTTOM + 16, "middle", grouped({}, static_cast<std::uint64_t>(std::pow(10, decade))));
  }
  for (int decade = 0; decade <= static_cast<int>(y_span); ++decade) {
    svg += line(LEFT, y_of(decade), WIDTH - RIGHT, y_of(decade), "grid");
    svg += text_at(LEFT - 4, y_of(decade) + 4, "end", grouped({}, static_cast<std::uint64_t>(std::pow(10, decade))));
  }
  svg += "\n<path class=\"points\" d=\"";
  // A point wherever the plot moves by a pixel: a million ranks take a few
  // hundred points, all of them the first ranks' own.
  double last_x = -1, last_y = -1;
  for (std::size_t rank = 1; rank <= counts.size(); ++rank) {
    const double x = x_of(std::log10(static_cast<double>(rank)));
    const double y = y_of(std::log10(static_cast<double>(counts[rank - 1])));
    // Measured from the last point drawn, not the last one looked at, so small steps add up until
    // they show.
    if (std::abs(x - last_x) < 1 && std::abs(y - last_y) < 1) continue;
    // A line of no length: it shows as a dot only if the style sheet gives the path round or
    // square caps.
    svg += "M" + coordinate(x) + " " + coordinate(y) + "h0";
    last_x = x;
    last_y = y;
  }
  svg += "\"/>\n";
  // The line ends where it leaves the plot, at a count of 1.
  double end = std::log10(static_cast<double>(counts.size()));
  // With intercept 3, slope -1 and 100000 words the line would fall to 3 - 5 = -2, below the axis;
  // it is cut at -3 / -1 = 3, which is rank 1000.
  if (fit.slope < 0 && fit.intercept + fit.slope * end < 0) end = -fit.intercept / fit.slope;
  svg += line(x_of(0), y_of(fit.intercept), x_of(end), y_of(fit.intercept + fit.slope * end), "fit");
  return svg + line(LEFT, HEIGHT - BOTTOM, WIDTH - RIGHT, HEIGHT - BOTTOM, "axis") +
         line(LEFT, TOP, LEFT, HEIGHT - BOTTOM, "axis") + "</svg>\n";
}

// columns[i] belongs to the value i + 1. Without columns only the axis is drawn.
std::string svg_histogram(const std::vector<std::uint64_t>& columns, std::string_view last_label,
                          std::string_view title) {
  constexpr double HEIGHT = 240, LEFT = 10, BOTTOM = 24, TOP = 8, RIGHT = 10;
  std::string svg = svg_start(HEIGHT, title);
  std::uint64_t most = 0;
  for (std::uint64_t column : columns) most = std::max(most, column);
  const double step = columns.empty() ? 0 : (WIDTH - LEFT - RIGHT) / static_cast<double>(columns.size());
  const double plot_height = HEIGHT - TOP - BOTTOM;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const double x = LEFT + step * static_cast<double>(i);
    const double height = most > 0 ? plot_height * static_cast<double>(columns[i]) / static_cast<double>(most) : 0;
    // Half a unit on the left and one unit less in width leave a gap between neighbours; an empty
    // column gets no rectangle.
    if (height > 0) svg += rect(x + 0.5, HEIGHT - BOTTOM - height, std::max(step - 1, 0.5), height, "bar");
    const std::size_t length = i + 1;
    // Tested first, so the last column bears last_label even where its number is 1 or a multiple
    // of ten.
    if (i + 1 == columns.size()) {
      svg += text_at(x + step / 2, HEIGHT - 8, "middle", last_label);
    } else if (length == 1 || length % 10 == 0) {
      svg += text_at(x + step / 2, HEIGHT - 8, "middle", std::to_string(length));
    }
  }
  return svg + "\n" + line(LEFT, HEIGHT - BOTTOM, WIDTH - RIGHT, HEIGHT - BOTTOM, "axis") + "</svg>\n";
}

// Each row's bins must point to a vector that lives through the call, as it is used without a test
// for null. borders are fractions of the corpus in ascending order: one to the left of the last
// drawn would be skipped. The rows are gone through twice, to put lanes at the bottom, borders
// over them and marks on top.
std::string svg_dispersion(const std::vector<DispersionLine>& rows, const std::vector<double>& borders,
                           std::string_view title) {
  constexpr double ROW = 20, LABELS = 110, RIGHT = 10, BORDERS_APART = 3;
  const double height = ROW * static_cast<double>(rows.size()) + 4;
  const double plot_width = WIDTH - LABELS - RIGHT;
  std::string svg = svg_start(height, title);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = ROW * static_cast<double>(i) + 2;
    svg += text_at(LABELS - 6, y + ROW - 6, "end", rows[i].label);
    svg += rect(LABELS, y + 2, plot_width, ROW - 4, "lane");
  }
  // The borders under the marks, a few pixels apart at least: the borders
  // of many small files would cover the plot.
  std::string lines;
  // Far enough to the left that a first border at 0, which falls at x = 110, is drawn.
  double last = -BORDERS_APART;
  for (double border : borders) {
    const double x = std::round(LABELS + plot_width * border);
    if (x - last < BORDERS_APART) continue;
    lines += "M" + coordinate(x) + " 0v" + coordinate(height);
    last = x;
  }
  if (!lines.empty()) svg += "\n<path class=\"border\" d=\"" + lines + "\"/>";
  svg += "\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = ROW * static_cast<double>(i) + 2;
    std::string marks;
    const std::vector<std::uint32_t>& bins = *rows[i].bins;
    for (std::size_t b = 0; b < bins.size(); ++b) {
      if (bins[b] == 0) continue;
      // The middle of the bin: with 4 bins over 520 units the first mark stands at 110 + 520 * 0.5
      // / 4 = 175.
      const double x = LABELS + plot_width * (static_cast<double>(b) + 0.5) / static_cast<double>(bins.size());
      marks += "M" + coordinate(x) + " " + coordinate(y + 3) + "v" + coordinate(ROW - 6);
    }
    if (!marks.empty()) svg += "<path class=\"marks\" d=\"" + marks + "\"/>\n";
  }
  return svg + "</svg>\n";
}
