#!/usr/bin/env python3
"""The command line over corpora, run as a user runs it: many files in mixed
encodings, directories, lists of names, the range, each file's own
dictionary and shards merged (progress_test.py has the progress line).

The reference is each file's own JSON dictionary (textan -d on that file
alone), summed here: the corpus's dictionary is that sum, word for word, in
the order of first appearance, and a word's range is the number of files
whose own dictionary has it.

usage: corpus_test.py TEXTAN [TEST]..."""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

TEXTAN = None
SKIP = 77


def run(args, stdin=b"", cwd=None, as_user=()):
    done = subprocess.run(list(as_user) + [TEXTAN] + args, input=stdin, capture_output=True, cwd=cwd, timeout=120)
    return done.returncode, done.stdout, done.stderr


def own_json(path, cwd):
    status, out, err = run(["-d", "--format=json", path], cwd=cwd)
    assert status == 0, (path, err)
    return [(e["word"], e["count"]) for e in json.loads(out.decode("utf-8", "surrogateescape"))]


def summed(dictionaries):
    """The reference: entries in the order of first appearance, counts summed,
    the range the number of dictionaries that hold the word."""
    order, counts, ranges = [], {}, {}
    for entries in dictionaries:
        for word, count in entries:
            if word not in counts:
                order.append(word)
                counts[word] = 0
                ranges[word] = 0
            counts[word] += count
            ranges[word] += 1
    return [(w, counts[w], ranges[w]) for w in order]


def loads(out):
    return json.loads(out.decode("utf-8", "surrogateescape"))


SENTENCE = "Котка и куче, КОТКА! Малко куче тича."


def utf16(text, order):
    return (b"\xff\xfe" if order == "le" else b"\xfe\xff") + text.encode("utf-16-" + order)


