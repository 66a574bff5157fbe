#!/usr/bin/env python3
"""--html: the page's figures held against --summary, -d, --chars and a
reference written here; the hostile texts shown as text; the page in a real
browser (headless Chromium); the page through an HTML validator.

    report_test.py TEXTAN SOURCE_DIR SCRATCH_DIR [page|browser|validator]

A part whose tool this machine lacks exits with 77, ctest's skip.
"""
import base64
import collections
import hashlib
import html.parser
import json
import math
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "letters"))
sys.path.insert(0, HERE)
import devtools  # noqa: E402
import reader_rule_test as reference  # noqa: E402

TEXTAN = SOURCE = SCRATCH = ""
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANGUAGE="")

HOSTILE_LINES = "<script>alert(1)</script>\n\"><img src=x onerror=alert(2)>\n"
HOSTILE_NAME = "a<b&c \"><img src=x onerror=alert(3)>.txt"
# A name with a control byte and a stray byte: the bytes a page may not hold.
CONTROL_NAME = os.fsdecode(b"esc\x1bape stray\xff.txt")


def textan(*arguments, status=0, env=None):
    result = subprocess.run([*reference.EMULATOR, TEXTAN, *arguments], capture_output=True, cwd=SCRATCH, env=env or ENV, timeout=600)
    if result.returncode != status:
        raise AssertionError(f"textan {arguments}: status {result.returncode}, {result.stderr!r}")
    return result


def write(name, data):
    with open(os.path.join(SCRATCH, name), "wb") as out:
        out.write(data)
    return name


def page_of(*files, env=None, options=()):
    name = "report-" + str(abs(hash(files + tuple(options)))) + ".html"
    textan("--html", *options, *files, "-o", name, env=env)
    with open(os.path.join(SCRATCH, name), "rb") as page:
        return name, page.read()


# ---- The page as a parser reads it -------------------------------------------


