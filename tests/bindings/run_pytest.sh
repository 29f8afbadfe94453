#!/bin/sh
# run_pytest.sh PYTHON PACKAGE_DIR [DOC_PAGE...]: the Python package's tests,
# with the Python blocks of the pages run as tests too; exit 77 (skipped)
# without pytest.
python=$1 package=$2
shift 2
if ! "$python" -c "import pytest" 2>/dev/null; then
    echo "pytest is missing for $python (Debian: python3-pytest): skipped"
    exit 77
fi
QUELVOR_DOC_PAGES="$*" exec "$python" -m pytest -q -p no:cacheprovider "$package/tests"
