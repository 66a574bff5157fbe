#!/usr/bin/env python3
"""The reader's word rule (--letters), the character frequencies (--chars),
the summary, the stop words and the command line's defaults, held against a
reference written here from the rules as the manual states them.

    reader_rule_test.py TEXTAN SOURCE_DIR SCRATCH_DIR

The reference reads the categories of the characters from Python's
unicodedata and the simple lower-case mapping from UnicodeData.txt (Debian
package unicode-data), as textan's build does; without that file it takes
str.lower() where it gives one character. A text is read as textan reads a
file: a UTF-16 text by its mark, a UTF-8 mark left out, CR LF as LF, and
nothing after a byte 0x1A.
"""
import collections
import json
import os
import random
import re
import subprocess
import sys
import unicodedata
import unittest

TEXTAN = SOURCE = SCRATCH = ""
UNICODE_DATA = "/usr/share/unicode/UnicodeData.txt"
# The emulator of a build for another architecture, its words split by commas.
EMULATOR = [word for word in os.environ.get("TEXTAN_EMULATOR", "").split(",") if word]

# ---- The reference -----------------------------------------------------------


def simple_lower_mapping():
    mapping = {}
    if os.path.exists(UNICODE_DATA):
        with open(UNICODE_DATA, encoding="ascii") as data:
            for line in data:
                fields = line.split(";")
                if fields[13]:
                    mapping[chr(int(fields[0], 16))] = chr(int(fields[13], 16))
    return mapping


LOWER = simple_lower_mapping()


def lower(c):
    if LOWER:
        return LOWER.get(c, c)
    folded = c.lower()
    return folded if len(folded) == 1 else c


def is_letter(c, digits):
    return unicodedata.category(c)[0] in "LM" or (digits and "0" <= c <= "9")


JOINERS = "'\u2019-\u2010\u2011"
ENDS = ".!?\u2026"
BLANKS = " \t\n\r\f\v\x85\xa0\u1680\u2028\u2029\u202f\u205f\u3000" + "".join(chr(c) for c in range(0x2000, 0x200B))
CLOSERS = "\"')]}\xbb\u2018\u2019\u201c\u201d\u203a"


def as_read(raw):
    """The text of a file as textan reads it, and whether it is UTF-8."""
    if raw[:2] in (b"\xff\xfe", b"\xfe\xff"):
        raw = raw.decode("utf-16").encode("utf-8", "surrogatepass")
    if raw[:3] == b"\xef\xbb\xbf":
        raw = raw[3:]
    raw = raw.replace(b"\r\n", b"\n")
    raw = raw.split(b"\x1a")[0]
    decoded = raw.decode("utf-8", "surrogateescape")
    stray = sum(1 for c in decoded if "\udc80" <= c <= "\udcff")
    well_formed = sum(1 for c in decoded if c >= "\x80" and not "\udc80" <= c <= "\udcff")
    if well_formed > stray or stray == 0:
        return decoded, True
    return raw.decode("cp1251", "surrogateescape"), False


def reader_words(text, digits=False, lengths=None):
    """The words of a decoded text, folded, and its sentences; each
    sentence's words are put on `lengths` when it is a list."""
    letter = lambda i: i < len(text) and is_letter(text[i], digits)
    words, sentences = [], 0
    in_sentence = False  # a word since the last sentence end
    i = 0
    while i < len(text):
        if letter(i):
            start = i
            while True:
                while letter(i):
                    i += 1
                if i < len(text) and text[i] in JOINERS and letter(i + 1):
                    i += 1
                    continue
                break
            words.append("".join(c if c in JOINERS else lower(c) for c in text[start:i]))
            if not in_sentence:
                sentences += 1
                if lengths is not None:
                    lengths.append(0)
            if lengths is not None:
                lengths[-1] += 1
            in_sentence = True
            continue
        if text[i] in ENDS:
            while i < len(text) and text[i] in ENDS:
                i += 1
            if i == len(text) or text[i] in BLANKS or text[i] in CLOSERS:
                in_sentence = False
            continue
        i += 1
    return words, sentences


def reference_dictionary(words):
    return list(collections.Counter(words).items())  # in the order of first occurrence


def show_character(c):
    if "\udc80" <= c <= "\udcff":
        return "\\x%02X" % (ord(c) - 0xDC00)
    if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or c == " ":
        return "U+%04X" % ord(c)
    return c


# ---- Running textan ----------------------------------------------------------


def textan(*arguments, stdin=b"", status=0):
    result = subprocess.run([*EMULATOR, TEXTAN, *arguments], input=stdin, capture_output=True, cwd=SCRATCH, timeout=300)
    if result.returncode != status:
        raise AssertionError(f"textan {arguments}: status {result.returncode}, {result.stderr!r}")
    return result.stdout


