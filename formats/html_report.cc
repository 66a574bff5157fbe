/*
 * Turns the figures already gathered in a report into one HTML page, written section by section
 * through a buffered writer. A short-lived object keeps a reference to the report, the writer and
 * the number marks, and its methods run once, in page order: each opens a section, builds its rows
 * as a string, and closes what it opened. The chart sections build the drawing's input and an
 * equivalent table, then hand both over to be written as one figure. Labels, file names and words
 * are escaped as they are turned into markup, so the strings passed between methods are ready to
 * write. Sections that compare files appear only when there are several.
 */
#include "formats/html_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "formats/html_page.h"
#include "formats/html_text.h"
#include "formats/html_texts.h"
#include "formats/svg_charts.h"
#include "letters/utf8_decoding.h"

namespace {

// How many bars the word chart and the letter chart draw, and the longest
// sentence the histogram tells apart.
constexpr std::size_t CHART_WORDS = 30;
constexpr std::size_t CHART_LETTERS = 60;
// Longer sentences share the last column with those of exactly this length.
constexpr std::size_t LONGEST_LENGTH = 80;
// A word on a chart's axis is cut after as many characters, and a file's
// name in the page's title, which a browser's tab shows.
constexpr std::size_t LABEL_CHARACTERS = 20;
constexpr std::size_t TITLE_CHARACTERS = 40;

// Labels are escaped as UTF-8, whatever the encoding of the report's words.
std::string label(const char* text) { return html_text(page_label(text), true); }

// The name is taken as UTF-8 even in a report whose words are Windows-1251; the report's utf8 flag
// speaks for the words.
std::string file_label(const std::string& name) {
  return name == "-" ? label(HTML_STANDARD_INPUT) : html_text(name, true);
}

// A word cut short, at a character's border, and escaped.
std::string cut_short(const std::string& word, bool utf8, std::size_t most = LABEL_CHARACTERS) {
  std::size_t end = 0;
  // Counts characters but moves `end` by bytes, one a character in Windows-1251. With the default
  // limit, a word of 25 Latin letters stops at byte 20 and gets an ellipsis, while one of 20 ends
  // at its own size and gets none.
  for (std::size_t characters = 0; end < word.size() && characters < most; ++characters) {
    end += utf8 ? decode_utf8(reinterpret_cast<const unsigned char*>(word.data()) + end, word.size() - end).bytes : 1;
  }
  // Cutting comes before escaping, so that an escape sequence is neither split nor counted as
  // several characters.
  return html_text(std::string_view(word).substr(0, end), utf8) + (end < word.size() ? "\u2026" : "");
}

class Page {
 public:
  // The report is held by reference and must outlive this object. The number marks are fetched
  // once, so the whole page groups its digits the same way.
  Page(const HtmlReport& report, OutputStream& out)
      : report_(report), writer_(out, LINE_ENDS_AS_IS), marks_(number_marks()) {}

  bool write() {
    // Several files are named in their table: the paragraph says how many.
    const std::string names = report_.files.size() == 1 ? file_label(report_.files.front().name)
                                                        : label(HTML_FILES_READ) + ": " + number(report_.files.size());
    // An empty folder reads no file: the page says so.
    std::string title = label(HTML_TITLE) + ": " + names;
    // With files a.txt and b.txt the title names a.txt followed by a comma and an ellipsis, while
    // the paragraph gives the count, 2. With no file, front() may not be called and the title
    // keeps the count, 0.
    if (!report_.files.empty()) {
      const ReportFile& first = report_.files.front();
      title = label(HTML_TITLE) + ": " +
              (first.name == "-" ? label(HTML_STANDARD_INPUT) : cut_short(first.name, true, TITLE_CHARACTERS)) +
              (report_.files.size() > 1 ? ", \u2026" : "");
    }
    writer_.write(page_start(label(HTML_LANGUAGE), title));
    writer_.write("<h1>" + label(HTML_TITLE) + "</h1>\n<p class=\"files\">" + names + "</p>\n");
    summary();
    word_list();
    top_words();
    rank_plot();
    letters();
    sentence_lengths();
    // With a single file there are no borders to draw and no files to compare.
    if (report_.files.size() > 1) dispersion();
    if (!report_.bigrams.empty()) bigrams();
    writer_.write(page_end());
    // The results of the single writes are not looked at; what flush returns is the page's result.
    return writer_.flush();
  }