class Tables(html.parser.HTMLParser):
    """Every table by its id (or its place), as rows of cell texts; every
    start tag and attribute seen."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables, self.tags, self.stack = {}, [], []
        self.cell = None
        self.text = []

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))
        if tag == "table":
            self.stack.append((dict(attrs).get("id") or f"table{len(self.tables)}", []))
            self.tables[self.stack[-1][0]] = self.stack[-1][1]
        elif tag == "tr" and self.stack:
            self.stack[-1][1].append([])
        elif tag in ("td", "th") and self.stack:
            self.cell = []

    def handle_endtag(self, tag):
        if tag == "table" and self.stack:
            self.stack.pop()
        elif tag in ("td", "th") and self.cell is not None:
            self.stack[-1][1][-1].append("".join(self.cell))
            self.cell = None

    def handle_data(self, data):
        self.text.append(data)
        if self.cell is not None:
            self.cell.append(data)


def parsed(page):
    tables = Tables()
    tables.feed(page.decode("utf-8"))
    return tables


def summary_cells(entry):
    return [str(entry["words"]), str(entry["types"]), "%.4f" % entry["ttr"], str(entry["hapax"]),
            str(entry["sentences"]), "%.4f" % entry["mean_word_length"], "%.4f" % entry["mean_sentence_length"]]


def expected_figures(files):
    """What --summary, -d and --chars say of the files, and what the
    reference says of the sentences and the rank plot."""
    summary = json.loads(textan("--summary", "--letters", "--format=json", *files).stdout)
    words = json.loads(textan("-d", "--letters", "--range", "--format=json", "--top=1000", *files).stdout)
    every = json.loads(textan("-d", "--letters", "--format=json", "--sort=count-desc", *files).stdout)
    per_file = [collections.Counter({e["word"]: e["count"] for e in
                                     json.loads(textan("-d", "--letters", "--format=json", f).stdout)})
                for f in files]
    lengths = collections.Counter()
    for f in files:
        with open(os.path.join(SCRATCH, f), "rb") as text:
            decoded, _ = reference.as_read(text.read())
        sentence_words = []
        reference.reader_words(decoded, lengths=sentence_words)
        lengths.update(min(n, 80) for n in sentence_words)
    counts = [e["count"] for e in every]
    points = [(math.log10(r + 1), math.log10(c)) for r, c in enumerate(counts)]
    n = len(points)
    sx, sy = sum(x for x, _ in points), sum(y for _, y in points)
    sxx, sxy = sum(x * x for x, _ in points), sum(x * y for x, y in points)
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx) if n > 1 else 0.0
    return summary, words, per_file, lengths, slope


class Page(unittest.TestCase):
    def check_figures(self, files):
        name, page = page_of(*files)
        tables = parsed(page)
        summary, words, per_file, lengths, slope = expected_figures(files)
        total = summary[-1]
        self.assertEqual([row[1] for row in tables.tables["total"][1:]], summary_cells(total))
        if len(files) > 1:
            rows = tables.tables["per-file"][1:]
            self.assertEqual([row[0] for row in rows], files)
            self.assertEqual([row[1:] for row in rows], [summary_cells(e) for e in summary[:-1]])
        rows = tables.tables["words"][1:]
        self.assertEqual([(row[1], int(row[2])) for row in rows], [(e["word"], e["count"]) for e in words])
        self.assertEqual([int(row[0]) for row in rows], list(range(1, len(words) + 1)))
        for row, entry in zip(rows, words):
            self.assertEqual(row[3], "%.2f" % (entry["count"] * 1e6 / total["words"]))
            if len(files) > 1:
                self.assertEqual(int(row[4]), entry["files"])
                self.assertEqual(entry["files"], sum(1 for counts in per_file if entry["word"] in counts))
        text = "".join(tables.text)
        self.assertIn("%.3f" % slope, text)
        # The histogram's table: a row for each length that occurs.
        histogram = next(t for t in tables.tables.values() if t and t[0][0] == "Words in the sentence")
        shown = {int(row[0].rstrip("+")): int(row[1]) for row in histogram[1:]}
        self.assertEqual(shown, dict(lengths))
        self.assertEqual(sum(shown.values()), total["sentences"])
        letters = json.loads(textan("--chars", "--letters", "--format=json", "--sort=count-desc", *files).stdout)
        chart = next(t for t in tables.tables.values() if t and t[0][0] == "Letter")
        self.assertEqual([(row[0], int(row[1])) for row in chart[1:]],
                         [(e["char"], e["count"]) for e in letters[:60]])
        if len(files) > 1:
            dispersion = next(t for t in tables.tables.values() if t and t[0][0] == "Word" and len(t[0]) == len(files) + 1)
            for row, entry in zip(dispersion[1:], words[:10]):
                self.assertEqual(row[0], entry["word"])
                self.assertEqual([int(c) for c in row[1:]], [counts[entry["word"]] for counts in per_file])
        self.check_bigrams(files, tables)
        return page

    def check_bigrams(self, files, tables):
        """The page's pairs are those of --ngrams=2 by the same rule, and
        those of a reference that pairs the words of each sentence."""
        shown = [(row[1], int(row[2])) for row in tables.tables["bigram-list"][1:]]
        counted = json.loads(textan("--ngrams=2", "--letters", "--format=json", "--top=100", *files).stdout)
        self.assertEqual(shown, [(e["ngram"], e["count"]) for e in counted])
        self.assertEqual([int(row[0]) for row in tables.tables["bigram-list"][1:]], list(range(1, len(shown) + 1)))
        pairs = collections.Counter()
        for f in files:
            with open(os.path.join(SCRATCH, f), "rb") as text:
                decoded, _ = reference.as_read(text.read())
            lengths = []
            words, _ = reference.reader_words(decoded, lengths=lengths)
            at = 0
            for length in lengths:
                sentence = words[at:at + length]
                pairs.update(a + " " + b for a, b in zip(sentence, sentence[1:]))
                at += length
        expected = sorted(pairs.items(), key=lambda pair: -pair[1])[:100]  # stable: first occurrence among equals
        self.assertEqual(shown, expected)
        # The chart draws the first 30, and its table holds their numbers.
        chart = next(t for t in tables.tables.values() if t and t[0] == ["Pair", "Count"])
        self.assertEqual([(row[0], int(row[1])) for row in chart[1:]], shown[:30])

    def test_figures_of_one_text_and_of_a_corpus(self):
        for files in (["corpus1.txt"], ["corpus1.txt", "corpus2.txt", "corpus3.txt"], ["large.txt"]):
            with self.subTest(files=files):
                self.check_figures(files)

    def test_threads_write_the_page_of_one(self):
        for files, jobs_list in ((["corpus3.txt"], (1, 3, 16)), (["corpus1.txt", "corpus2.txt", "corpus3.txt"], (1, 3, 16)),
                                 (MANY_FILES, (1, 3, 16)), (["large.txt"], (1, 2, 3, 7, 16))):
            with self.subTest(files=files[0], count=len(files)):
                pages = {jobs: page_of(*files, options=(f"-j{jobs}",))[1] for jobs in jobs_list}
                for jobs in jobs_list[1:]:
                    self.assertEqual(pages[jobs], pages[1], f"-j{jobs}")

    def test_a_corpus_of_both_encodings(self):
        """A Windows-1251 text's words are those of its UTF-8 copy: one
        word list, and the dispersion counts them in both."""
        files = ["bg-utf8.txt", "bg-1251.txt", "corpus1.txt"]
        tables = parsed(page_of(*files)[1])
        words = json.loads(textan("-d", "--letters", "--range", "--format=json", "--top=1000", *files).stdout)
        self.assertEqual([(r[1], int(r[2]), int(r[4])) for r in tables.tables["words"][1:]],
                         [(e["word"], e["count"], e["files"]) for e in words])
        self.assertEqual(words[0], {"word": "котката", "count": 6, "files": 2})
        dispersion = next(t for t in tables.tables.values() if t and t[0] == ["Word", *files])
        self.assertEqual(dispersion[1], ["котката", "3", "3", "0"])
        self.check_bigrams(files, tables)

    def test_more_files_than_the_plot_has_stretches(self):
        """The dispersion's table counts each stretch, headed by the file in
        which it starts; of the borders of files that fall together, one is
        drawn."""
        _, page = page_of(*MANY_FILES)
        tables = parsed(page)
        self.assertEqual([row[0] for row in tables.tables["per-file"][1:]], MANY_FILES)
        dispersion = next(t for t in tables.tables.values() if t and t[0][0] == "Word" and len(t[0]) == 401)
        sizes = [len(reference.reader_words(reference.as_read(open(os.path.join(SCRATCH, f), "rb").read())[0])[0])
                 for f in MANY_FILES]
        total, starts = sum(sizes), [sum(sizes[:i]) for i in range(len(sizes))]
        first_words = [-(-b * total // 400) for b in range(400)]
        self.assertEqual(dispersion[0][1:], [MANY_FILES[max(i for i, s in enumerate(starts) if s <= w)] for w in first_words])
        words = json.loads(textan("-d", "--letters", "--format=json", "--top=10", *MANY_FILES).stdout)
        for row, entry in zip(dispersion[1:], words):
            self.assertEqual(row[0], entry["word"])
            self.assertEqual(sum(int(c) for c in row[1:]), entry["count"])
        # "many" is the first word of each file: one in each stretch that a file starts in.
        many = next(row for row in dispersion if row[0] == "many")
        self.assertEqual([int(c) for c in many[1:]],
                         [sum(1 for s in starts if b * total <= s * 400 < (b + 1) * total) for b in range(400)])
        borders = re.search(r'<path class="border" d="([^"]*)"', page.decode()).group(1)
        xs = [float(x) for x in re.findall(r"M([0-9.]+) ", borders)]
        self.assertTrue(xs and all(b - a >= 3 for a, b in zip(xs, xs[1:])), xs)
        self.assertLessEqual(len(xs), 521 // 3 + 1)

    def test_figures_of_the_bible_and_of_the_bulgarian_book(self):
        for name in ("kjv.txt", "bulgarian.txt"):
            if not os.path.exists(os.path.join(SCRATCH, name)):
                print(f"skipped: {name} (its Debian package is missing)")
                continue
            with self.subTest(name=name):
                page = self.check_figures([name])
                self.assertLess(len(page), 1_000_000)

    def test_hostile_text_is_shown_as_text(self):
        page = parsed(page_of("hostile.txt", HOSTILE_NAME, CONTROL_NAME)[1])
        self.assertEqual({tag for tag, _ in page.tags} - PAGE_ELEMENTS, set())
        self.assertEqual([a for _, attrs in page.tags for a in attrs if a.startswith("on")], [])
        text = "".join(page.text)
        for shown in (HOSTILE_NAME, "x" * 10_000 + "ж", "esc\u241bape stray\ufffd.txt"):
            self.assertTrue(shown in text, f"{shown[:40]!r} is not on the page")
        self.assertFalse(any(c < " " and c not in "\n\t" for c in text), "a control byte on the page")

    def test_the_policy_allows_the_page_s_own_style_and_script_alone(self):
        page = page_of("corpus1.txt")[1].decode("utf-8")
        policy = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', page).group(1)
        digest = lambda text: "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"
        style = digest(re.search(r"<style>(.*?)</style>", page, re.S).group(1))
        script = digest(re.search(r"<script>(.*?)</script>", page, re.S).group(1))
        self.assertEqual(policy, f"default-src 'none'; style-src {style}; script-src {script}; "
                                 "base-uri 'none'; form-action 'none'",
                         "put these hashes into formats/html_page.cc")
        self.assertEqual(page.count("<script"), 1)
        self.assertEqual(page.count("<style"), 1)

    def test_an_empty_text_and_standard_input(self):
        tables = parsed(page_of("empty.txt")[1])
        self.assertEqual([row[1] for row in tables.tables["total"][1:]],
                         ["0", "0", "0.0000", "0", "0", "0.0000", "0.0000"])
        self.assertIn("The text has no words.", "".join(tables.text))
        result = subprocess.run([*reference.EMULATOR, TEXTAN, "--html"], input=b"Cat. Cat, dog!", capture_output=True,
                                cwd=SCRATCH, env=ENV, timeout=60)
        self.assertEqual(result.returncode, 0)
        tables = parsed(result.stdout)
        self.assertIn("<title>Text analysis: standard input</title>", result.stdout.decode())
        self.assertEqual([(r[1], r[2]) for r in tables.tables["words"][1:]], [("cat", "2"), ("dog", "1")])

    def test_a_folder_is_its_files(self):
        self.assertEqual(page_of("many")[1], page_of(*MANY_FILES)[1])
        tables = parsed(page_of("no-files")[1])
        self.assertIn("Files read: 0", "".join(tables.text))
        self.assertEqual([row[1] for row in tables.tables["total"][1:]],
                         ["0", "0", "0.0000", "0", "0", "0.0000", "0.0000"])

    def test_standard_input_among_the_files(self):
        """Standard input is read once, and both readings of the corpus
        count its words."""
        for jobs in ("-j1", "-j4"):
            with self.subTest(jobs=jobs):
                with open(os.path.join(SCRATCH, "corpus2.txt"), "rb") as given:
                    result = subprocess.run([*reference.EMULATOR, TEXTAN, "--html", jobs, "corpus1.txt", "-", "corpus3.txt"],
                                            stdin=given, capture_output=True, cwd=SCRATCH, env=ENV, timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)
                tables = parsed(result.stdout)
                files = ["corpus1.txt", "corpus2.txt", "corpus3.txt"]
                self.assertEqual([row[0] for row in tables.tables["per-file"][1:]], ["corpus1.txt", "standard input", "corpus3.txt"])
                per_file = [collections.Counter({e["word"]: e["count"] for e in
                                                 json.loads(textan("-d", "--letters", "--format=json", f).stdout)})
                            for f in files]
                dispersion = next(t for t in tables.tables.values() if t and t[0] == ["Word", "corpus1.txt", "standard input", "corpus3.txt"])
                for row in dispersion[1:]:
                    self.assertEqual([int(c) for c in row[1:]], [counts[row[0]] for counts in per_file])

    def test_the_options_it_refuses(self):
        for arguments, message in [
            (["--html", "--unicode", "a"], b"--html reads the words by the rule of --letters"),
            (["--html", "--format=json", "a"], b"option '--format' needs"),
            (["--html", "--sort=alpha", "a"], b"option '--sort' needs -d or --chars"),
            (["--html", "-d", "a"], b"only one of"),
        ]:
            with self.subTest(arguments=arguments):
                self.assertIn(message, textan(*arguments, status=2).stderr)

    def test_a_file_that_cannot_be_read_writes_no_page(self):
        result = textan("--html", "corpus1.txt", "no such file", "-o", "unwritten.html", status=1)
        self.assertIn(b"no such file", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(SCRATCH, "unwritten.html")))

    def test_top_and_min_count(self):
        tables = parsed(page_of("corpus1.txt", options=("--top=5", "--min-count=2"))[1])
        words = json.loads(textan("-d", "--letters", "--format=json", "--top=5", "--min-count=2", "corpus1.txt").stdout)
        self.assertEqual([(r[1], int(r[2])) for r in tables.tables["words"][1:]], [(e["word"], e["count"]) for e in words])

    def test_bulgarian_locale(self):
        env = bulgarian_locale()
        if env is None:
            print("skipped: no Bulgarian locale can be made here (Debian package locales)")
            return
        tables = parsed(page_of("corpus1.txt", "thousands.txt", env=env)[1])
        self.assertEqual(tables.tags[0], ("html", {"lang": "bg"}))
        total = tables.tables["total"]
        self.assertEqual(total[1][0], "Думи")
        summary = json.loads(textan("--summary", "--letters", "--format=json", "corpus1.txt", "thousands.txt").stdout)
        # Digits in threes, as the locale groups them.
        group = subprocess.run(["locale", "mon_thousands_sep"], env=env, capture_output=True, text=True).stdout.strip("\n")
        self.assertEqual(total[1][1], "{:,}".format(summary[-1]["words"]).replace(",", group))
        self.assertEqual(total[3][1], ("%.4f" % summary[-1]["ttr"]).replace(".", ","))


def bulgarian_locale():
    """The environment of a bg_BG.UTF-8 locale, made in the scratch directory
    when the system has none; None where it cannot be."""
    env = dict(os.environ, LC_ALL="bg_BG.UTF-8", LANGUAGE="")
    locales = os.path.join(SCRATCH, "locales")
    if not os.path.isdir(os.path.join(locales, "bg_BG.UTF-8")):
        os.makedirs(locales, exist_ok=True)
        made = subprocess.run(["localedef", "-i", "bg_BG", "-f", "UTF-8", os.path.join(locales, "bg_BG.UTF-8")],
                              capture_output=True)
        if made.returncode not in (0, 1) or not os.path.isdir(os.path.join(locales, "bg_BG.UTF-8")):
            return None
    env["LOCPATH"] = locales
    return env


# The elements the page is made of: anything else came from the input.
PAGE_ELEMENTS = {"html", "head", "meta", "title", "style", "body", "main", "h1", "h2", "h3", "p", "section",
                 "table", "thead", "tbody", "tr", "th", "td", "div", "label", "input", "figure", "details",
                 "summary", "svg", "text", "rect", "line", "path", "script", "span"}


# ---- In a browser ------------------------------------------------------------


class InBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = devtools.Browser(devtools.chromium()).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)

    def load(self, *files):
        name, _ = page_of(*files)
        # As a browser writes it: a blank in the path is %20.
        url = pathlib.Path(os.path.join(SCRATCH, name)).as_uri()
        page = self.browser.open(url)
        page.url = url
        return page

    def assert_quiet(self, page):
        """No request but the page's own, no error, no dialog."""
        requests = [e["params"]["request"]["url"] for e in page.events if e["method"] == "Network.requestWillBeSent"]
        own = urllib.parse.unquote(page.url)
        self.assertEqual([u for u in requests if urllib.parse.unquote(u) != own], [])
        errors = [e for e in page.events if e["method"] == "Runtime.exceptionThrown" or
                  (e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error") or
                  (e["method"] == "Runtime.consoleAPICalled" and e["params"]["type"] == "error") or
                  e["method"] == "Page.javascriptDialogOpening"]
        self.assertEqual(errors, [])

    def column(self, page, index):
        return page.evaluate(f"Array.from(document.querySelectorAll('#words tbody tr'))"
                             f".filter(r=>!r.hidden).map(r=>r.cells[{index}].textContent)")

    def test_the_books_and_the_corpus(self):
        cases = [[f] for f in ("kjv.txt", "bulgarian.txt") if os.path.exists(os.path.join(SCRATCH, f))]
        cases.append(["corpus1.txt", "corpus2.txt", "corpus3.txt"])
        for files in cases:
            with self.subTest(files=files):
                page = self.load(*files)
                summary = json.loads(textan("--summary", "--letters", "--format=json", *files).stdout)[-1]
                shown = page.evaluate("Array.from(document.querySelectorAll('#total td')).map(c=>c.textContent)")
                self.assertEqual(shown, summary_cells(summary))
                words = json.loads(textan("-d", "--letters", "--format=json", "--top=1000", *files).stdout)
                self.assertEqual(self.column(page, 1), [e["word"] for e in words])
                pairs = json.loads(textan("--ngrams=2", "--letters", "--format=json", "--top=100", *files).stdout)
                shown = page.evaluate("Array.from(document.querySelectorAll('#bigram-list tbody tr'))"
                                      ".map(r=>[r.cells[1].textContent,r.cells[2].textContent])")
                self.assertEqual(shown, [[e["ngram"], str(e["count"])] for e in pairs])
                if len(files) > 1:
                    ranges = json.loads(textan("-d", "--letters", "--range", "--format=json", "--top=1000", *files).stdout)
                    self.assertEqual(self.column(page, 4), [str(e["files"]) for e in ranges])
                # The charts were drawn: a bar for each of the first 30 words.
                self.assertEqual(page.evaluate("document.querySelectorAll('#top-words rect.bar').length"),
                                 min(30, len(words)))
                # The script ran: a click on Count sorts the rows the other way.
                page.click("#words thead th:nth-child(3)")
                counts = [int(c) for c in self.column(page, 2)]
                self.assertEqual(counts, sorted(e["count"] for e in words))
                page.click("#words thead th:nth-child(2)")
                self.assertEqual(page.evaluate("document.querySelector('#words thead th:nth-child(2)')"
                                               ".getAttribute('aria-sort')"), "ascending")
                page.call("Runtime.evaluate", expression="document.getElementById('filter').focus()")
                page.call("Input.insertText", text=words[0]["word"][:2])
                shown = self.column(page, 1)
                self.assertTrue(shown and all(words[0]["word"][:2] in w for w in shown))
                tag = "-".join(os.path.splitext(f)[0] for f in files)[:40]
                for width in (390, 1280):
                    path = os.path.join(SCRATCH, f"{tag}-{width}.png")
                    page.screenshot(path, width)
                    self.assertGreater(os.path.getsize(path), 1000)
                    # One column: nothing wider than a phone's screen.
                    self.assertLessEqual(page.evaluate("document.documentElement.scrollWidth"), width)
                self.assert_quiet(page)

    def test_hostile_text_runs_nothing(self):
        page = self.load("hostile.txt", HOSTILE_NAME, CONTROL_NAME)
        tags = set(page.evaluate("Array.from(document.querySelectorAll('*')).map(e=>e.localName)"))
        self.assertEqual(tags - PAGE_ELEMENTS, set())
        self.assertIn(HOSTILE_NAME, page.evaluate("document.body.textContent"))
        self.assert_quiet(page)


# ---- Validator ---------------------------------------------------------------


def html_validate():
    """html-validate from npm, installed into the build tree when missing;
    None where npm is missing or the registry cannot be reached."""
    tools = os.path.join(SCRATCH, "..", "npm")
    program = os.path.join(tools, "node_modules", ".bin", "html-validate")
    if not os.path.exists(program):
        if shutil.which("npm") is None:
            return None
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", tools, "html-validate@8"],
                       capture_output=True, timeout=300)
    return program if os.path.exists(program) else None


