#!/usr/bin/env python3
"""The keywords (--keywords --reference=FILE), held against a reference
written here: from the two dictionaries textan writes with -d, each word's
log-likelihood G2 = 2 (a ln(a/E1) + b ln(b/E2)), E1 = c (a+b)/(c+d),
E2 = d (a+b)/(c+d), and its log ratio log2((a/c) / (b/d)), a zero count
taken as 0.5; on the King James Bible (Debian package bible-kjv) against a
Bulgarian book (bench/bulgarian_text.sh, Debian package hunspell-bg), and on
a pair small enough to work out by hand.

    keywords_test.py TEXTAN SOURCE_DIR SCRATCH_DIR
"""
import csv
import io
import json
import math
import os
import shutil
import subprocess
import sys

import program
from program import run

HEADER = b"word\tcount\treference_count\tper_million\treference_per_million\tlog_likelihood\tlog_ratio\n"




def dictionary(path):
    status, out, err = run("-d", "--format=json", path)
    assert status == 0, err
    return {entry["word"]: entry["count"] for entry in json.loads(out)}


def figures(a, c, b, d):
    e1, e2 = c * (a + b) / (c + d), d * (a + b) / (c + d)
    g2 = 2 * ((a * math.log(a / e1) if a else 0) + (b * math.log(b / e2) if b else 0))
    ratio = math.log2(((a or 0.5) / c) / ((b or 0.5) / d))
    return g2, ratio


def reference(text, ref, negative):
    c, d = sum(text.values()), sum(ref.values())
    rows = []
    for word in set(text) | (set(ref) if negative else set()):
        a, b = text.get(word, 0), ref.get(word, 0)
        if not negative and a * d <= b * c:
            continue
        g2, ratio = figures(a, c, b, d)
        rows.append((word, a, b, a / c * 1e6, b / d * 1e6, g2, ratio))
    # By G2, the largest first, then by the word's bytes.
    rows.sort(key=lambda r: (-r[5], r[0].encode()))
    return rows


def parse_tsv(out):
    lines = out.decode().split("\n")
    assert lines[0] + "\n" == HEADER.decode() and lines[-1] == "", out[:200]
    rows = []
    for line in lines[1:-1]:
        w, a, b, *rest = line.split("\t")
        rows.append((w, int(a), int(b), *map(float, rest)))
    return rows