def write(name, data):
    path = os.path.join(SCRATCH, name)
    with open(path, "wb") as out:
        out.write(data)
    return name


def dictionary_of(*arguments):
    return [(e["word"], e["count"]) for e in json.loads(textan("-d", "--format=json", *arguments))]


def in_encodings(text_utf8):
    """A UTF-8 text as UTF-8, Windows-1251 (where it can be) and UTF-16 files."""
    files = {"utf-8": text_utf8}
    try:
        files["utf-16"] = text_utf8.decode("utf-8").encode("utf-16")
        files["windows-1251"] = text_utf8.decode("utf-8").encode("cp1251")
    except (UnicodeDecodeError, UnicodeEncodeError):
        pass
    return files


def bulgarian_book():
    dic = "/usr/share/hunspell/bg_BG.dic"
    if not os.path.exists(dic):
        return None
    path = os.path.join(SCRATCH, "bulgarian.txt")
    if not os.path.exists(path):
        subprocess.run(["bash", os.path.join(SOURCE, "bench/bulgarian_text.sh"), path, "utf8", "1500000"], check=True)
    with open(path, "rb") as book:
        return book.read()


def bible():
    try:
        out = subprocess.run(["bible", "-f", "gen1:1-rev22:21"], capture_output=True, check=True, timeout=120)
    except (OSError, subprocess.CalledProcessError):
        return None
    return out.stdout


AWKWARD = [
    ("quotes and dashes", "„Здравей“, каза той – и си тръгна… „Здравей“ – отвърна тя.\n"),
    ("guillemets and the em dash", "«Bonjour» — dit-il. «Au revoir»—répondit-elle!\n"),
    ("apostrophes", "Don't, don’t, 'quoted' rock'n'roll o'' 'tis ’twas\n"),
    ("hyphens", "лека-полека, co-op, a--b, end- -start, x-‐‑y, non‑breaking, Ben-hadad\n"),
    ("a hyphen at a line's end", "добре дош-\nли, well-\nknown\n"),
    ("digits", "Ge1:1 In the beginning 3.50 leva, 2nd and 4x4, 1-2, a1b2 example.com.\n"),
    ("combining accents", "и̏ма, mañana, ма̀ло; Ἀθῆναι\n"),
    ("scripts side by side", "Αθήνα Athens Атина ΣΟΦΙΑ ǅemal İstanbul ﬁne\n"),
    ("a stray byte", b"bad\xe9byte \xff\xfe and \xd0 \xd0\xb0\xd0 ok\n"),
    ("sentence ends", "Really?! Yes... No. Wait:  here. \"Quoted.\" (Bracket.) Mr. Smith. 3.14 end\n"),
    ("capitals of every kind", "ЁЛКА Ёлка ёлка ЃЌЉЊЋЏЎЄЇІҐ ѓќљњћџўєїіґ\n"),
    ("no words", ".,;:!? – … 123\n"),
    ("nothing", ""),
]