 private:
  std::string number(std::uint64_t n) const { return grouped(marks_, n); }
  std::string fraction(double n, int places) const { return decimal(marks_, n, places); }
  // A numeric cell of the sortable table: `text` is what is read, grouped or rounded, and `value`
  // is what the script compares. A column whose heading has class n needs such cells, or its rows
  // have no number to sort by.
  static std::string cell(const std::string& text, double value) {
    return "<td class=\"n\" data-v=\"" + coordinate_exact(value) + "\">" + text + "</td>";
  }
  // The value a column sorts by, whatever the locale writes.
  static std::string coordinate_exact(double value) {
    // The shortest form that reads back as the same double takes at most 24 characters, as
    // -1.7976931348623157e+308 does, so the buffer cannot run out and the error code is not read.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
  }

  // Leaves the section open; each caller writes the closing tag itself, on an early return too.
  void section(const char* heading, const char* id) {
    writer_.write(std::string("<section id=\"") + id + "\">\n<h2>" + label(heading) + "</h2>\n");
  }

  // The order is that of NAMES in summary(), which pairs the two by index for the totals and by
  // column for the files. A figure added here needs its name at the same place there.
  std::vector<std::string> figures_of(const TextSummary& s) const {
    return {number(s.words),     number(s.types),
            fraction(type_token_ratio(s), 4), number(s.hapax),
            number(s.sentences), fraction(mean_word_length(s), 4),
            fraction(mean_sentence_length(s), 4)};
  }

  void summary() {
    static constexpr const char* NAMES[] = {HTML_WORDS,     HTML_TYPES,     HTML_TTR,          HTML_HAPAX,
                                            HTML_SENTENCES, HTML_MEAN_WORD, HTML_MEAN_SENTENCE};
    section(HTML_SUMMARY, "summary");
    const std::vector<std::string> figures = figures_of(report_.total);
    std::string table = "<table id=\"total\">\n<thead><tr><th scope=\"col\">" + label(HTML_FIGURE) + "</th><th scope=\"col\" class=\"n\">" +
                        label(HTML_VALUE) + "</th></tr></thead>\n<tbody>\n";
    // The bound is the number of figures, so NAMES must have at least as many entries.
    for (std::size_t i = 0; i < figures.size(); ++i) {
      table += "<tr><th scope=\"row\">" + label(NAMES[i]) + "</th><td class=\"n\">" + figures[i] + "</td></tr>\n";
    }
    writer_.write(table + "</tbody>\n</table>\n");
    // For a single file this table would repeat the totals.
    if (report_.files.size() > 1) {
      std::string files = "<h3>" + label(HTML_FILES) + "</h3>\n<div class=\"wide\"><table id=\"per-file\" class=\"counts\">\n<thead><tr><th scope=\"col\">" +
                          label(HTML_FILE) + "</th>";
      for (const char* name : NAMES) files += "<th scope=\"col\" class=\"n\">" + label(name) + "</th>";
      writer_.write(files + "</tr></thead>\n<tbody>\n");
      for (const ReportFile& file : report_.files) {
        // A row a file: the table's cells are told apart by its style alone.
        std::string row = "<tr><td>" + file_label(file.name) + "</td>";
        for (const std::string& figure : figures_of(file.summary)) row += "<td>" + figure + "</td>";
        writer_.write(row + "</tr>\n");
      }
      writer_.write("</tbody>\n</table></div>\n");
    }
    writer_.write("</section>\n");
  }