class Keywords(program.Case):
    def assert_rows(self, got, expected):
        self.assertEqual([r[:3] for r in got], [r[:3] for r in expected])
        for g, e in zip(got, expected):
            for x, y in zip(g[3:], e[3:]):
                self.assertLessEqual(abs(x - y), 1e-9 * max(1, abs(y)), (g, e))

    def test_a_pair_worked_out_by_hand(self):
        # The text: 7 words, "cat" twice; the reference: 8 words, no "cat".
        # E1 = 7 * 2 / 15 = 0.9333..., so G2 = 2 * 2 ln(2 / 0.9333...) =
        # 4 ln(15 / 7) = 3.04856..., and the log ratio log2((2/7) / (0.5/8)) =
        # log2(32 / 7) = 2.19264...; "on" is once in each: 1/7 > 1/8, a small
        # positive G2, and the log ratio log2(8/7).
        text = self.write("cat.txt", b"the cat sat on the cat mat\n")
        ref = self.write("dog.txt", b"the dog sat on the log the end\n")
        status, out, err = run("--keywords", "--reference=" + ref, text)
        self.assertEqual((status, err), (0, b""))
        rows = parse_tsv(out)
        self.assertEqual([r[0] for r in rows], ["cat", "mat", "on", "sat"])
        self.assertAlmostEqual(rows[0][5], 4 * math.log(15 / 7), places=12)
        self.assertAlmostEqual(rows[0][6], math.log2(32 / 7), places=12)
        self.assertAlmostEqual(rows[0][3], 2 / 7 * 1e6, places=6)
        self.assertAlmostEqual(rows[2][6], math.log2(8 / 7), places=12)
        on_g2 = 2 * (math.log(1 / (7 * 2 / 15)) + math.log(1 / (8 * 2 / 15)))
        self.assertAlmostEqual(rows[2][5], on_g2, places=12)

    def test_small_cases_against_the_reference(self):
        text = self.write("t.txt", b"a b c a a. B d e a\n")
        more = self.write("t2.txt", b"c c f\n")
        ref = self.write("r.txt", b"a b b b c x y z\n")
        none = self.write("none.txt", b"p q r s\n")
        for name, files, refs, negative in [
            ("one text", [text], [ref], False),
            ("--negative", [text], [ref], True),
            ("several files and references", [text, more], [ref, none], True),
            ("a reference with none of the words", [text], [none], False),
        ]:
            with self.subTest(name):
                args = ["--keywords"] + ["--reference=" + r for r in refs] + (["--negative"] if negative else [])
                status, out, err = run(*args, *files)
                self.assertEqual((status, err), (0, b""))
                t = {}
                for f in files:
                    for w, n in dictionary(f).items():
                        t[w] = t.get(w, 0) + n
                r = {}
                for f in refs:
                    for w, n in dictionary(f).items():
                        r[w] = r.get(w, 0) + n
                self.assert_rows(parse_tsv(out), reference(t, r, negative))

    def test_saved_dictionaries_stand_for_their_text(self):
        text = self.write("s.txt", "Бог каза: „Да бъде светлина“. И бог видя\n".encode())
        ref_text = self.write("s_ref.txt", "И каза бог на Мойсей\n".encode("cp1251"))
        expected = run("--keywords", "--negative", "--reference=" + ref_text, text)
        self.assertEqual(expected[0], 0)
        for form in ("tsv", "json"):
            saved = os.path.join(program.SCRATCH, "ref." + form)
            self.assertEqual(run("-d", "--format=" + form, "-o", saved, ref_text)[0], 0)
            with self.subTest(form):
                self.assertEqual(run("--keywords", "--negative", "--reference=" + saved, text), expected)
        # The Windows-1251 reference's words meet the UTF-8 text's.
        self.assertIn("бог\t2\t1\t".encode(), expected[1])
        broken = self.write("broken.tsv", b"not a dictionary\n")
        status, out, err = run("--keywords", "--reference=" + broken, text)
        self.assertEqual((status, out), (1, b""))
        self.assertIn(b"broken.tsv:1: not a line of a dictionary", err)

    def test_directories_as_references(self):
        # A directory stands for its files as it does among the texts: all
        # its subdirectories, hidden names and symbolic links left out, a
        # saved dictionary inside it read as one.
        text = self.write("d.txt", b"a a b c. d e e\n")
        root = os.path.join(program.SCRATCH, "refs")
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(os.path.join(root, "deeper", "deepest"))
        os.makedirs(os.path.join(root, ".hidden"))
        one = self.write("refs/one.txt", b"a b b x\n")
        two = self.write("refs/deeper/two.txt", "b c \u0430\n".encode("cp1251"))
        three = self.write("refs/deeper/deepest/three.txt", b"e y y\n")
        saved = os.path.join(root, "deeper", "saved.tsv")
        self.assertEqual(run("-d", "--format=tsv", "-o", saved, self.write("s.txt", b"c c z\n"))[0], 0)
        self.write("refs/.left-out.txt", b"a a a a a a\n")
        self.write("refs/.hidden/left-out.txt", b"e e e e e e\n")
        os.symlink(text, os.path.join(root, "link.txt"))
        lone = self.write("lone.txt", b"d q\n")
        for name, references, files in [
            ("a directory", [root], [one, two, three, saved]),
            ("a directory and a file", [root, lone], [one, two, three, saved, lone]),
            ("a file and a directory", [lone, root + "/deeper"], [lone, two, three, saved]),
        ]:
            with self.subTest(name):
                expected = run("--keywords", "--negative", *("--reference=" + f for f in files), text)
                self.assertEqual(expected[0], 0, expected)
                got = run("--keywords", "--negative", *("--reference=" + r for r in references), text)
                self.assertEqual(got, expected)
        # The figures hold the words of every file found.
        rows = {r[0]: r[:3] for r in parse_tsv(run("--keywords", "--negative", "--reference=" + root, text)[1])}
        self.assertEqual(rows["b"], ("b", 1, 3))
        self.assertEqual(rows["\u0430"], ("\u0430", 0, 1))
        self.assertEqual(rows["c"], ("c", 1, 3))
        # A reference that is not there ends the run before anything is written.
        status, out, err = run("--keywords", "--reference=" + root, "--reference=" + root + "/none", text)
        self.assertEqual((status, out), (1, b""))
        self.assertIn(b"none", err)

    def test_formats_and_limits(self):
        text = self.write("f.txt", b'a a a "q,x" b c d\n')
        ref = self.write("fr.txt", b"b c d e\n")
        status, out, err = run("--keywords", "--reference=" + ref, "--format=csv", "--top=2", text)
        rows = list(csv.reader(io.StringIO(out.decode(), newline="")))
        self.assertEqual(rows[0], HEADER.decode().strip().split("\t"))
        self.assertEqual([r[0] for r in rows[1:]], ["a", '"q'])
        self.assertIn(b'\r\n"""q",1,0,', out)
        self.assertTrue(out.endswith(b"\r\n"))
        status, out, err = run("--keywords", "--reference=" + ref, "--format=json", "--min-count=2", text)
        self.assertEqual(list(json.loads(out)[0]), ["word", "count", "reference_count", "per_million",
                                                    "reference_per_million", "log_likelihood", "log_ratio"])
        self.assertEqual([k["word"] for k in json.loads(out)], ["a"])
        for arguments in (["--keywords"], ["--reference=x", "-d"], ["--negative"], ["--keywords", "--reference=x", "--sort=alpha"],
                          ["--keywords", "--reference=x", "--format=file"]):
            with self.subTest(arguments=arguments):
                self.assertEqual(run(*arguments, text)[0], 2)

    def test_the_bible_against_a_bulgarian_book(self):
        if shutil.which("bible") is None or not os.path.exists("/usr/share/hunspell/bg_BG.dic"):
            print("skipped: needs bible-kjv and hunspell-bg", file=sys.stderr)
            return
        bible = os.path.join(program.SCRATCH, "kjv.txt")
        if not os.path.exists(bible):
            with open(bible, "wb") as out:
                subprocess.run(["bible", "-f", "gen1:1-rev22:21"], stdout=out, check=True)
        bulgarian = os.path.join(program.SCRATCH, "bulgarian.txt")
        if not os.path.exists(bulgarian):
            subprocess.run(["bash", os.path.join(program.SOURCE, "bench", "bulgarian_text.sh"), bulgarian, "utf8"], check=True)
        # The Bulgarian book's digits and Latin words meet the Bible's.
        status, out, err = run("--keywords", "--negative", "--reference=" + bulgarian, bible)
        self.assertEqual((status, err), (0, b""))
        self.assert_rows(parse_tsv(out), reference(dictionary(bible), dictionary(bulgarian), True))


if __name__ == "__main__":
    program.main()