class ReaderRule(unittest.TestCase):
    def check_text(self, name, raw, digits=False):
        text, _ = as_read(raw)
        words, sentences = reader_words(text, digits)
        rule = ["--letters"] + (["--digits"] if digits else [])
        self.assertEqual(dictionary_of(*rule, name), reference_dictionary(words))
        self.assertEqual(textan(*rule, "-ws", name).split()[:2], [b"%d" % len(words), b"%d" % sentences])

    def test_awkward_texts_in_every_encoding_with_and_without_digits(self):
        for label, text in AWKWARD:
            raw = text if isinstance(text, bytes) else text.encode("utf-8")
            for encoding, data in in_encodings(raw).items():
                for digits in (False, True):
                    with self.subTest(label, encoding=encoding, digits=digits):
                        self.check_text(write("awkward.txt", data), data, digits)

    def test_the_bulgarian_book_and_the_bible_in_every_encoding(self):
        books = {"the Bulgarian book": bulgarian_book(), "the Bible": bible()}
        if not any(books.values()):
            self.skipTest("neither hunspell-bg's word list nor the bible program (bible-kjv) is here")
        for label, book in books.items():
            if book is None:
                continue
            for encoding, data in in_encodings(book).items():
                with self.subTest(label, encoding=encoding):
                    self.check_text(write("book.txt", data), data)

    def test_any_number_of_threads_gives_the_rule_byte_for_byte(self):
        # Texts of a few megabytes, so that they are read in several parts:
        # UTF-8; UTF-8 first and then more Windows-1251, which the whole text
        # decides; ASCII first and Cyrillic later.
        rng = random.Random(31)
        utf8 = ["word", "WORD", "don't", "co-op", "лека-полека", "Ёлка", "don’t", "x‐y", "1st", "3.50", "и̏ма",
                "Αθήνα", "q" * 300]
        cp1251 = ["Дом", "ёлка", "лека-полека", "word", "ЃЌЉЊЋЏ"]
        between = [" ", "\n", "\r\n", "\t", "-", "'", ". ", "… ", ", ", "„"]

        def text(pieces, size):
            out, length = [], 0
            while length < size:
                piece = rng.choice(pieces) + rng.choice(between)
                out.append(piece)
                length += len(piece)
            return "".join(out)

        texts = {
            "UTF-8": text(utf8, 2_500_000).encode("utf-8"),
            "UTF-8, then more Windows-1251": text(utf8, 1_100_000).encode("utf-8")
            + text(cp1251, 2_000_000).encode("cp1251"),
            "ASCII, then Cyrillic": text(["word", "don't", "co-op", "A"], 1_500_000).encode()
            + text(utf8, 600_000).encode("utf-8"),
        }
        for label, raw in texts.items():
            name = write("threads.txt", raw)
            expected = reference_dictionary(reader_words(as_read(raw)[0])[0])
            one = textan("--letters", "-d", "--jobs=1", name)
            for jobs in (1, 2, 3, 7, 16):
                with self.subTest(label, jobs=jobs):
                    self.assertEqual(dictionary_of("--letters", f"--jobs={jobs}", name), expected)
                    self.assertEqual(textan("--letters", "-d", f"--jobs={jobs}", name), one)

    def test_every_analysis_takes_the_rule(self):
        raw = AWKWARD[0][1].encode("utf-8")
        name = write("quotes.txt", raw)
        words, _ = reader_words(as_read(raw)[0])
        # The plain rule keeps the quotes and the dash as words of their own.
        self.assertIn(("„здравей“", 2), dictionary_of(name))
        self.assertEqual(dict(dictionary_of("--letters", name))["здравей"], 2)
        summary = json.loads(textan("--letters", "--format=json", name))[0]
        self.assertEqual((summary["words"], summary["types"]), (len(words), len(set(words))))

    def test_the_menu_reads_words_by_the_rule(self):
        raw = AWKWARD[0][1].encode("utf-8")
        name = write("menu.txt", raw)
        words, sentences = reader_words(as_read(raw)[0])
        screen = textan("--letters", stdin=f"1\n2\n{name}\n3\n4\n5\n6\nmenu.dic\n9\n".encode())
        self.assertIn(b"Dumite sa %d\n" % len(words), screen)
        self.assertIn(b"Izrecheniqta sa %d\n" % sentences, screen)
        with open(os.path.join(SCRATCH, "menu.dic"), "rb") as saved:
            lines = saved.read().split(b"\r\n")[2:-1]
        entries = [(line.split(b"   ")[1].decode(), int(line.split(b"   ")[2])) for line in lines]
        self.assertEqual(entries, reference_dictionary(words))

    def test_a_mistaken_rule_is_refused(self):
        for arguments, error in [
            (["--letters", "--unicode", "x"], b"--letters and --unicode are two word rules: give one"),
            (["--digits", "-d", "x"], b"option '--digits' needs --letters"),
        ]:
            with self.subTest(arguments):
                result = subprocess.run([*EMULATOR, TEXTAN, *arguments], capture_output=True, cwd=SCRATCH)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(error, result.stderr)


