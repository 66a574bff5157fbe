#!/usr/bin/env python3
"""The concordance (--kwic=WORD), held against a reference written here: the
words of the plain rule with where they lie, every occurrence of a word
sought (folded as the dictionary folds words; a trailing * for a prefix),
the text from the first of the N words before it to the word, and from the
word to the last of the N words after it, within one file.

    concordance_test.py TEXTAN SCRATCH_DIR
"""
import json
import random
import re
import subprocess

import program
from program import run

from ngrams_test import SEPARATORS, fold, is_utf8

BLANKS = bytes.maketrans(b"\n\r\t\v\f", b"     ")


WORD = re.compile(b"[^" + re.escape(bytes(sorted(SEPARATORS))) + b"]+")


def words_of(text):
    """(start, end, folded) of each word of the plain rule."""
    utf8 = is_utf8([text])
    return [(m.start(), m.end(), fold(m.group().split(b"\0")[0], utf8)) for m in WORD.finditer(text)]


def reference(name, text, sought, context):
    utf8 = is_utf8([text])
    patterns = [(fold(w.rstrip("*").encode("utf-8" if utf8 else "cp1251"), utf8), w.endswith("*")) for w in sought]
    words, lines = words_of(text), []
    line, counted = 1, 0
    for k, (start, end, folded) in enumerate(words):
        if not any(folded.startswith(p) if prefix else folded == p for p, prefix in patterns):
            continue
        left = words[max(0, k - context)][0] if context and k > 0 else start
        right = words[min(len(words) - 1, k + context)][1] if context else end
        line, counted = line + text.count(b"\n", counted, start), start
        lines.append((name, line, start, text[left:start].translate(BLANKS),
                      text[start:end], text[end:right].translate(BLANKS)))
    return lines


