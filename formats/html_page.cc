/*
 * Holds the report page's fixed parts as constant text and builds the markup that opens and closes
 * the page around the sections a caller writes in between. The style sheet and the script stand
 * inline, and the head carries a policy naming the hash of each, so a text and its hash have to
 * change together. The opening leaves body and main open and the closing ends them. The script
 * finds the word table and the filter box by id, the word column by position and the sort values
 * in data-v, so it depends on how the rows are written.
 */
#include "formats/html_page.h"

namespace {

// One column that reflows from a phone's width to a desk's; on paper no
// boxes and a chart to a page.
constexpr char STYLE[] =
    "[hidden]{display:none!important}body{margin:0;font:16px/1.45 sans-serif;color:#1b1b1b;background:#fff}"
    "main{max-width:52rem;margin:0 auto;padding:1rem}"
    "h1{font-size:1.6rem;margin:.5rem 0}h2{font-size:1.25rem;margin:2rem 0 .5rem}"
    ".files{color:#555;overflow-wrap:anywhere}"
    "table{border-collapse:collapse;margin:.5rem 0;max-width:100%}"
    "th,td{padding:.2rem .6rem;border-bottom:1px solid #ddd;text-align:left;vertical-align:top}"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
    "td.w{overflow-wrap:anywhere;min-width:6rem}"
    ".counts td{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
    ".counts td:first-child{text-align:left;white-space:normal;overflow-wrap:anywhere;min-width:6rem}"
    "caption{text-align:left;color:#555}"
    ".wide{overflow-x:auto}"
    "#words thead th{cursor:pointer;user-select:none}"
    "#words th[aria-sort=ascending]::after{content:\" \\25B2\"}"
    "#words th[aria-sort=descending]::after{content:\" \\25BC\"}"
    "label{display:block;margin:.5rem 0}input{font:inherit;padding:.2rem;max-width:100%}"
    "figure{margin:1rem 0}svg{display:block;width:100%;height:auto;font:11px sans-serif}"
    "svg text{fill:#1b1b1b}.bar{fill:#3b6ea8}.axis{stroke:#1b1b1b}.grid{stroke:#ddd}"
    ".points{stroke:#3b6ea8;stroke-width:4;stroke-linecap:round;fill:none}"
    ".fit{stroke:#c0392b;stroke-width:1.5}.lane{fill:#f2f2f2}.marks{stroke:#3b6ea8;stroke-width:1}"
    ".border{stroke:#c0392b;stroke-width:1}"
    "details{margin:.5rem 0}summary{cursor:pointer}"
    "@media print{main{max-width:none;padding:0}#filter-box{display:none}"
    "details>table{display:table}figure{break-before:page;break-inside:avoid}"
    "th,td{border-color:#999}.wide{overflow:visible}}";

// Sorting by a click on a heading (again: the other way), and the filter.
// Numbers sort by their data-v, the words as the locale orders them.
constexpr char SCRIPT[] =
    "(function(){var t=document.getElementById('words');if(!t)return;"
    "var b=t.tBodies[0],box=document.getElementById('filter-box'),f=document.getElementById('filter');"
    "box.hidden=false;"
    "f.addEventListener('input',function(){var q=f.value.toLowerCase();"
    "Array.prototype.forEach.call(b.rows,function(r){r.hidden=q!==''&&r.cells[1].textContent.indexOf(q)<0;});});"
    "var hs=t.tHead.rows[0].cells;"
    "Array.prototype.forEach.call(hs,function(h,i){h.tabIndex=0;"
    "function sort(){var up=h.getAttribute('aria-sort')!=='ascending';"
    "Array.prototype.forEach.call(hs,function(o){o.removeAttribute('aria-sort');});"
    "h.setAttribute('aria-sort',up?'ascending':'descending');"
    "var rows=Array.prototype.slice.call(b.rows),num=h.classList.contains('n');"
    "rows.sort(function(x,y){var p=x.cells[i],q=y.cells[i];"
    "var d=num?Number(p.dataset.v)-Number(q.dataset.v):p.textContent.localeCompare(q.textContent);"
    "return up?d:-d;});"
    "rows.forEach(function(r){b.appendChild(r);});}"
    "h.addEventListener('click',sort);"
    "h.addEventListener('keydown',function(e){if(e.key==='Enter'||e.key===' '){e.preventDefault();sort();}});});"
    "})();";

// The SHA-256 of STYLE and of SCRIPT, in base64: the policy lets these two
// run and nothing else. The report's test holds them against the page.
constexpr char STYLE_HASH[] = "sha256-VxLbRmqer5UjCnok8VCHEwzxjlWOYUsxoUArsuM3oW0=";
// A browser hashes the exact characters between the script tags, so one changed space in SCRIPT
// calls for a new value here; with a stale one the script is refused and the table can be neither
// sorted nor filtered.
constexpr char SCRIPT_HASH[] = "sha256-FJ152+MHCXAi0Yj0t360R2i0s/SZZFiwxoNFT9Mfs4k=";

}  // namespace

// Both arguments go into the markup as they come, the language inside a quoted attribute, so the
// caller escapes them first.
std::string page_start(std::string_view language, std::string_view title) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"";
  page.append(language).append("\">\n<head>\n<meta charset=\"utf-8\">\n");
  // The policy stands before the style element because a policy in a meta tag governs what follows
  // it. Its style-src holds just a hash, so a style attribute on an element would be ignored.
  page.append("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src '")
      .append(STYLE_HASH)
      .append("'; script-src '")
      .append(SCRIPT_HASH)
      .append("'; base-uri 'none'; form-action 'none'\">\n");
  // STYLE touches its tags directly: a line break between them would count towards the hash.
  page.append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>")
      .append(title)
      .append("</title>\n<style>")
      .append(STYLE)
      .append("</style>\n</head>\n<body>\n<main>\n");
  return page;
}

// The script comes after the tables because it looks up the word table as soon as it runs, and
// returns at once when there is none.
std::string page_end() { return std::string("</main>\n<script>") + SCRIPT + "</script>\n</body>\n</html>\n"; }