class Characters(unittest.TestCase):
    def chars_of(self, *arguments):
        return [(e["char"], e["code"], e["count"]) for e in json.loads(textan("--chars", "--format=json", *arguments))]

    def test_every_code_point_of_the_decoded_text_in_every_encoding(self):
        texts = [text for _, text in AWKWARD]
        book = bulgarian_book()
        if book is not None:
            texts.append(book[:200000])
        for text in texts:
            raw = text if isinstance(text, bytes) else text.encode("utf-8")
            for encoding, data in in_encodings(raw).items():
                with self.subTest(raw[:30], encoding=encoding):
                    name = write("chars.txt", data)
                    decoded, _ = as_read(data)
                    expected = [(show_character(c) if show_character(c).startswith("\\x") else c,
                                 None if "\udc80" <= c <= "\udcff" else "U+%04X" % ord(c), n)
                                for c, n in collections.Counter(decoded).items()]
                    self.assertEqual(self.chars_of(name), expected)
                    tsv = "".join(f"{n}\t{show_character(c)}\n" for c, n in collections.Counter(decoded).items())
                    self.assertEqual(textan("--chars", name).decode("utf-8"), tsv)
                    letters = collections.Counter(lower(c) for c in decoded if is_letter(c, False))
                    self.assertEqual([(c, n) for c, _, n in self.chars_of("--letters", name)], list(letters.items()))

    def test_sorts_top_min_count_and_csv(self):
        name = write("abc.txt", "b a c b a b, \"x\"\n".encode())
        self.assertEqual(textan("--chars", "--top=2", name), b"6\tU+0020\n3\tb\n")
        self.assertEqual(textan("--chars", "--sort=alpha", "--min-count=2", name), b"6\tU+0020\n2\t\"\n2\ta\n3\tb\n")
        self.assertEqual(textan("--chars", "--format=csv", "--sort=count-desc", "--top=5", name),
                         b"char,code,count\r\nU+0020,U+0020,6\r\nb,U+0062,3\r\na,U+0061,2\r\n\"\"\"\",U+0022,2\r\n"
                         b"c,U+0063,1\r\n")
        self.assertIn(b"\",\",U+002C,1\r\n", textan("--chars", "--format=csv", name))
        result = subprocess.run([*EMULATOR, TEXTAN, "--chars", "--format=file", name], capture_output=True, cwd=SCRATCH)
        self.assertEqual(result.returncode, 2)


class Summary(unittest.TestCase):
    def reference(self, name, *rule):
        entries = json.loads(textan("-d", "--format=json", *rule, name))
        words = sum(e["count"] for e in entries)
        sentences = int(textan("-s", *rule, name).split()[0])
        characters = sum(e["count"] * len(e["word"]) for e in entries)
        return {"file": name, "words": words, "types": len(entries),
                "ttr": round(len(entries) / words, 4) if words else 0,
                "hapax": sum(1 for e in entries if e["count"] == 1), "sentences": sentences,
                "mean_word_length": round(characters / words, 4) if words else 0,
                "mean_sentence_length": round(words / sentences, 4) if sentences else 0}

    def test_figures_against_the_dictionary_and_the_sentence_count(self):
        one = write("one.txt", "The cat saw the dog. The dog ran!\nA cat? Ёлка и ёлка.\n".encode())
        two = write("two.txt", "Dog days, dog days; the end\n".encode())
        empty = write("empty.txt", b"")
        # The same words in Windows-1251 are the same words in the total.
        three = write("three.txt", "Ёлка и ёлка, dog.\n".encode("cp1251"))
        for rule in ([], ["--letters"]):
            with self.subTest(rule=rule):
                got = json.loads(textan(*rule, "--format=json", one, two, empty, three))
                expected = [self.reference(name, *rule) for name in (one, two, empty, three)]
                # The total: the files' words together.
                entries = json.loads(textan("-d", "--format=json", *rule, one, two, empty, three))
                words = sum(e["count"] for e in entries)
                total = {"file": None, "words": words, "types": len(entries),
                         "ttr": round(len(entries) / words, 4),
                         "hapax": sum(1 for e in entries if e["count"] == 1),
                         "sentences": sum(e["sentences"] for e in expected),
                         "mean_word_length": round(sum(e["count"] * len(e["word"]) for e in entries) / words, 4),
                         "mean_sentence_length": round(words / sum(e["sentences"] for e in expected), 4)}
                self.assertEqual(got, expected + [total])
                self.assertEqual(textan(*rule, one, two), textan(*rule, "--summary", one, two))

    def test_the_column_and_tsv_forms(self):
        name = write("hi.txt", b"Hi there. Hi!\n")
        self.assertEqual(textan("--letters", name),
                         b"words types    ttr hapax sentences mean_word_length mean_sentence_length file\n"
                         b"    3     2 0.6667     1         2           3.0000               1.5000 hi.txt\n")
        self.assertEqual(textan("--letters", "--format=tsv", name, name),
                         b"file\twords\ttypes\tttr\thapax\tsentences\tmean_word_length\tmean_sentence_length\n"
                         b"hi.txt\t3\t2\t0.6667\t1\t2\t3.0000\t1.5000\n"
                         b"hi.txt\t3\t2\t0.6667\t1\t2\t3.0000\t1.5000\n"
                         b"total\t6\t2\t0.3333\t0\t4\t3.0000\t1.5000\n")

    def test_a_file_that_does_not_open_is_said_so_and_the_others_summed_up(self):
        name = write("hi.txt", b"Hi there.\n")
        result = subprocess.run([*EMULATOR, TEXTAN, "--format=tsv", "missing.txt", name], capture_output=True, cwd=SCRATCH)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"missing.txt", result.stderr)
        self.assertIn(b"\nhi.txt\t2\t", result.stdout)