  void word_list() {
    section(HTML_WORD_LIST, "word-list");
    if (report_.words.empty()) {
      writer_.write("<p>" + label(HTML_NO_WORDS) + "</p>\n</section>\n");
      return;
    }
    const bool corpus = report_.files.size() > 1;
    // The filter box is written hidden and the script reveals it, so a reader without scripts sees
    // no dead field. The count heading starts as descending because the words come most frequent
    // first; a first click on it therefore turns the order to ascending.
    std::string head = "<p>" + label(HTML_WORD_LIST_NOTE) +
                       "</p>\n<label id=\"filter-box\" hidden>" + label(HTML_FILTER) +
                       " <input id=\"filter\" type=\"search\"></label>\n<div class=\"wide\"><table id=\"words\">\n"
                       "<thead><tr><th scope=\"col\" class=\"n\">" + label(HTML_RANK) + "</th><th scope=\"col\">" + label(HTML_WORD) +
                       "</th><th scope=\"col\" class=\"n\" aria-sort=\"descending\">" + label(HTML_COUNT) + "</th><th scope=\"col\" class=\"n\">" +
                       label(HTML_PER_MILLION) + "</th>";
    if (corpus) head += "<th scope=\"col\" class=\"n\">" + label(HTML_RANGE) + "</th>";
    writer_.write(head + "</tr></thead>\n<tbody>\n");
    const double words = static_cast<double>(report_.total.words);
    for (std::size_t i = 0; i < report_.words.size(); ++i) {
      const ReportWord& word = report_.words[i];
      // A word seen 3 times in 2000 gives 3 * 1e6 / 2000 = 1500. A total of 0 gives 0 instead of a
      // division by zero.
      const double per_million = words > 0 ? static_cast<double>(word.count) * 1e6 / words : 0;
      // The cells follow the headings' order, and the word has to stay the second: the filter
      // searches cells[1]. The rate is shown with two decimals but sorted by its full value, so
      // rates that look equal still keep their order.
      std::string row = "<tr>" + cell(number(i + 1), static_cast<double>(i + 1)) + "<td class=\"w\">" +
                        html_text(word.word, report_.utf8) + "</td>" +
                        cell(number(static_cast<std::uint64_t>(word.count)), static_cast<double>(word.count)) +
                        cell(fraction(per_million, 2), per_million);
      if (corpus) row += cell(number(word.range), static_cast<double>(word.range));
      writer_.write(row + "</tr>\n");
    }
    writer_.write("</tbody>\n</table></div>\n</section>\n");
  }

  // A chart, and its numbers beside it in a table that a screen reader
  // reads and a reader may open.
  void figure(const std::string& svg, const std::string& numbers) {
    // Both strings are finished markup and are written unescaped; `numbers` must have closed its
    // own table, or the details element would end inside it.
    writer_.write("<figure>\n" + svg + "<details><summary>" + label(HTML_NUMBERS) + "</summary>\n" + numbers +
                  "</details>\n</figure>\n");
  }

  // Opens the table and its body and leaves both open: the caller adds the rows and the closing
  // tags.
  std::string two_columns(const char* first, const char* second) {
    return "<table>\n<thead><tr><th scope=\"col\">" + label(first) + "</th><th scope=\"col\" class=\"n\">" + label(second) +
           "</th></tr></thead>\n<tbody>\n";
  }

  // A row of a two-column table: a text and its count.
  std::string count_row(const std::string& shown, std::int64_t count) const {
    return "<tr><td class=\"w\">" + shown + "</td><td class=\"n\">" + number(static_cast<std::uint64_t>(count)) +
           "</td></tr>\n";
  }

  // A bar chart, a bar for each item, and its table.
  struct Item {
    // Both texts are escaped before they are stored here, as bar_section passes them on unchanged.
    std::string axis;   // the bar's label, perhaps cut short
    std::string shown;  // the table's
    std::int64_t count;
  };
  // Fills the bars and the table in one pass, so that both have the same items in the same order.
  // An empty list still gives a section, with a table that has no rows.
  void bar_section(const char* heading, const char* id, const char* first_column, const std::vector<Item>& items) {
    section(heading, id);
    std::vector<ChartBar> bars;
    std::string numbers = two_columns(first_column, HTML_COUNT);
    for (const Item& item : items) {
      bars.push_back({item.axis, static_cast<double>(item.count)});
      numbers += count_row(item.shown, item.count);
    }
    figure(svg_bar_chart(bars, label(heading)), numbers + "</tbody>\n</table>\n");
    writer_.write("</section>\n");
  }

  void top_words() {
    std::vector<Item> items;
    // The list is taken to be sorted most frequent first, so its beginning is the top; a shorter
    // list gives fewer bars.
    for (std::size_t i = 0; i < report_.words.size() && i < CHART_WORDS; ++i) {
      const ReportWord& word = report_.words[i];
      items.push_back({cut_short(word.word, report_.utf8), html_text(word.word, report_.utf8), word.count});
    }
    bar_section(HTML_TOP_WORDS, "top-words", HTML_WORD, items);
  }

