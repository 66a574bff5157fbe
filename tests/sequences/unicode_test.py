#!/usr/bin/env python3
"""--unicode for the n-grams, the concordance and on threads, held against a
reference written here on ICU's own segmentation through PyICU: the word
segments of the root locale's rules that hold a letter or a digit, folded to
NFC and then with full case folding (a Windows-1251 text's letters each to
the byte of its folded form), and the sentences of the rules over the text
with each single line end read as a blank; a word belongs to the sentence
its first character lies in.

    unicode_test.py TEXTAN SCRATCH_DIR
"""
import collections
import json
import random
import sys

import icu

import program
from program import run

from concordance_test import BLANKS
from ngrams_test import is_utf8

LETTER_OR_DIGIT = {1, 2, 3, 4, 5, 9, 10, 11}  # the general categories L and N
NFC = icu.Normalizer2.getNFCInstance()


def segments(iterator, text):
    """The (start, end) of each segment, in UTF-16 units, with its status."""
    iterator.setText(text)
    start, found = iterator.first(), []
    for end in iterator:
        found.append((start, end, iterator.getRuleStatus()))
        start = end
    return found


def fold(word, utf8):
    if utf8:
        return str(icu.UnicodeString(NFC.normalize(word)).foldCase()).encode()
    out = bytearray()
    for c in word:
        folded = str(icu.UnicodeString(c).foldCase())
        try:
            out += folded.encode("cp1251") if len(folded) == 1 else c.encode("cp1251")
        except UnicodeEncodeError:
            out += c.encode("cp1251")
    return bytes(out)


def as_read(data):
    """A file's text as textan reads it: each CR LF a line end."""
    return data.replace(b"\r\n", b"\n")


def words_of(data):
    """(start, end, folded, sentence) of each word, in bytes of the text."""
    utf8 = is_utf8([data])
    text = data.decode("utf-8" if utf8 else "cp1251", "replace")
    # Where each UTF-16 unit starts in the bytes.
    offsets, at = [], 0
    for c in text:
        units = 2 if ord(c) > 0xFFFF else 1
        offsets += [at] * units
        at += len(c.encode("utf-8")) if utf8 else 1
    offsets.append(at)
    copy = "".join(" " if c == "\n" and text[i - 1:i] != "\n" and text[i + 1:i + 2] != "\n" else c
                   for i, c in enumerate(text))
    sentence_ends = [end for _, end, _ in segments(icu.BreakIterator.createSentenceInstance(icu.Locale("")), copy)]
    found, sentence = [], 0
    for start, end, status in segments(icu.BreakIterator.createWordInstance(icu.Locale("")), text):
        # Whether it holds a letter or a digit is asked of ICU itself.
        word = data[offsets[start]:offsets[end]].decode("utf-8" if utf8 else "cp1251", "replace")
        if status < 100 or not any(icu.Char.charType(c) in LETTER_OR_DIGIT for c in word):
            continue
        while sentence_ends[sentence] <= start:
            sentence += 1
        found.append((offsets[start], offsets[end], fold(word, utf8), sentence))
    return found


def ngrams(texts, n):
    counts = collections.OrderedDict()
    for data in map(as_read, texts):
        utf8 = is_utf8([data])
        words = words_of(data)
        for i in range(len(words) - n + 1):
            if words[i][3] != words[i + n - 1][3]:
                continue
            key = b" ".join(w[2] for w in words[i:i + n])
            if not utf8:
                key = key.decode("cp1251").encode()
            counts[key] = counts.get(key, 0) + 1
    return b"".join(b"%d\t%s\n" % (count, key) for key, count in counts.items())


def concordance(name, data, sought, context):
    data = as_read(data)
    utf8 = is_utf8([data])
    encoding = "utf-8" if utf8 else "cp1251"
    patterns = [(fold(w.rstrip("*"), utf8), w.endswith("*")) for w in sought]
    words, lines = words_of(data), []
    for k, (start, end, folded, _) in enumerate(words):
        if not any(folded.startswith(p) if prefix else folded == p for p, prefix in patterns):
            continue
        left = words[max(0, k - context)][0] if context and k > 0 else start
        right = words[min(len(words) - 1, k + context)][1] if context else end
        show = lambda b: b.translate(BLANKS).decode(encoding)
        lines.append({"file": name, "line": data.count(b"\n", 0, start) + 1, "offset": start,
                      "left": show(data[left:start]), "word": show(data[start:end]), "right": show(data[end:right])})
    return lines


VOCABULARY = ["The", "the", "son", "SON", "of", "Ёлка", "ЁЛКА", "ёлка", "Straße", "STRASSE", "ΟΔΟΣ", "οδός",
              "don't", "3.14", "e-mail", "日本語のテキスト", "Cafe\u0301", "café", "и", "каза", "Mr.", "U.S.A.",
              "\U0001F44D", "лека-полека"]
MARKS = [" ", " ", " ", "\n", ", ", ". ", "? ", "! ", "\n\n", ": ", "\t", "… ", " — ", " „", "“ ", "\r\n", "。"]


def random_text(rng, words):
    return "".join(rng.choice(VOCABULARY) + rng.choice(MARKS) for _ in range(words))


