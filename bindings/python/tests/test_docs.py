"""The Python examples of the documentation run as they are written."""

import os
import re
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = [p for p in os.environ.get("QUELVOR_DOC_PAGES", "").split() if p] + [os.path.join(HERE, "..", "README.md")]
BLOCKS = [(os.path.basename(os.path.dirname(os.path.abspath(page))) + "/" + os.path.basename(page), i, block)
          for page in PAGES
          for i, block in enumerate(re.findall(r"\n```python\n(.*?)\n```", open(page, encoding="utf-8").read(),
                                               flags=re.S), 1)]


@pytest.mark.parametrize("page,n,code", BLOCKS, ids=[f"{p}-{n}" for p, n, _ in BLOCKS])
def test_example_runs(tmp_path, page, n, code):
    env = dict(os.environ, PYTHONPATH=os.path.join(HERE, ".."))
    r = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd=tmp_path, env=env)
    assert r.returncode == 0, r.stderr
