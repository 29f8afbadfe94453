"""The package as users get it: where it finds the library, and pip install."""

import os
import shutil
import subprocess
import sys

import pytest

import quelvor

PACKAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def run(args, env_library=None, cwd=None):
    env = {k: v for k, v in os.environ.items() if k not in ("QUELVOR_LIBRARY", "PYTHONPATH")}
    if env_library is not None:
        env["QUELVOR_LIBRARY"] = env_library
    return subprocess.run(args, capture_output=True, text=True, env=env, cwd=cwd)


def test_library_beside_the_package(tmp_path):
    # A copy of the package with the library inside, and nothing in the environment.
    shutil.copytree(os.path.join(PACKAGE, "quelvor"), tmp_path / "quelvor",
                    ignore=shutil.ignore_patterns("__pycache__"))
    shutil.copy(quelvor.library_path(), tmp_path / "quelvor" / os.path.basename(quelvor._lib.LIBRARY_NAME))
    r = run([sys.executable, "-c", "import quelvor; print(quelvor.library_path())"], cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    assert os.path.realpath(r.stdout.strip()) == os.path.realpath(tmp_path / "quelvor" / quelvor._lib.LIBRARY_NAME)


def test_a_missing_library_is_named(tmp_path):
    missing = str(tmp_path / "nowhere" / quelvor._lib.LIBRARY_NAME)
    r = run([sys.executable, "-c", "import quelvor"], env_library=missing, cwd=PACKAGE)
    assert r.returncode != 0
    assert "cannot load the library" in r.stderr and missing in r.stderr


def pip_install(tmp_path, tree):
    """A venv with the package installed from a copy of `tree` as its README
    says for a machine without a package index; its python."""
    if subprocess.run([sys.executable, "-m", "venv", "--help"], capture_output=True).returncode != 0:
        pytest.skip("no venv module")
    try:
        import setuptools  # noqa: F401
    except ImportError:
        pytest.skip("no setuptools")
    src = tmp_path / "src"
    shutil.copytree(tree, src, ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info", "tests"))
    venv = tmp_path / "venv"
    r = run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)])
    if r.returncode != 0:
        pytest.skip("cannot make a venv here: " + r.stderr.strip()[-200:])
    python = str(venv / ("Scripts" if os.name == "nt" else "bin") / "python")
    r = run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--quiet", str(src)])
    if "No module named pip" in r.stderr:
        pytest.skip("no pip in the venv")
    assert r.returncode == 0, r.stdout + r.stderr
    return python, venv


def test_pip_install_offline(tmp_path):
    python, venv = pip_install(tmp_path, PACKAGE)
    r = run([python, "-m", "quelvor"], env_library=quelvor.library_path(), cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    assert "self-tests: passed" in r.stdout
    r = run([python, "-c", "import quelvor, os; print(quelvor.__file__); print(quelvor.hash(b'abc').hex())"],
            env_library=quelvor.library_path(), cwd=tmp_path)
    assert str(venv) in r.stdout and "ba7816bf8f01cfea" in r.stdout


def test_pip_install_of_the_build_tree_brings_the_library(tmp_path):
    tree = os.environ.get("QUELVOR_BUILD_PACKAGE")
    if not tree or not os.path.isdir(tree):
        pytest.skip("no package tree of a build (QUELVOR_BUILD_PACKAGE)")
    python, venv = pip_install(tmp_path, tree)
    r = run([python, "-c", "import quelvor; print(quelvor.library_path()); print(quelvor.hash(b'abc').hex())"],
            cwd=tmp_path)                                  # nothing in the environment
    assert r.returncode == 0, r.stderr
    assert r.stdout.startswith(str(venv)) and "ba7816bf8f01cfea" in r.stdout
