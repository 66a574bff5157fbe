#!/usr/bin/env python3
"""The dictionary of a text read without ICU, to hold the --unicode reading against.

    unicode_reading.py TEXT ENCODING

Reads TEXT in ENCODING (utf-8 or cp1251), splits it at every character that
is not a letter or a digit (str.isalnum), folds each word with
unicodedata.normalize('NFC', ...) and then str.casefold(), and prints the
distinct words in the order of their first occurrence, one to a line in
UTF-8: the word, a tab, its count.
"""
import re
import sys
import unicodedata


def main():
    path, encoding = sys.argv[1], sys.argv[2]
    with open(path, encoding=encoding, newline="") as text_file:
        text = text_file.read()
    counts = {}
    # \w is a letter, a digit or "_": the words are the runs of \w split at "_".
    for word in re.split(r"[\W_]+", text):
        if word:
            folded = unicodedata.normalize("NFC", word).casefold()
            counts[folded] = counts.get(folded, 0) + 1
    out = sys.stdout.buffer
    for word, count in counts.items():
        out.write(f"{word}\t{count}\n".encode("utf-8"))


if __name__ == "__main__":
    main()