class Concordance(program.Case):
    def tsv_of(self, lines):
        return b"".join(b"%s\t%d\t%s\t%s\t%s\n" % (f.encode(), line, l, w, r) for f, line, _, l, w, r in lines)

    def test_against_the_reference(self):
        rng = random.Random(32)
        vocabulary = [b"The", b"the", b"LORD", b"Lord", b"lordship", b"son", "Бог".encode(), "БОГ".encode(), b"of"]
        marks = [b" ", b" ", b"\n", b", ", b". ", b"\n\n", b": ", b"\t"]
        text = b"".join(rng.choice(vocabulary) + rng.choice(marks) for _ in range(2000))
        path = self.write("random.txt", text)
        cases = [(["lord"], 5), (["lord*"], 3), (["lord", "son"], 1), (["бог"], 0), (["the"], 12)]
        for sought, context in cases:
            with self.subTest(sought=sought, context=context):
                arguments = ["--kwic=" + w for w in sought] + ["--context=%d" % context, "--format=tsv", path]
                expected = self.tsv_of(reference(path, text, sought, context))
                self.assertEqual(run(*arguments), (0, expected, b""))
                # Ordered by their context, the same lines.
                for order in ("left", "right"):
                    status, out, err = run(*arguments, "--sort=" + order)
                    self.assertEqual(sorted(out.splitlines()), sorted(expected.splitlines()), order)

    def assert_same_lines(self, got, expected):
        """Long outputs: the first line that differs, rather than a diff."""
        got, expected = got.splitlines(), expected.splitlines()
        for k, (g, e) in enumerate(zip(got, expected)):
            self.assertEqual(g[:200], e[:200], "line %d" % (k + 1))
            self.assertEqual(g, e, "line %d" % (k + 1))
        self.assertEqual(len(got), len(expected))

    def test_a_text_of_many_blocks(self):
        # Read as it comes, a text is looked at a block at a time, and
        # searched in batches of a megabyte on the threads: words and
        # contexts go on across the blocks' and batches' ends, a word may be
        # longer than either, and a Windows-1251 text may look like ASCII
        # for its first batches. Through a pipe the blocks end elsewhere
        # again. Any number of threads gives the lines of one.
        rng = random.Random(5)
        vocabulary = [b"the", b"LORD", b"Lord", b"lordly", b"of", b"son", "Бог".encode(), "бога".encode()]
        marks = [b" ", b" ", b"\n", b", ", b". ", b"\t"]
        mixed = b"".join(rng.choice(vocabulary) + rng.choice(marks) for _ in range(500000))
        windows = b"lord of the son. " * 150000 + "Бог и БОГ, lord бога.\n".encode("cp1251") * 2000
        long_word = b"x" * 300000 + b" lord " + b"y" * 3000000 + b" son lord " + b"z " * 600000 + b"lord"
        for name, text, sought, context in [
            ("UTF-8", mixed, ["lord", "бог"], 5),
            ("UTF-8, a prefix, a wide context", mixed, ["lord*"], 12),
            ("UTF-8, no context", mixed, ["бог*"], 0),
            ("Windows-1251 after 2.5 MB of ASCII", windows, ["бог", "lord"], 3),
            ("words longer than a block", long_word, ["lord", "son"], 2),
        ]:
            path = self.write("blocks.txt", text)
            arguments = ["--kwic=" + w for w in sought] + ["--context=%d" % context, "--format=tsv"]
            expected = self.tsv_of(reference(path, text, sought, context))
            self.assertGreater(len(expected), 0)
            for jobs in ("1", "2", "3", "7", "16"):
                with self.subTest(name, jobs=jobs):
                    status, out, err = run(*arguments, "-j", jobs, path)
                    self.assertEqual((status, err), (0, b""))
                    self.assert_same_lines(out, expected)
            with self.subTest(name, through="a pipe"):
                done = subprocess.run([program.TEXTAN, *arguments, "-"], input=text, capture_output=True)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assert_same_lines(done.stdout, self.tsv_of(reference("-", text, sought, context)))

    def test_a_files_text_by_its_rules(self):
        # A file's text leaves out a byte-order mark, reads each CR LF as one
        # line end (a CR on its own is a byte of its word) and ends at a byte
        # 0x1A; its batches, read by the threads at their places in the
        # file, count their lines and offsets in that text.
        rng = random.Random(11)
        vocabulary = [b"the", b"LORD", b"Lord", b"lordly", b"of", "Бог".encode()]
        marks = [b" ", b"\r\n", b"\r", b", ", b"\n", b"\r\n\r\n"]
        body = b"".join(rng.choice(vocabulary) + rng.choice(marks) for _ in range(600000))
        after = b"lord " * 1000
        for name, raw in [("CR LF", b"lord " + body + b"lord"),
                          ("a byte-order mark", b"\xef\xbb\xbfLord\r\n" + body),
                          ("a byte 0x1A after the first batches", body + b"lord\x1a" + after + body)]:
            text = raw[3:] if raw.startswith(b"\xef\xbb\xbf") else raw
            text = text.split(b"\x1a")[0].replace(b"\r\n", b"\n")
            path = self.write("file.txt", raw)
            arguments = ["--kwic=lord", "--kwic=бог", "--context=3"]
            expected = reference(path, text, ["lord", "бог"], 3)
            self.assertGreater(len(expected), 1000)
            for jobs in ("1", "3", "16"):
                with self.subTest(name, jobs=jobs):
                    status, out, err = run(*arguments, "--format=tsv", "-j", jobs, path)
                    self.assertEqual((status, err), (0, b""))
                    self.assert_same_lines(out, self.tsv_of(expected))
                    status, out, err = run(*arguments, "--format=json", "-j", jobs, path)
                    self.assertEqual(status, 0)
                    self.assertEqual([(o["line"], o["offset"], o["word"]) for o in json.loads(out)],
                                     [(line, offset, word.decode()) for _, line, offset, _, word, _ in expected])

    def columns_of(self, lines, utf8):
        """The lines for a person: the places padded to one width, the left
        contexts, their blanks before the word dropped, right-aligned to
        another, a column a character."""
        def width(text):
            return sum(1 for b in text if b & 0xC0 != 0x80) if utf8 else len(text)
        rows = [(b"%s:%d:" % (f.encode(), line), l.rstrip(b" "), w, r) for f, line, _, l, w, r in lines]
        places = max(width(place) for place, _, _, _ in rows)
        lefts = max(width(left) for _, left, _, _ in rows)
        return b"".join(place + b" " * (places - width(place) + 1 + lefts - width(left)) + left + b" " + w + r + b"\n"
                        for place, left, w, r in rows)

    def test_columns_of_many_lines(self):
        # Tens of thousands of lines are made a piece at a time on the
        # threads: the widest place and left context of any piece set the
        # columns of all, and the pieces come out in the order of the text.
        rng = random.Random(7)
        vocabulary = [b"the", b"LORD", b"of", b"son", "Бог".encode(), "благословения".encode()]
        marks = [b" ", b" ", b"\n", b", ", b"\t", b"\v"]
        body = b"".join(rng.choice(vocabulary) + rng.choice(marks) for _ in range(300000))
        # The widest left context only near the start, in the first piece.
        utf8_text = "щщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщщ ".encode() * 3 + b"lord " + body
        cp1251_text = utf8_text.decode().encode("cp1251")
        for name, text, utf8 in [("UTF-8", utf8_text, True), ("Windows-1251", cp1251_text, False)]:
            path = self.write("columns.txt", text)
            expected = self.columns_of(reference(path, text, ["lord", "бог"], 4), utf8)
            self.assertGreater(expected.count(b"\n"), 40000)
            for jobs in ("1", "2", "3", "7", "16"):
                with self.subTest(name, jobs=jobs):
                    status, out, err = run("--kwic=lord", "--kwic=бог", "--context=4", "-j", jobs, path)
                    self.assertEqual((status, err), (0, b""))
                    self.assert_same_lines(out, expected)

    def test_columns_of_several_files_laid_out_at_once(self):
        # Every piece's bytes are counted before any is made: a name of
        # two-byte characters, line numbers of one to five digits and left
        # contexts cut short at a file's start must each take the bytes
        # counted for them, or the lines run into each other.
        rng = random.Random(11)
        vocabulary = [b"the", b"LORD", b"of", "Бог".encode(), "благословения".encode()]
        marks = [b" ", b"\n", b", ", b"\t", b"\n\n"]
        texts = [("книга на бога.txt", b"lord " + b"".join(rng.choice(vocabulary) + rng.choice(marks)
                                                          for _ in range(120000))),
                 ("a.txt", "Бог\n".encode()),
                 ("б.txt", b"of the lord")]
        paths = [self.write(name, text) for name, text in texts]
        expected = self.columns_of([line for path, (_, text) in zip(paths, texts)
                                    for line in reference(path, text, ["lord", "бог"], 3)], True)
        for jobs in ("1", "3", "16"):
            with self.subTest(jobs=jobs):
                status, out, err = run("--kwic=lord", "--kwic=бог", "--context=3", "-j", jobs, *paths)
                self.assertEqual((status, err), (0, b""))
                self.assert_same_lines(out, expected)

    def test_json_has_offsets_and_utf8(self):
        text = "Той каза: Бог е тук.\nБОГ!".encode("cp1251")
        path = self.write("cp1251.txt", text)
        status, out, err = run("--kwic=бог", "--context=2", "--format=json", path)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(json.loads(out), [
            {"file": path, "line": 1, "offset": 10, "left": "Той каза: ", "word": "Бог", "right": " е тук"},
            {"file": path, "line": 2, "offset": 21, "left": "е тук. ", "word": "БОГ", "right": ""},
        ])
        # The columns keep the text's own bytes.
        status, out, err = run("--kwic=бог", "--context=1", path)
        self.assertEqual(out, (path + ":1: каза: Бог е\n" + path + ":2:  тук. БОГ\n").encode("cp1251"))

    def test_edges(self):
        one = self.write("one.txt", b"word at the start and word")
        two = self.write("two.txt", b"Word\nagain word")
        letters = self.write("letters.txt", "Don't stop. Лека-полека 3 пъти!".encode())
        cases = [
            ("--letters: a hyphen between letters joins them, a digit is no word",
             ["--kwic=лека*", "--letters", "--context=1", "--format=tsv", letters],
             ("%s\t1\tstop. \tЛека-полека\t 3 пъти\n" % letters).encode()),
            ("the very start and end: short context", ["--kwic=word", "--context=2", one],
             (one + ":1:           word at the\n" + one + ":1: start and word\n").encode()),
            ("never occurs: no lines, status 0", ["--kwic=nowhere", one], b""),
            ("several files, the context never crosses them", ["--kwic=word", "--context=2", "--format=tsv", one, two],
             ("%s\t1\t\tword\t at the\n%s\t1\tstart and \tword\t\n%s\t1\t\tWord\t again word\n"
              "%s\t2\tWord again \tword\t\n" % (one, one, two, two)).encode()),
            ("--sort=left, the nearest word first, stably", ["--kwic=word", "--sort=left", "--context=1", "--format=tsv", one, two],
             ("%s\t1\t\tword\t at\n%s\t1\t\tWord\t again\n%s\t2\tagain \tword\t\n%s\t1\tand \tword\t\n" % (one, two, two, one)).encode()),
            ("--sort=right", ["--kwic=word", "--sort=right", "--context=1", "--format=tsv", one, two],
             ("%s\t1\tand \tword\t\n%s\t2\tagain \tword\t\n%s\t1\t\tWord\t again\n%s\t1\t\tword\t at\n" % (one, two, two, one)).encode()),
        ]
        for name, arguments, expected in cases:
            with self.subTest(name):
                self.assertEqual(run(*arguments), (0, expected, b""))

    def test_utf16_text_is_read_as_utf8(self):
        path = self.write("utf16.txt", "Бог и бог".encode("utf-16"))
        status, out, err = run("--kwic=бог", "--context=1", "--format=tsv", path)
        self.assertEqual((status, out), (0, ("%s\t1\t\tБог\t и\n%s\t1\tи \tбог\t\n" % (path, path)).encode()))

    def test_usage_errors(self):
        self.assert_usage_errors((["--kwic="], ["--kwic=*"], ["--context=2"], ["--kwic=a", "--context=x"],
                                 ["--kwic=a", "--sort=alpha"], ["-d", "--sort=left"], ["--kwic=a", "--format=csv"]))


if __name__ == "__main__":
    program.main()
