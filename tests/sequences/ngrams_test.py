#!/usr/bin/env python3
"""N-grams (--ngrams=N), held against a reference written here from the
plain word rule as the manual states it: a word is a run of bytes other than
tab, line end, blank and ! ( ) , . / : ; ? [ \\ ] { }; a sentence ends at
. ! ? or :, and a sequence never crosses one, nor a file's end.

    ngrams_test.py TEXTAN SCRATCH_DIR
"""
import collections
import os
import random
import sys

import program
from program import run

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "letters"))
import reader_rule_test as reader  # noqa: E402

SEPARATORS = set(b"\t\n !(),./:;?[\\]{}")
ENDS = set(b".!?:")


MARK = b"\xef\xbb\xbf"


def without_mark(text):
    """A text as it is read: a UTF-8 byte-order mark before it left out."""
    return text[len(MARK):] if text.startswith(MARK) else text


def is_utf8(texts):
    """The dictionary's decision: well-formed sequences, and the byte-order
    marks left out before the texts, outnumber stray bytes."""
    marks = sum(1 for t in texts if t.startswith(MARK))
    decoded = b"".join(without_mark(t) for t in texts).decode("utf-8", "surrogateescape")
    stray = sum(1 for c in decoded if "\udc80" <= c <= "\udcff")
    well_formed = sum(1 for c in decoded if c >= "\x80" and not "\udc80" <= c <= "\udcff")
    return well_formed + marks > stray


def fold(word, utf8):
    word = bytes(c + 32 if 65 <= c <= 90 else c for c in word)
    if not utf8:
        return bytes(c + 32 if 0xC0 <= c <= 0xDF else c for c in word)
    out, i = bytearray(), 0
    while i < len(word):
        if word[i] == 0xD0 and i + 1 < len(word) and 0x90 <= word[i + 1] <= 0xAF:
            nxt = word[i + 1]
            out += bytes([0xD0, nxt + 0x20]) if nxt <= 0x9F else bytes([0xD1, nxt - 0x20])
            i += 2
        else:
            out.append(word[i])
            i += 1
    return bytes(out)


def sentences(text):
    """The sentences of a text, each a list of its words as they came."""
    result, words, word = [], [], bytearray()
    for c in text + b"\n":
        if c in SEPARATORS:
            if word:
                words.append(bytes(word).split(b"\0")[0])
                word = bytearray()
            if c in ENDS:
                result.append(words)
                words = []
        else:
            word.append(c)
    result.append(words)
    return result


def reference(texts, n):
    """Each file a text of its own, its encoding decided alone; the
    sequences merged as the characters they are, written in UTF-8."""
    counts = collections.OrderedDict()
    for text in texts:
        utf8 = is_utf8([text])
        for sentence in sentences(without_mark(text)):
            folded = [fold(w, utf8) for w in sentence]
            for i in range(len(folded) - n + 1):
                key = b" ".join(folded[i:i + n])
                if not utf8:
                    key = key.decode("cp1251", "surrogateescape").encode("utf-8", "surrogateescape")
                counts[key] = counts.get(key, 0) + 1
    return list(counts.items())




def tsv(entries):
    return b"".join(b"%d\t%s\n" % (count, words) for words, count in entries)