class Validator(unittest.TestCase):
    def test_pages_have_no_error(self):
        program = html_validate()
        config = write("htmlvalidate.json", json.dumps({"extends": ["html-validate:recommended"]}).encode())
        for files in (["corpus1.txt"], ["empty.txt"], ["no-files"], ["corpus1.txt", "corpus2.txt", "corpus3.txt"],
                      ["hostile.txt", HOSTILE_NAME, CONTROL_NAME], MANY_FILES):
            with self.subTest(files=files[:3]):
                name, _ = page_of(*files)
                result = subprocess.run([program, "--config", config, name], cwd=SCRATCH, capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


MANY_FILES = [f"many/{i:03}.txt" for i in range(450)]


def make_texts():
    os.makedirs(os.path.join(SCRATCH, "many"), exist_ok=True)
    # A folder of no texts: a page that says so.
    os.makedirs(os.path.join(SCRATCH, "no-files"), exist_ok=True)
    for i, name in enumerate(MANY_FILES):
        write(name, ("Many words here. " + "the cat and the dog " * (i % 7) + "end.\n").encode())
    bulgarian = "Котката спи. Котката яде, а котката играе.\n"
    write("bg-utf8.txt", bulgarian.encode())
    write("bg-1251.txt", bulgarian.encode("cp1251"))
    write("corpus1.txt", b"The cat sat on the mat. The dog saw the cat!\nA bird sang; the cat ran away.\n")
    write("corpus2.txt", "Котката седна. Кучето видя котката и котката избяга? Да.\nThe end.\n".encode())
    write("corpus3.txt", b"One more text, with the cat and the dog. And a long sentence " + b"word " * 90 + b"here.\n")
    write("empty.txt", b"")
    # A text of a few megabytes, whose pairs are counted in parts on threads.
    rng = random.Random(33)
    vocabulary = ["дума%d" % i for i in range(300)] + ["Word%d" % i for i in range(300)] + ["don't", "лека-полека"]
    marks = [" ", " ", " ", "\n", ". ", "! ", "?\n", ", ", ".: ", "-\n", ".\" ", "… "]
    write("large.txt", "".join(rng.choice(vocabulary) + rng.choice(marks) for _ in range(400000)).encode())
    write("thousands.txt", b"Many words. " * 700)
    write("hostile.txt", HOSTILE_LINES.encode() + ("x" * 10_000 + "ж жар").encode() +
          b" esc\x1bape bell\x07 stray \xff byte \x00 nul\n")
    write(HOSTILE_NAME, b"a name to show\n")
    write(CONTROL_NAME, "и още едно име\n".encode())
    reference.SCRATCH = SCRATCH
    reference.SOURCE = SOURCE
    if not os.path.exists(os.path.join(SCRATCH, "kjv.txt")):
        book = reference.bible()
        if book is not None:
            write("kjv.txt", book)
    reference.bulgarian_book()


def main():
    global TEXTAN, SOURCE, SCRATCH
    TEXTAN, SOURCE, SCRATCH = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    part = sys.argv[4] if len(sys.argv) > 4 else "page"
    os.makedirs(SCRATCH, exist_ok=True)
    reference.TEXTAN = TEXTAN
    make_texts()
    if part == "browser" and devtools.chromium() is None:
        print("skipped: no chromium (Debian package chromium) on this machine")
        sys.exit(77)
    if part == "browser":
        # A machine may have the browser and not what it needs to run, such
        # as the user namespaces of its sandbox.
        try:
            with devtools.Browser(devtools.chromium()):
                pass
        except (OSError, RuntimeError) as failure:
            print(f"skipped: chromium does not start here: {failure}")
            sys.exit(77)
    if part == "validator" and html_validate() is None:
        print("skipped: html-validate could not be installed from npm")
        sys.exit(77)
    suite = {"page": Page, "browser": InBrowser, "validator": Validator}[part]
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(suite))
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