class Unicode(program.Case):
    def setUp(self):
        if run("--unicode", "-w")[0] == 2:
            self.skipTest("textan was built without ICU: there is no --unicode")

    def test_ngrams_against_icu(self):
        rng = random.Random(29)
        text = random_text(rng, 3000).encode()
        cases = [
            ("random text, every N", [text], range(2, 6)),
            ("several files: no sequence crosses a file's end", [b"a b c", "d e f. a b".encode()], [2, 3]),
            ("a single line end goes on with the sentence, an empty line ends it",
             [b"one two\nthree four\n\nfive six"], [2, 4]),
            ("N larger than any sentence", [b"One two. Three four five? Six"], [4, 9]),
            ("Windows-1251", ["Той каза. ТОЙ КАЗА тихо „Ёлка“ ёлка".encode("cp1251")], [2, 3]),
            ("no words", [" .,;:!?\n—".encode()], [2]),
        ]
        for name, texts, sizes in cases:
            files = [self.write("ngrams%d.txt" % i, t) for i, t in enumerate(texts)]
            for n in sizes:
                with self.subTest(name, n=n):
                    self.assertEqual(run("--unicode", "--ngrams=%d" % n, *files), (0, ngrams(texts, n), b""))

    def test_ngrams_hand_checked(self):
        # ICU's rules: "3.14" and "don't" are words; an ellipsis before a small
        # letter ends no sentence; a question mark before a capital does.
        path = self.write("hand.txt", "Don't stop… it's 3.14 here? Yes, here.".encode())
        expected = "1\tdon't stop\n1\tstop it's\n1\tit's 3.14\n1\t3.14 here\n1\tyes here\n".encode()
        self.assertEqual(run("--unicode", "--ngrams=2", path), (0, expected, b""))

    def test_concordance_against_icu(self):
        rng = random.Random(32)
        text = random_text(rng, 2000).encode()
        path = self.write("kwic.txt", text)
        for sought, context in [(["son"], 5), (["ёл*"], 2), (["straße", "café"], 1), (["οδοσ"], 0), (["the"], 9)]:
            with self.subTest(sought=sought, context=context):
                arguments = ["--unicode", "--format=json", "--context=%d" % context] + ["--kwic=" + w for w in sought]
                status, out, err = run(*arguments, path)
                self.assertEqual((status, err), (0, b""))
                expected = concordance(path, text, sought, context)
                self.assertEqual(json.loads(out), expected)
                for order in ("left", "right"):
                    status, out, err = run(*arguments, "--sort=" + order, path)
                    self.assertEqual(sorted(map(json.dumps, json.loads(out))), sorted(map(json.dumps, expected)))

    def test_concordance_edges(self):
        one = self.write("one.txt", "Ёлка at the start, and ёлка".encode())
        two = self.write("two.txt", "ЁЛКА\nagain ёлка".encode())
        cp1251 = "Той каза: „Бог е тук“.\nБОГ!".encode("cp1251")
        three = self.write("cp1251.txt", cp1251)
        cases = [
            ("several files, the context never crosses them", [one, two], ["ёлка"], 2),
            ("a word that never occurs", [one], ["nowhere"], 3),
            ("Windows-1251", [three], ["бог"], 2),
        ]
        for name, files, sought, context in cases:
            with self.subTest(name):
                status, out, err = run("--unicode", "--format=json", "--context=%d" % context,
                                       *["--kwic=" + w for w in sought], *files)
                expected = [line for f in files for line in concordance(f, open(f, "rb").read(), sought, context)]
                self.assertEqual((status, json.loads(out), err), (0, expected, b""))
        # The columns keep the text's own bytes.
        status, out, err = run("--unicode", "--kwic=бог", "--context=1", three)
        self.assertEqual((status, out.decode("cp1251"), err),
                         (0, "%s:1: каза: „ Бог е\n%s:2:   тук“. БОГ\n" % (three, three), b""))

    def test_threads_give_the_one_thread_result(self):
        rng = random.Random(7)
        text = random_text(rng, 400000).encode()
        self.assertGreater(len(text), 3 << 20)
        path = self.write("long.txt", text)
        words = words_of(as_read(text))
        for arguments in (["-w", "-s"], ["-d", "--format=tsv"], []):
            with self.subTest(arguments=arguments):
                alone = run("--unicode", "-j", "1", *arguments, path)
                self.assertEqual(alone[0], 0)
                for jobs in ("2", "3", "16"):
                    self.assertEqual(run("--unicode", "-j", jobs, *arguments, path), alone, jobs)
                if arguments == ["-d", "--format=tsv"]:
                    counts = collections.OrderedDict()
                    for _, _, folded, _ in words:
                        counts[folded] = counts.get(folded, 0) + 1
                    expected = b"".join(b"%d\t%s\n" % (c, w) for w, c in counts.items())
                    self.assertEqual(alone[1], expected)
                if arguments == ["-w", "-s"]:
                    self.assertEqual(alone[1], b"%d %d %s\n" % (len(words), len({w[3] for w in words}), path.encode()))


if __name__ == "__main__":
    program.main()