  void rank_plot() {
    section(HTML_ZIPF, "rank-frequency");
    writer_.write("<p>" + label(HTML_ZIPF_NOTE) + "</p>\n<p>" + label(HTML_SLOPE) + ": <span id=\"slope\">" +
                  fraction(report_.zipf.slope, 3) + "</span></p>\n");
    std::string numbers = two_columns(HTML_RANK, HTML_COUNT);
    // Ranks count from 1 and the vector from 0, hence rank - 1; a rank must lie between 1 and the
    // number of counts. The table holds the chosen ranks, while the chart below receives the whole
    // list.
    for (std::size_t rank : rank_steps(report_.counts.size())) {
      numbers += "<tr><td class=\"n\">" + number(rank) + "</td><td class=\"n\">" +
                 number(static_cast<std::uint64_t>(report_.counts[rank - 1])) + "</td></tr>\n";
    }
    // The intercept is an exponent of ten and is shown as a count, rounded by adding a half before
    // the cast cuts the fraction: 2.5 gives 316.2, then 316.7, then 316.
    numbers += "</tbody>\n</table>\n<p>" + label(HTML_SLOPE) + ": " + fraction(report_.zipf.slope, 3) + "; " +
               label(HTML_INTERCEPT) + ": " + number(static_cast<std::uint64_t>(std::pow(10, report_.zipf.intercept) + 0.5)) +
               "</p>\n";
    figure(svg_rank_plot(report_.counts, report_.zipf, label(HTML_ZIPF)), numbers);
    writer_.write("</section>\n");
  }

  void letters() {
    std::vector<Item> items;
    for (std::size_t i = 0; i < report_.letters.size() && i < CHART_LETTERS; ++i) {
      const std::string shown = html_character(report_.letters[i].code);
      // A single character needs no cutting, so the axis and the table share one text.
      items.push_back({shown, shown, report_.letters[i].count});
    }
    bar_section(HTML_LETTERS, "letters", HTML_LETTER, items);
  }

  void sentence_lengths() {
    section(HTML_SENTENCE_LENGTHS, "sentence-lengths");
    const std::vector<std::uint64_t>& lengths = report_.sentence_lengths;
    // Index n stands for sentences of n words, so the longest is the last index. The test for
    // empty keeps size() - 1 from wrapping round to a huge number.
    std::size_t longest = lengths.empty() ? 0 : lengths.size() - 1;
    // Column i holds length i + 1, as length 0 gets no column. If the longest is 95 there are 80
    // columns, and the sentences of 95 words go to index min(95, 80) - 1 = 79, the last. Without
    // sentences there are no columns, and neither loop below runs.
    std::vector<std::uint64_t> columns(std::min(longest, LONGEST_LENGTH), 0);
    for (std::size_t n = 1; n < lengths.size(); ++n) columns[std::min(n, LONGEST_LENGTH) - 1] += lengths[n];
    // The plus appears only when longer sentences were gathered in: a longest of 80 gives "80",
    // one of 95 gives "80+".
    const std::string last = longest > LONGEST_LENGTH ? std::to_string(LONGEST_LENGTH) + "+" : std::to_string(longest);
    std::string numbers = two_columns(HTML_LENGTH, HTML_SENTENCES);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Lengths that do not occur are left out of the table; the histogram still gets their empty
      // columns, so its axis has no gaps.
      if (columns[i] == 0) continue;
      const std::string length = i + 1 == columns.size() ? last : std::to_string(i + 1);
      numbers += "<tr><td class=\"n\">" + length + "</td><td class=\"n\">" + number(columns[i]) + "</td></tr>\n";
    }
    figure(svg_histogram(columns, last, label(HTML_SENTENCE_LENGTHS)), numbers + "</tbody>\n</table>\n");
    writer_.write("</section>\n");
  }

