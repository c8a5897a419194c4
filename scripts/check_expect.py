"""Shared by the tree checks' own tests: a check run over its fixture must fail and print
exactly the expected findings."""


def report(expected, found, returncode, output):
    """Returns the test's exit status; on a mismatch prints what was missed and what was not expected."""
    if returncode == 1 and sorted(found) == sorted(expected):
        return 0
    print("exit status", returncode)
    for line in sorted(set(expected) - set(found)):
        print("missed:", line)
    for line in sorted(set(found) - set(expected)):
        print("unexpected:", line)
    print(output)
    return 1