class StopWords(unittest.TestCase):
    def test_listed_words_leave_the_dictionary_but_not_the_counts(self):
        text = "И той каза на тях, че the end of the day is near and they know it.\n".encode()
        name = write("stop.txt", text)
        write("mine.txt", "# my own list\nКАЗА  \n  End # and a comment\n\nnear\n".encode())
        for rule in ([], ["--letters"]):
            plain = dictionary_of(*rule, name)
            for lists, left_out in [
                (["mine.txt"], {"каза", "end", "near"}),
                (["bg"], {"и", "той", "на", "тях", "че"}),
                (["en"], {"the", "of", "is", "and", "they", "it"}),
                (["bg", "en", "mine.txt"], {"и", "той", "на", "тях", "че", "the", "of", "is", "and", "they", "it",
                                            "каза", "end", "near"}),
            ]:
                with self.subTest(rule=rule, lists=lists):
                    options = [f"--stop-words={name}" for name in lists]
                    expected = [(w, n) for w, n in plain if w.strip(",.") not in left_out]
                    self.assertEqual(dictionary_of(*rule, *options, name), expected)
                    # Every word is still counted: the kept and the left out make the word count.
                    kept = sum(n for _, n in dictionary_of(*rule, *options, name))
                    left = sum(n for w, n in plain if w.strip(",.") in left_out)
                    self.assertEqual(kept + left, int(textan(*rule, "-w", name).split()[0]))

    def test_the_lists_that_come_with_textan_are_its_files(self):
        for language in ("bg", "en"):
            with open(os.path.join(SOURCE, "stop_words", language + ".txt"), encoding="utf-8") as listed:
                words = [line.strip() for line in listed if line.strip() and not line.startswith("#")]
            name = write("all.txt", (" ".join(words) + " keep\n").encode())
            self.assertEqual(dictionary_of("--letters", f"--stop-words={language}", name), [("keep", 1)])

    def test_a_list_that_cannot_be_read_is_said_so(self):
        name = write("x.txt", b"a b\n")
        result = subprocess.run([*EMULATOR, TEXTAN, "-d", "--stop-words=nolist", name], capture_output=True, cwd=SCRATCH)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertIn(b"textan: nolist: ", result.stderr)
        result = subprocess.run([*EMULATOR, TEXTAN, "-w", "--stop-words=en", name], capture_output=True, cwd=SCRATCH)
        self.assertEqual(result.returncode, 2)


class Defaults(unittest.TestCase):
    def test_the_dictionary_is_tsv_and_file_is_the_menus_file_byte_for_byte(self):
        name = write("in.txt", b"the cat saw the dog\r\nthe end. A Cat\n")
        self.assertEqual(textan("-d", name), textan("-d", "--format=tsv", name))
        self.assertEqual(textan("-d", name), b"3\tthe\n2\tcat\n1\tsaw\n1\tdog\n1\tend\n1\ta\n")
        textan(stdin=f"1\n2\n{name}\n5\n8\n2\n6\nmenu.dic\n9\n".encode())
        with open(os.path.join(SCRATCH, "menu.dic"), "rb") as menu:
            self.assertEqual(textan("-d", "--format=file", "--sort=count-desc", name), menu.read())

    def test_top_without_sort_takes_the_most_frequent_ties_by_first_occurrence(self):
        name = write("ties.txt", b"x b a b a c c d\n")
        self.assertEqual(textan("-d", "--top=3", name), b"2\tb\n2\ta\n2\tc\n")
        self.assertEqual(textan("-d", "--top=3", "--sort=alpha", name), b"2\ta\n2\tb\n2\tc\n")

    def test_the_report_in_every_form(self):
        raw = b"Ab\r\nb\xe9\n"
        name = write("r.txt", raw)
        counts = sorted(collections.Counter(raw.replace(b"\r\n", b"\n")).items())
        self.assertEqual(textan("-r", "--format=tsv", name), "".join(f"{n}\t0x{b:02X}\n" for b, n in counts).encode())
        self.assertEqual(textan("-r", "--format=csv", name),
                         ("byte,count\r\n" + "".join(f"0x{b:02X},{n}\r\n" for b, n in counts)).encode())
        self.assertEqual(json.loads(textan("-r", "--format=json", name)),
                         [{"byte": f"0x{b:02X}", "count": n} for b, n in counts])
        self.assertEqual(textan("-r", name), textan("-r", "--format=file", name))
        self.assertTrue(textan("-r", name).startswith(b"Simvolyt: "))


if __name__ == "__main__":
    TEXTAN, SOURCE, SCRATCH = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=1)
