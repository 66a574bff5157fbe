"""What the tests of the n-grams, the concordance and the keywords share:
textan run as a process, their scratch files, and the usage errors."""
import os
import subprocess
import sys
import unittest

TEXTAN = SOURCE = SCRATCH = ""


def run(*arguments):
    """textan's status, standard output and standard error."""
    done = subprocess.run([TEXTAN, *arguments], input=b"", capture_output=True)
    return done.returncode, done.stdout, done.stderr


class Case(unittest.TestCase):
    def write(self, name, data):
        path = os.path.join(SCRATCH, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def assert_usage_errors(self, cases):
        """Each a usage error: status 2, nothing written, a message."""
        for arguments in cases:
            with self.subTest(arguments=arguments):
                status, out, err = run(*arguments, "-")
                self.assertEqual((status, out), (2, b""))
                self.assertTrue(err.startswith(b"textan: "), err)


def main():
    """TEXTAN [SOURCE_DIR] SCRATCH_DIR."""
    global TEXTAN, SOURCE, SCRATCH
    TEXTAN, SCRATCH = sys.argv[1], sys.argv[-1]
    SOURCE = sys.argv[2] if len(sys.argv) > 3 else ""
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(module="__main__", argv=sys.argv[:1], verbosity=1)
