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

import program
from program import run

from ngrams_test import SEPARATORS, fold, is_utf8

BLANKS = bytes.maketrans(b"\n\r\t\v\f", b"     ")


def words_of(text):
    """(start, end, folded) of each word of the plain rule."""
    found, i, utf8 = [], 0, is_utf8([text])
    while i < len(text):
        while i < len(text) and text[i] in SEPARATORS:
            i += 1
        start = i
        while i < len(text) and text[i] not in SEPARATORS:
            i += 1
        if start < i:
            found.append((start, i, fold(text[start:i].split(b"\0")[0], utf8)))
    return found


def reference(name, text, sought, context):
    utf8 = is_utf8([text])
    patterns = [(fold(w.rstrip("*").encode("utf-8" if utf8 else "cp1251"), utf8), w.endswith("*")) for w in sought]
    words, lines = words_of(text), []
    for k, (start, end, folded) in enumerate(words):
        if not any(folded.startswith(p) if prefix else folded == p for p, prefix in patterns):
            continue
        left = words[max(0, k - context)][0] if context and k > 0 else start
        right = words[min(len(words) - 1, k + context)][1] if context else end
        lines.append((name, text.count(b"\n", 0, start) + 1, start, text[left:start].translate(BLANKS),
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
