"""Replays the fuzzers' kept cases (tools/fuzz.sh tool|calls): the pelk tool on
every blueprint file the fuzzers start from and every finding kept since,
and the seeded call sequences into the module, each in a process of its
own so that a crash is told from an exception."""

import pytest

from fuzzing import DATA, calls_case, corpus_files, tool_case

# Seeds of call sequences that once failed, one per line (# starts a note),
# beside a few that cover every kind of call.
KEPT_SEEDS = DATA / "fuzz_seeds.txt"


def kept_seeds():
    seeds = [1, 2, 3, 100]
    if KEPT_SEEDS.exists():
        for line in KEPT_SEEDS.read_text().splitlines():
            line = line.split("#", 1)[0].strip()
            if line:
                seeds.append(int(line))
    return seeds


@pytest.mark.parametrize("path", corpus_files(), ids=lambda p: p.name)
def test_the_tool_answers_every_file_with_json_and_an_exit_status(pelk_tool, path):
    assert tool_case(pelk_tool, path) is None


@pytest.mark.parametrize("seed", kept_seeds())
def test_random_calls_raise_python_exceptions_and_never_crash(seed):
    assert calls_case(seed) is None
