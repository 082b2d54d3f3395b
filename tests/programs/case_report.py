"""How the table-driven checks of tests/programs report: a line a case,
"ok" or "FAIL" with what went wrong beneath it."""


def report(name, failures):
    """Prints the case's line; returns whether it failed."""
    print(("ok   " if not failures else "FAIL ") + name)
    for failure in failures:
        print("     " + failure)
    return bool(failures)


def run_cases(cases):
    """Runs (name, check) pairs, each check returning its failures; the
    exit status: 1 when any case failed."""
    failed = 0
    for name, check in cases:
        failed += report(name, check())
    return 1 if failed else 0
