#!/usr/bin/env python3
"""Prints the tests that a ctest run skipped, each with the reason its test
gave (the text after "Skipped" in a GoogleTest skip), from the JUnit file
that `ctest --output-junit FILE` wrote.  Prints nothing when none was skipped.

    skipped_tests.py FILE [LABEL]
"""
import sys
import xml.etree.ElementTree as ET


def reason(output):
    """The message of a GTEST_SKIP: the lines after "...: Skipped" up to the
    "[  SKIPPED ]" line, joined; empty when the output holds none."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            text = []
            for following in lines[i + 1:]:
                if following.startswith("[  SKIPPED ]"):
                    break
                text.append(following.strip())
            return " ".join(t for t in text if t)
    return ""


def skipped(path):
    result = []
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("status") != "notrun" and case.find("skipped") is None:
            continue
        out = case.find("system-out")
        result.append((case.get("name"), reason(out.text if out is not None and out.text else "")))
    return result


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    label = " (%s)" % argv[2] if len(argv) == 3 else ""
    cases = skipped(argv[1])
    if cases:
        print("== %d test%s skipped%s ==" % (len(cases), "" if len(cases) == 1 else "s", label))
        for name, why in cases:
            print("  %s: %s" % (name, why or "(no reason given)"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