class Corpus(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="textan-corpus-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return name

    def make_mixed(self):
        self.write("w1251.txt", SENTENCE.encode("cp1251"))
        self.write("u8.txt", (SENTENCE + " слон").encode("utf-8"))
        self.write("u8mark.txt", b"\xef\xbb\xbf" + "куче слон".encode("utf-8"))
        self.write("u16le.txt", utf16("Слон и КОТКА", "le"))
        self.write("u16be.txt", utf16("куче, мишка", "be"))
        # UTF-8 with one stray byte (a Latin-1 é) among its Cyrillic words.
        self.write("stray.txt", "котка caf".encode("utf-8") + b"\xe9 " + "мишка".encode("utf-8"))
        self.write("empty.txt", b"")
        # A directory: hidden files and folders, a link, a subdirectory.
        self.write("d/b.txt", "би би".encode("utf-8"))
        self.write("d/a/z.txt", "куче".encode("cp1251"))
        self.write("d/.hidden.txt", b"hidden words")
        self.write("d/.git/x.txt", b"hidden words")
        os.symlink("../u8.txt", os.path.join(self.dir, "d", "link.txt"))
        self.write("with blank.txt", b"blank words")
        self.write("new\nline.txt", b"newline words")

    def bound_by_permissions(self):
        """How to run the program so that permissions bind it; None where it
        cannot be. The superuser reads any file: the program then runs as a
        user of no account."""
        if os.geteuid() != 0:
            return ()
        as_user = ("setpriv", "--reuid=64030", "--regid=64030", "--clear-groups")
        os.chmod(self.dir, 0o755)
        if shutil.which("setpriv") is None or run(["--version"], as_user=as_user)[0] != 0:
            print("running as root without setpriv, or the program out of another user's reach: "
                  "a file without read permission is not tried")
            return None
        return as_user

    def check_corpus(self, args, read, status=0, stdin=b"", failed=(), as_user=()):
        own = [own_json(name, self.dir) for name in read]
        code, out, err = run(["-d", "--format=json", "--range"] + args, stdin, self.dir, as_user)
        self.assertEqual(code, status, err)
        for name in failed:
            self.assertIn(("textan: " + name + ": ").encode(), err)
        got = [(e["word"], e["count"], e["files"]) for e in loads(out)]
        self.assertEqual(got, summed(own))
        words = [w for w, _, _ in got]
        self.assertEqual(len(words), len(set(words)), "no two entries carry one word")
        # Without --range, the same entries and counts.
        code, out, _ = run(["-d", "--format=json"] + args, stdin, self.dir, as_user)
        self.assertEqual([(e["word"], e["count"]) for e in loads(out)], [(w, c) for w, c, _ in summed(own)])
        # Each file's own dictionary, in the order of the files.
        code, out, err = run(["-d", "--format=json", "--per-file"] + args, stdin, self.dir, as_user)
        self.assertEqual(code, status, err)
        per_file = loads(out)
        self.assertEqual([f["file"] for f in per_file], list(read))
        self.assertEqual([[(e["word"], e["count"]) for e in f["words"]] for f in per_file], own)
        # Built on several threads: byte for byte what one thread writes and says, in each format.
        for form in ("json", "tsv", "csv"):
            one = run(["-d", "-j1", "--per-file", "--format=" + form] + args, stdin, self.dir, as_user)
            for jobs in ("-j3", "-j16"):
                self.assertEqual(run(["-d", jobs, "--per-file", "--format=" + form] + args, stdin, self.dir, as_user),
                                 one, (form, jobs))

    def test_a_table_of_corpora(self):
        self.make_mixed()
        mixed = ["w1251.txt", "u8.txt", "u8mark.txt", "u16le.txt", "u16be.txt", "stray.txt", "empty.txt"]
        cases = [
            ("mixed encodings", mixed, mixed, 0, ()),
            ("one Windows-1251 text", ["w1251.txt"], ["w1251.txt"], 0, ()),
            ("a missing file among them", ["w1251.txt", "missing.txt", "u8.txt"], ["w1251.txt", "u8.txt"], 1,
             ("missing.txt",)),
            ("a directory: sorted paths, no hidden files, no links", ["d"], ["d/a/z.txt", "d/b.txt"], 0, ()),
            ("a directory named with its slash", ["d/", "u8.txt"], ["d/a/z.txt", "d/b.txt", "u8.txt"], 0, ()),
            ("names with blanks and line ends", ["with blank.txt", "new\nline.txt"],
             ["with blank.txt", "new\nline.txt"], 0, ()),
        ]
        for what, args, read, status, failed in cases:
            with self.subTest(what):
                self.check_corpus(args, read, status, failed=failed)

    def test_files0_from(self):
        self.make_mixed()
        names = ["with blank.txt", "new\nline.txt", "d", "w1251.txt"]
        read = ["with blank.txt", "new\nline.txt", "d/a/z.txt", "d/b.txt", "w1251.txt"]
        listing = b"".join(n.encode() + b"\0" for n in names)
        self.write("list", listing)
        for what, args, stdin in [("from a file", ["--files0-from=list"], b""),
                                  ("from standard input", ["--files0-from=-"], listing),
                                  ("the last name without its NUL", ["--files0-from=-"], listing[:-1])]:
            with self.subTest(what):
                self.check_corpus(args, read, 0, stdin)
        with self.subTest("an empty name is said and skipped"):
            code, out, err = run(["-d", "--format=tsv", "--files0-from=-"], b"w1251.txt\0\0", self.dir)
            self.assertEqual(code, 1)
            self.assertIn(b"invalid zero-length file name", err)
            self.assertEqual(out, run(["-d", "--format=tsv", "w1251.txt"], cwd=self.dir)[1])
        with self.subTest("names and a list together"):
            code, out, err = run(["-d", "--files0-from=list", "u8.txt"], cwd=self.dir)
            self.assertEqual((code, out), (2, b""))

    def test_every_analysis_reads_folders_and_lists_alike(self):
        # A folder and a list of names stand for the files they hold, for
        # every analysis, and none of those files may be the output.
        self.write("d/b.txt", "Котка и куче. Котка!\n".encode())
        self.write("d/a/z.txt", "Куче и слон.\n".encode("cp1251"))
        self.write("d/.hidden.txt", b"hidden words")
        self.write("list", b"d/a/z.txt\0d/b.txt\0")
        self.write("empty/.keep", b"")
        files = ["d/a/z.txt", "d/b.txt"]
        analyses = [["-w"], ["-s"], ["-r"], ["-d", "--format=tsv"], ["--letters", "-d"], ["--ngrams=2"],
                    ["--chars"], ["--summary"], ["--letters", "--summary"], ["--kwic=куче"],
                    ["--keywords", "--reference=d/b.txt"], ["--html"]]
        for analysis in analyses:
            with self.subTest(analysis=analysis):
                listed = run(analysis + files, cwd=self.dir)
                self.assertEqual(listed[0], 0, listed[2])
                self.assertEqual(run(analysis + ["d"], cwd=self.dir), listed)
                self.assertEqual(run(analysis + ["--files0-from=list"], cwd=self.dir), listed)
                self.assertEqual(run(analysis + ["--files0-from=-"], b"d/a/z.txt\0d/b.txt", self.dir), listed)
                # An empty folder is no files: nothing to read, no failure.
                self.assertEqual(run(analysis + ["empty"], cwd=self.dir)[0], 0)
                for inside in (["d"], ["--files0-from=list"]):
                    code, out, err = run(analysis + inside + ["-o", "d/b.txt"], cwd=self.dir)
                    self.assertEqual((code, out, err), (1, b"", b"textan: d/b.txt: is one of the input files\n"))
                    with open(os.path.join(self.dir, "d", "b.txt"), "rb") as kept:
                        self.assertEqual(kept.read(), "Котка и куче. Котка!\n".encode())
        as_user = self.bound_by_permissions()
        if as_user is None:
            return
        with self.subTest("a folder that cannot be listed"):
            for path in ("d", "d/a", "empty"):
                os.chmod(os.path.join(self.dir, path), 0o755)
            for path in ("d/a/z.txt", "d/b.txt"):
                os.chmod(os.path.join(self.dir, path), 0o644)
            shut = os.path.join(self.dir, "d", "shut")
            os.mkdir(shut)
            os.chmod(shut, 0)
            self.addCleanup(os.chmod, shut, 0o755)
            # The counts, the summary and the dictionary go on without it;
            # the others need every file and write nothing.
            for analysis, goes_on in [(["-w"], True), (["--summary"], True), (["-d", "--format=tsv"], True),
                                      (["-r"], False), (["--chars"], False), (["--kwic=куче"], False),
                                      (["--html"], False)]:
                code, out, err = run(analysis + ["d"], cwd=self.dir, as_user=as_user)
                self.assertEqual(code, 1, analysis)
                self.assertIn(b"textan: d/shut: Permission denied", err)
                self.assertEqual(out, run(analysis + files, cwd=self.dir)[1] if goes_on else b"", analysis)

    def test_a_file_that_cannot_be_read_is_left_out(self):
        self.make_mixed()
        as_user = self.bound_by_permissions()
        if as_user is not None:
            self.write("locked.txt", b"secret words")
            self.write("shut/x.txt", b"secret words")
            os.chmod(os.path.join(self.dir, "locked.txt"), 0)
            os.chmod(os.path.join(self.dir, "shut"), 0)
            self.check_corpus(["u8.txt", "locked.txt", "w1251.txt", "shut"], ["u8.txt", "w1251.txt"], 1,
                              failed=("locked.txt", "shut"), as_user=as_user)
            os.chmod(os.path.join(self.dir, "locked.txt"), 0o644)
            os.chmod(os.path.join(self.dir, "shut"), 0o755)
        # A file that fails while it is read: nothing of it is counted.
        if os.path.exists("/proc/self/mem"):
            self.check_corpus(["u8.txt", "/proc/self/mem", "w1251.txt"], ["u8.txt", "w1251.txt"], 1,
                              failed=("/proc/self/mem",))

    def test_the_encodings_meet_as_characters(self):
        self.make_mixed()
        code, out, _ = run(["-d", "--format=tsv", "--range", "w1251.txt", "u8.txt", "u16le.txt"], cwd=self.dir)
        lines = out.decode("utf-8").splitlines()
        self.assertIn("5\t3\tкотка", lines)
        # --format=file keeps a Windows-1251 text's bytes, and writes UTF-8 for several encodings.
        code, out, _ = run(["-d", "--format=file", "w1251.txt"], cwd=self.dir)
        self.assertIn("котка".encode("cp1251"), out)
        code, out, _ = run(["-d", "--format=file", "w1251.txt", "u8.txt"], cwd=self.dir)
        self.assertIn("котка".encode("utf-8"), out)
        self.assertNotIn("котка".encode("cp1251"), out)
        # A stray byte: as it is in tsv, a lone surrogate in JSON.
        code, out, _ = run(["-d", "--format=tsv", "stray.txt"], cwd=self.dir)
        self.assertIn(b"1\tcaf\xe9\n", out)
        code, out, _ = run(["-d", "--format=json", "stray.txt"], cwd=self.dir)
        self.assertIn(b'"caf\\udce9"', out)

    def test_range_sorts_and_least_range(self):
        self.make_mixed()
        files = ["w1251.txt", "u8.txt", "u8mark.txt", "u16le.txt"]
        whole = summed([own_json(n, self.dir) for n in files])
        for args, expected in [
            (["--sort=range-desc"], sorted(whole, key=lambda e: -e[2])),
            (["--sort=range"], sorted(whole, key=lambda e: e[2])),
            (["--sort=alpha", "--sort=range-desc"], sorted(sorted(whole, key=lambda e: e[0].encode()), key=lambda e: -e[2])),
            (["--min-range=2"], [e for e in whole if e[2] >= 2]),
            (["--min-range=3", "--top=1"], [e for e in whole if e[2] >= 3][:1]),
            (["--min-range=99"], []),
        ]:
            with self.subTest(args):
                code, out, err = run(["-d", "--format=json", "--range"] + args + files, cwd=self.dir)
                self.assertEqual(code, 0, err)
                self.assertEqual([(e["word"], e["count"], e["files"]) for e in loads(out)], expected)
        with self.subTest("one text: a range of 1"):
            code, out, _ = run(["-d", "--format=csv", "--range", "-"], "а б а".encode(), self.dir)
            self.assertEqual(out, "word,count,files\r\nа,2,1\r\nб,1,1\r\n".encode())
        with self.subTest("the menu's file has no range"):
            code, out, err = run(["-d", "--format=file", "--range", "u8.txt"], cwd=self.dir)
            self.assertEqual((code, out), (2, b""))
            self.assertIn(b"--range", err)

    def test_per_file_equals_each_files_run_alone(self):
        self.make_mixed()
        files = ["w1251.txt", "u8.txt", "stray.txt", "empty.txt", "d"]
        read = ["w1251.txt", "u8.txt", "stray.txt", "empty.txt", "d/a/z.txt", "d/b.txt"]
        for options in (["--format=tsv"], ["--format=tsv", "--sort=count-desc", "--top=2"], ["--format=csv"]):
            with self.subTest(options):
                code, out, err = run(["-d", "--per-file"] + options + files, cwd=self.dir)
                self.assertEqual(code, 0, err)
                expected = b"file,word,count\r\n" if "--format=csv" in options else b""
                for name in read:
                    alone = run(["-d"] + options + [name], cwd=self.dir)[1]
                    if "--format=csv" in options:
                        alone = b"".join(name.encode() + b"," + line + b"\r\n" for line in alone.split(b"\r\n")[1:-1])
                    else:
                        alone = b"".join(name.encode() + b"\t" + line + b"\n" for line in alone.splitlines())
                    expected += alone
                self.assertEqual(out, expected)

    def test_per_file_into_an_output_file(self):
        # Written to -o's file when every file was read; a file left out
        # sends the result to standard output and leaves -o's file as it was.
        self.make_mixed()
        for jobs in ("-j1", "-j3"):
            for files, status in ((["w1251.txt", "u8.txt", "d"], 0), (["w1251.txt", "missing.txt", "u8.txt", "d"], 1)):
                with self.subTest(jobs=jobs, files=files):
                    self.write("out.tsv", b"as it was\n")
                    shown = run(["-d", jobs, "--per-file", "--format=tsv"] + files, cwd=self.dir)
                    code, out, err = run(["-d", jobs, "--per-file", "--format=tsv", "-o", "out.tsv"] + files,
                                         cwd=self.dir)
                    self.assertEqual((code, err), shown[::2])
                    with open(os.path.join(self.dir, "out.tsv"), "rb") as f:
                        saved = f.read()
                    if status == 0:
                        self.assertEqual((out, saved), (b"", shown[1]))
                    else:
                        self.assertEqual((out, saved), (shown[1], b"as it was\n"))
                        self.assertIn(b"textan: missing.txt: ", err)


def random_corpus(test, files=30):
    rnd = random.Random(30)
    vocabulary = ["котка", "куче", "слон", "мишка", "the", "cat", "a", "Ёлка", "№5", "дом", "x\\y", "tab"] + [
        "дума%d" % i for i in range(200)]
    names = []
    for i in range(files):
        words = [rnd.choice(vocabulary) if rnd.random() < 0.7 else rnd.choice(vocabulary[:12])
                 for _ in range(rnd.randint(0, 400))]
        text = " ".join(w.upper() if rnd.random() < 0.1 else w for w in words) + "\n"
        data = text.encode("cp1251", "replace") if i % 3 == 0 else text.encode("utf-8")
        if i % 7 == 3:
            data += b" caf\xe9"
        names.append(test.write("corpus/%02d.txt" % i, data))
    return names


class Merge(unittest.TestCase):
    setUp = Corpus.setUp
    write = Corpus.write

    def test_shards_merged_equal_the_whole(self):
        names = random_corpus(self)
        shards = [names[0:7], names[7:8], names[8:20], names[20:]]
        for options in (["--format=tsv"], ["--format=tsv", "--range"], ["--format=json"],
                        ["--format=json", "--range"]):
            with self.subTest(options):
                whole = run(["-d"] + options + names, cwd=self.dir)
                self.assertEqual(whole[0], 0, whole[2])
                parts = []
                for k, shard in enumerate(shards):
                    code, out, err = run(["-d"] + options + shard, cwd=self.dir)
                    self.assertEqual(code, 0, err)
                    parts.append(self.write("shard%d" % k, out))
                merged = run(["--merge"] + options + parts, cwd=self.dir)
                self.assertEqual(merged, whole)
                # The options shape the merged dictionary as they shape the whole.
                shaped = ["--sort=alpha", "--sort=count-desc", "--min-count=2", "--top=40"]
                self.assertEqual(run(["--merge"] + options + shaped + parts, cwd=self.dir),
                                 run(["-d"] + options + shaped + names, cwd=self.dir))
        with self.subTest("a merge of merges, from standard input too"):
            options = ["--format=tsv", "--range"]
            one = self.write("one", run(["--merge"] + options + ["shard0", "shard1"], cwd=self.dir)[1])
            with open(os.path.join(self.dir, "shard2"), "rb") as f:
                piped = run(["--merge"] + options + [one, "-", "shard3"], f.read(), self.dir)
            self.assertEqual(piped, run(["-d"] + options + names, cwd=self.dir))

    def test_many_words_merged_equal_their_sum(self):
        # Thousands of words, far more than one batch of entries or
        # the index's first size, and words that differ only in their last
        # byte or by one letter more, at lengths around whole eights.
        rnd = random.Random(3030)
        letters = "abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъьюя"
        stems = ["".join(rnd.choice(letters) for _ in range(rnd.randint(1, 40))) for _ in range(12000)]
        vocabulary = sorted(set(stems + [s + "я" for s in stems[:3000]] + [s[:-1] for s in stems[:3000] if len(s) > 1]))
        names = []
        for i in range(8):
            words = [rnd.choice(vocabulary) for _ in range(rnd.randint(5000, 15000))]
            text = " ".join(words) + "\n"
            data = text.encode("cp1251") if i % 4 == 1 else text.encode("utf-8")
            names.append(self.write("many/%d.txt" % i, data))
        parts = []
        for k, (shard, form) in enumerate([(names[0:3], "tsv"), (names[3:4], "json"), (names[4:8], "tsv")]):
            code, out, err = run(["-d", "--range", "--format=" + form] + shard, cwd=self.dir)
            self.assertEqual(code, 0, err)
            parts.append(self.write("many%d.%s" % (k, form), out))
        whole = run(["-d", "--range", "--format=tsv"] + names, cwd=self.dir)
        # On one thread and on several, which share the words among them.
        for jobs in ("-j1", "-j3", "-j16"):
            with self.subTest(jobs):
                self.assertEqual(run(["--merge", jobs, "--range", "--format=tsv"] + parts, cwd=self.dir), whole)
        code, out, err = run(["--merge", "--range", "--format=json"] + parts, cwd=self.dir)
        self.assertEqual(code, 0, err)
        expected = summed(own_json(name, self.dir) for name in names)
        self.assertEqual([(e["word"], e["count"], e["files"]) for e in loads(out)], expected)
        self.assertGreater(len(expected), 15000)

    def test_gnu_parallel_as_the_manual_shows_it(self):
        if shutil.which("parallel") is None:
            print("GNU parallel is missing (Debian package parallel): its run is not tried")
            return
        names = random_corpus(self, 40)
        whole = run(["-d", "--range", "--format=tsv"] + names, cwd=self.dir)
        # The program by its name, as the manual writes it: parallel hands its
        # command to a shell again, which would split a path with blanks.
        pipeline = ("find corpus -type f -print0 | sort -z | "
                    "parallel -0 -k -X -j 4 -n 6 textan -d --range --format=tsv | textan --merge --range --format=tsv")
        path = os.path.dirname(os.path.abspath(TEXTAN)) + os.pathsep + os.environ.get("PATH", "")
        done = subprocess.run(["bash", "-c", "set -o pipefail; " + pipeline], cwd=self.dir, capture_output=True,
                              timeout=300, env=dict(os.environ, LC_ALL="C", HOME=self.dir, PATH=path))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, whole[1])

    def test_every_malformed_line_is_an_error_and_nothing_is_printed(self):
        good = self.write("good.tsv", b"3\tkotka\n")
        cases = [
            ("a count that is no number", b"x\tkotka\n", 1),
            ("a count of 0", b"0\tkotka\n", 1),
            ("a count with a sign", b"+2\tkotka\n", 1),
            ("a count with a leading zero", b"02\tkotka\n", 1),
            ("no word", b"2\t\n", 1),
            ("no tab", b"2 kotka\n", 1),
            ("four columns", b"2\t1\tx\ty\n", 1),
            ("a range above the count", b"2\t3\tkotka\n", 1),
            ("a range of 0", b"2\t0\tkotka\n", 1),
            ("a line cut short", b"2\tkotka\n1\tkuche", 2),
            ("an escape tsv never writes", b"1\tab\n1\ta\\qb\n", 2),
            ("a raw control byte", b"1\ta\x01b\n", 1),
            ("a raw DEL far into a long word", b"1\tlong\n1\t" + b"w" * 20 + b"\x7f" + b"w" * 20 + b"\n", 2),
            ("an escaped zero byte", b"1\ta\\x00b\n", 1),
            ("a blank line", b"1\ta\n\n", 2),
            ("a menu's dictionary file", b"< a.txt >\r\n<nesortiran>\r\nNo.1\t   a   1\r\n", 1),
            ("JSON without a count", b'[\n  {"word": "a"}\n]\n', 2),
            ("JSON with a key of its own", b'[\n  {"word": "a", "count": 1, "x": 2}\n]\n', 2),
            ("JSON with a negative count", b'[\n  {"word": "a", "count": -1}\n]\n', 2),
            ("JSON with a fraction", b'[\n  {"word": "a", "count": 1.5}\n]\n', 2),
            ("JSON with a lone high surrogate", b'[\n  {"word": "\\ud800", "count": 1}\n]\n', 2),
            ("JSON with an empty word", b'[{"word": "", "count": 1}]', 1),
            ("JSON cut short", b'[\n  {"word": "a", "count": 1},\n', 3),
            ("JSON with more after it", b'[]\n[]\n', 2),
            ("JSON with a word twice over", b'[{"word": "a", "word": "b", "count": 1}]', 1),
            # Long enough to be read in pieces on threads, the line counted over them all.
            ("a bad line after many good ones", b"".join(b"2\t1\tw%d\n" % i for i in range(300000)) + b"1\t\n", 300001),
        ]
        for what, data, line in cases:
            with self.subTest(what):
                bad = self.write("bad", data)
                for args in (["--merge", "-j1", "--format=tsv", good, bad], ["--merge", "-j3", "--format=json", bad, good]):
                    code, out, err = run(args, cwd=self.dir)
                    self.assertEqual((code, out), (1, b""), err)
                    self.assertEqual(err, b"textan: bad:%d: not a line of a dictionary written by textan\n" % line)
        with self.subTest("what the writers write is read back, escapes and all"):
            code, out, _ = run(["-d", "--format=tsv", "-"], b"a\\b x\x01y tab\tz caf\xe9 \xd0\xba "
                               b"longer\\than\\eight\xe9bytes\x02and\\more", self.dir)
            self.write("t.tsv", out)
            self.assertEqual(run(["--merge", "--format=tsv", "t.tsv"], cwd=self.dir)[1], out)
            code, js, _ = run(["-d", "--format=json", "-"], b"a\\b x\x01y caf\xe9 \"q\" \xd0\xba", self.dir)
            self.write("t.json", js)
            self.assertEqual(run(["--merge", "--format=json", "t.json"], cwd=self.dir)[1], js)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__.splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    TEXTAN = os.path.abspath(sys.argv.pop(1))
    sys.exit(0 if unittest.main(exit=False, verbosity=1).result.wasSuccessful() else 1)