  // The dispersion's numbers: each word's count in each file; or, with
  // more files than the plot has stretches, in each stretch as the plot
  // draws it, headed by the file the stretch starts in.
  void dispersion() {
    section(HTML_DISPERSION, "dispersion");
    writer_.write("<p>" + label(HTML_DISPERSION_NOTE) + "</p>\n");
    // One column a file would outgrow the plot's own resolution here, so the table falls back to
    // the stretches.
    const bool by_stretch = report_.files.size() > DISPERSION_BINS;
    const double words = static_cast<double>(report_.total.words);
    std::string numbers = "<div class=\"wide\"><table class=\"counts\">\n";
    if (by_stretch) numbers += "<caption>" + label(HTML_STRETCHES_NOTE) + "</caption>\n";
    numbers += "<thead><tr><th scope=\"col\">" + label(HTML_WORD) + "</th>";
    if (by_stretch) {
      // Kept from one stretch to the next, because their first words never go backwards. Where
      // several files start at the same word, those before the last are empty and the loop steps
      // past them.
      std::size_t file = 0;
      // The division rounds up. Were there 4 stretches for 10 words, they would start at words 0,
      // 3, 5 and 8, counting from 0: stretch 1 gives (10 + 3) / 4 = 3.
      for (std::size_t bin = 0; bin < DISPERSION_BINS; ++bin) {
        // The first word whose stretch it is.
        const std::uint64_t first = (bin * report_.total.words + DISPERSION_BINS - 1) / DISPERSION_BINS;
        while (file + 1 < report_.files.size() && report_.files[file + 1].first_word <= first) ++file;
        numbers += "<th scope=\"col\">" + file_label(report_.files[file].name) + "</th>";
      }
    } else {
      for (const ReportFile& file : report_.files) numbers += "<th scope=\"col\">" + file_label(file.name) + "</th>";
    }
    numbers += "</tr></thead>\n<tbody>\n";
    std::vector<DispersionLine> rows;
    for (const DispersionRow& row : report_.dispersion) {
      // The line keeps a pointer to the report's own bins, so the loop must go by reference: a
      // copied row would be gone before the chart is drawn.
      rows.push_back({cut_short(row.word, report_.utf8), &row.bins});
      numbers += "<tr><td>" + html_text(row.word, report_.utf8) + "</td>";
      // The cells carry no heading of their own, so `bins` needs one entry a stretch and
      // `per_file` one a file, in the order of the headings above.
      if (by_stretch) {
        for (std::uint32_t count : row.bins) numbers += "<td>" + number(count) + "</td>";
      } else {
        for (std::int64_t count : row.per_file) numbers += "<td>" + number(static_cast<std::uint64_t>(count)) + "</td>";
      }
      numbers += "</tr>\n";
    }
    std::vector<double> borders;
    // Starts at 1 because the first file has no border before it. A border is a share of the
    // corpus: a file starting at word 250 of 1000 gives 0.25. The test of `words` avoids dividing
    // by zero.
    for (std::size_t i = 1; i < report_.files.size() && words > 0; ++i) {
      borders.push_back(static_cast<double>(report_.files[i].first_word) / words);
    }
    figure(svg_dispersion(rows, borders, label(HTML_DISPERSION)), numbers + "</tbody>\n</table></div>\n");
    writer_.write("</section>\n");
  }

  // The most frequent pairs: a chart of the first ones, and the list.
  void bigrams() {
    section(HTML_BIGRAMS, "bigrams");
    std::vector<ChartBar> bars;
    std::string numbers = two_columns(HTML_BIGRAM, HTML_COUNT);
    std::string list = "<div class=\"wide\"><table id=\"bigram-list\">\n<thead><tr><th scope=\"col\" class=\"n\">" +
                       label(HTML_RANK) + "</th><th scope=\"col\">" + label(HTML_BIGRAM) + "</th><th scope=\"col\" class=\"n\">" +
                       label(HTML_COUNT) + "</th></tr></thead>\n<tbody>\n";
    // One pass builds the chart's bars, the chart's table and the full list; the first two stop
    // after CHART_WORDS pairs, the list goes on to the end.
    for (std::size_t i = 0; i < report_.bigrams.size(); ++i) {
      const ReportWord& pair = report_.bigrams[i];
      const std::string shown = html_text(pair.word, report_.utf8);
      if (i < CHART_WORDS) {
        bars.push_back({cut_short(pair.word, report_.utf8), static_cast<double>(pair.count)});
        numbers += count_row(shown, pair.count);
      }
      list += "<tr><td class=\"n\">" + number(i + 1) + "</td><td class=\"w\">" + shown + "</td><td class=\"n\">" +
              number(static_cast<std::uint64_t>(pair.count)) + "</td></tr>\n";
    }
    figure(svg_bar_chart(bars, label(HTML_BIGRAMS)), numbers + "</tbody>\n</table>\n");
    // The list follows the figure as a table of its own. Its id is not the one the script looks
    // for, so it keeps the order given.
    writer_.write(list + "</tbody>\n</table></div>\n</section>\n");
  }

  const HtmlReport& report_;
  BufferedWriter writer_;
  NumberMarks marks_;
};

}  // namespace

// The temporary Page lives until write() has returned, within the lifetime of the report and the
// stream it refers to.
bool write_html_report(const HtmlReport& report, OutputStream& out) { return Page(report, out).write(); }