class Ngrams(program.Case):
    def check(self, texts, n, *extra):
        files = [self.write("text%d.txt" % i, t) for i, t in enumerate(texts)]
        status, out, err = run("--ngrams=%d" % n, *extra, *files)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, tsv(reference(texts, n)))

    def test_texts_against_the_reference(self):
        rng = random.Random(32)
        vocabulary = [b"the", b"The", b"son", b"SON", b"of", b"man", "Бог".encode(), "бог".encode(), b"lord"]
        marks = [b" ", b" ", b"\n", b", ", b". ", b"! ", b": ", b"\t", b"...", b"; "]
        text = b"".join(rng.choice(vocabulary) + rng.choice(marks) for _ in range(3000))
        cases = [
            ("every N", [text], range(2, 10)),
            ("several files: no sequence crosses a file's end", [b"a b c", b"d e f. a b"], range(2, 4)),
            ("N larger than any sentence", [b"one two. three four five: six"], [4, 9]),
            ("Windows-1251", ["Той каза. ТОЙ КАЗА тихо".encode("cp1251")], [2, 3]),
            ("a zero byte cuts a word short", [b"ab\0c d ab e"], [2]),
            # Two well-formed sequences against two stray bytes: the mark
            # makes the text UTF-8, and without it the text is Windows-1251.
            ("a byte-order mark votes for UTF-8", [MARK + b"\xd0\x90 \xe9. \xe9 \xd0\x90"], [2]),
            ("no byte-order mark: Windows-1251", [b"\xd0\x90 \xe9. \xe9 \xd0\x90"], [2]),
            ("separators alone", [b" .,;:!?\n"], [2]),
            # The text is looked at 64 kB at a time.
            ("words longer than a piece", [b"a " + b"x" * 70000 + b" b. c " + b"Y" * 140000 + b" d"], [2, 3]),
            ("a sentence end at a piece's end", [b"w " * 32767 + b"e. f g " * 3], [2]),
        ]
        for name, texts, sizes in cases:
            for n in sizes:
                with self.subTest(name, n=n):
                    self.check(texts, n)

    def test_parts_on_threads_give_the_one_thread_result(self):
        rng = random.Random(7)
        words = [b"w%d" % rng.randrange(300) for _ in range(400000)]
        text = b" ".join(w + (b"." if rng.random() < 0.1 else b"") for w in words)
        for jobs in ("1", "3", "16"):
            with self.subTest(jobs=jobs):
                self.check([text, text[:1000]], 2, "-j", jobs)

    def test_large_texts_on_every_job_count(self):
        # Texts of a few megabytes are cut into parts, one or more a thread,
        # at sentence ends; their sequences are gathered by shards. Words of
        # both encodings, stray and zero bytes, CR LF and every separator
        # fall beside the cuts.
        rng = random.Random(36)
        utf8_words = [b"the", b"The", b"son", b"SON", "Бог".encode(), "бог".encode(), b"\xff", b"a\0b"]
        utf8_words += [b"w%d" % i for i in range(400)] + [("д%d" % i).encode() for i in range(400)]
        cp1251_words = ["Той", "ТОЙ", "каза", "тихо"] + ["д%d" % i for i in range(600)]
        cp1251_words = [w.encode("cp1251") for w in cp1251_words] + [b"\x98", b"x\xc0"]
        marks = [b" ", b" ", b" ", b"\n", b"\r\n", b", ", b". ", b"! ", b"?", b":", b"\t", b";", b"(", b"..."]
        texts = [b"".join(rng.choice(words) + rng.choice(marks) for _ in range(350000))
                 for words in (utf8_words, cp1251_words)]
        files = [self.write("large%d.txt" % i, t) for i, t in enumerate(texts)]
        # A file's text is read with each CR LF as LF.
        read = [t.replace(b"\r\n", b"\n") for t in texts]
        for n in (2, 3, 9):
            expected = tsv(reference(read, n))
            for jobs in ("1", "2", "3", "7", "16"):
                with self.subTest(n=n, jobs=jobs):
                    self.assertEqual(run("--ngrams=%d" % n, "-j", jobs, *files), (0, expected, b""))

    def test_options_on_threads_give_the_one_thread_output(self):
        rng = random.Random(37)
        words = [b"w%d" % rng.randrange(2000) for _ in range(600000)] + [b"the", b"of", b"and"] * 5000
        rng.shuffle(words)
        text = b" ".join(w + (b"." if rng.random() < 0.1 else b"") for w in words)
        one = self.write("options_one.txt", text)
        two = self.write("options_two.txt", text[len(text) // 3:])
        saved = os.path.join(program.SCRATCH, "options_saved.tsv")
        self.assertEqual(run("--ngrams=2", "--range", "-o", saved, one, two)[0], 0)
        cases = [[], ["--sort=alpha"], ["--sort=count-desc", "--sort=alpha-desc"], ["--top=50"],
                 ["--min-count=3"], ["--stop-words=en"], ["--format=json"], ["--format=csv"],
                 ["--range", one, two], ["--per-file", one, two], ["--min-range=2", one, two],
                 ["--sort=range-desc", "--range", one, two], ["--merge", saved]]
        for extra in cases:
            for n in ("2", "4"):
                files = [] if extra and extra[-1] in (two, saved) else [one]
                arguments = ["--ngrams=" + n, *extra, *files]
                expected = run("-j", "1", *arguments)
                self.assertEqual((expected[0], expected[2]), (0, b""), arguments)
                for jobs in ("3", "16"):
                    with self.subTest(arguments=arguments, jobs=jobs):
                        self.assertEqual(run("-j", jobs, *arguments), expected)

    def test_letters_parts_on_threads_give_the_one_thread_result(self):
        # The reader's rule: the cuts fall beside ends that end no sentence,
        # joiners before line ends, closing quotes and sentences of no word.
        rng = random.Random(33)
        words = ["word", "Word", "don't", "co-op", "дом", "Дом", "лека-полека", "3.50", "example.com", "x1"]
        between = [" ", " ", "\n", ". ", ".\n", "! ", "?\r\n", "... ", ". . ", ".", ".: ", ".- ", "-\n",
                   ".\" ", "?) ", "… ", ", ", ": ", "\t"]
        text = "".join(rng.choice(words) + rng.choice(between) for _ in range(600000)).encode()
        path = self.write("letters_parts.txt", text)
        decoded, _ = reader.as_read(text)
        lengths = []
        folded, _ = reader.reader_words(decoded, lengths=lengths)
        counts = collections.OrderedDict()
        at = 0
        for length in lengths:
            sentence = folded[at:at + length]
            at += length
            for i in range(len(sentence) - 2):
                key = " ".join(sentence[i:i + 3]).encode()
                counts[key] = counts.get(key, 0) + 1
        expected = tsv(counts.items())
        for jobs in ("1", "2", "3", "7", "16"):
            with self.subTest(jobs=jobs):
                self.assertEqual(run("--ngrams=3", "--letters", "-j", jobs, path), (0, expected, b""))

    def test_dictionary_options_apply(self):
        path = self.write("options.txt", b"a b a b a b c. c d c d. e f")
        cases = [
            (["--top=1"], b"3\ta b\n"),
            (["--min-count=2", "--sort=alpha"], b"3\ta b\n2\tb a\n2\tc d\n"),
            (["--stop-words=en"], b"1\tb c\n2\tc d\n1\td c\n1\te f\n"),
            (["--format=json", "--top=1"], b'[\n  {"ngram": "a b", "count": 3}\n]\n'),
            (["--format=csv", "--top=1"], b"ngram,count\r\na b,3\r\n"),
            (["--letters", "--top=1"], b"3\ta b\n"),
        ]
        for extra, expected in cases:
            with self.subTest(extra=extra):
                status, out, err = run("--ngrams=2", *extra, path)
                self.assertEqual((status, out, err), (0, expected, b""))
        stop = self.write("stop.txt", b"a\nf\n")
        self.assertEqual(run("--ngrams=2", "--stop-words=" + stop, path)[1], b"1\tb c\n2\tc d\n1\td c\n")

    def test_corpus_options_apply(self):
        one = self.write("c1.txt", b"a b c. a b\n")
        two = self.write("c2.txt", b"a b d\n")
        shard = os.path.join(program.SCRATCH, "c1.tsv")
        self.assertEqual(run("--ngrams=2", "--range", "-o", shard, one)[0], 0)
        cases = [
            (["--range", one, two], b"3\t2\ta b\n1\t1\tb c\n1\t1\tb d\n"),
            (["--per-file", one, two], ("%s\t2\ta b\n%s\t1\tb c\n%s\t1\ta b\n%s\t1\tb d\n" % (one, one, two, two)).encode()),
            (["--min-range=2", one, two], b"3\ta b\n"),
            (["--merge", "--format=json", shard], b'[\n  {"ngram": "a b", "count": 2},\n  {"ngram": "b c", "count": 1}\n]\n'),
        ]
        for extra, expected in cases:
            with self.subTest(extra=extra):
                self.assertEqual(run("--ngrams=2", *extra), (0, expected, b""))

    def test_letters_rule(self):
        # Words of letters alone, sentences by the reader's rule.
        path = self.write("letters.txt", "Don't stop. Лека-полека 3 пъти!".encode())
        self.assertEqual(run("--ngrams=2", "--letters", path)[1], "1\tdon't stop\n1\tлека-полека пъти\n".encode())

    def test_usage_errors(self):
        self.assert_usage_errors((["--ngrams=1"], ["--ngrams=10"], ["--ngrams=x"],
                                 ["--ngrams=2", "--format=file"], ["--ngrams=2", "-r"]))


if __name__ == "__main__":
    program.main()
