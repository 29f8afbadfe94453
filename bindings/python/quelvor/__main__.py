"""python -m quelvor: runs the library's self-tests and prints its version."""

import sys

from . import __version__, library_path, self_test, version


def main() -> int:
    ok = self_test()
    print(f"quelvor {__version__} (Python package), library {version()} at {library_path()}")
    print("self-tests: " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
