#!/usr/bin/env python3
"""Plants small faults in the sources one at a time and tells which ones the tests miss.

Each fault is the kind a developer makes: a comparison off by one, a flipped
condition, a wrong constant, a dropped statement, a swapped pair of operands.
For each one the tool edits the file, rebuilds, runs the tests the rebuild
touched (stopping at the first failure) and puts the file back.

    tools/mutants/mutants.py --build build --count 30 --seed 1 screen/*.cpp
    tools/mutants/mutants.py --build build --list screen/draw.cpp
    tools/mutants/mutants.py --build build --only screen/draw.cpp:41:12:lt screen/draw.cpp

A fault that survives is not always a gap: some cannot change what the
program does (an equivalent fault). Judge each survivor before writing a test.
"""

import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

# (name, pattern, replacement). Binary operators need spaces around them, as
# the code is formatted, so template brackets and shifts are left alone.
OPERATORS = [
    ("lt", r" < ", " <= "),
    ("le", r" <= ", " < "),
    ("gt", r" > ", " >= "),
    ("ge", r" >= ", " > "),
    ("eq", r" == ", " != "),
    ("ne", r" != ", " == "),
    ("and", r" && ", " || "),
    ("or", r" \|\| ", " && "),
    ("add", r" \+ ", " - "),
    ("sub", r" - ", " + "),
    ("mul", r" \* ", " / "),
    ("band", r" & ", " | "),
    ("bor", r" \| ", " & "),
    ("shl", r" << ", " >> "),
    ("shr", r" >> ", " << "),
    ("inc", r"\+\+", "--"),
    ("dec", r"--", "++"),
    ("addeq", r" \+= ", " -= "),
    ("subeq", r" -= ", " += "),
    ("true", r"\btrue\b", "false"),
    ("false", r"\bfalse\b", "true"),
    ("not", r"!(?=[\w(])", ""),
]

NUMBER = re.compile(r"(?<![\w.'])(\d+)(?![\w.'])")
DROPPABLE = re.compile(r"^\s*(?!return\b|break\b|continue\b|case\b|default\b|using\b|"
                       r"const\b|constexpr\b|static\b|auto\b|int\b|bool\b|char\b|"
                       r"unsigned\b|std::\w+\s+\w|[A-Z]\w*\s+\w+\s*[=({;])"
                       r"[\w:.\->\[\]*]+(\s*[-+*/|&^]?=\s*.+|\s*\(.*\)|\+\+|--);\s*$")


def code_part(line):
    """The line without its comment and with string and char literals blanked,
    so faults are planted in code only."""
    out, i, quote = [], 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("  ")
                i += 2
                continue
            out.append(" " if c != quote else c)
            if c == quote:
                quote = None
        elif c in "\"'" and not (c == "'" and i > 0 and line[i - 1].isalnum()):
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def sites(path):
    """Every place a fault can be planted: (id, line index, start, end, replacement, note)."""
    found = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_block = False
    for n, line in enumerate(lines):
        stripped = line.strip()
        if in_block:
            in_block = "*/" not in stripped
            continue
        if stripped.startswith("/*"):
            in_block = "*/" not in stripped
            continue
        if (not stripped or stripped.startswith(("#", "//", "static_assert", "template"))):
            continue
        code = code_part(line)
        for name, pattern, repl in OPERATORS:
            for m in re.finditer(pattern, code):
                found.append((f"{path}:{n + 1}:{m.start() + 1}:{name}", n, m.start(), m.end(),
                              repl, f"{m.group(0).strip()} -> {repl.strip() or '(dropped)'}"))
        for m in NUMBER.finditer(code):
            value = int(m.group(1))
            repl = str(value + 1) if value != 1 else "0"
            found.append((f"{path}:{n + 1}:{m.start() + 1}:num", n, m.start(), m.end(), repl,
                          f"{value} -> {repl}"))
        if DROPPABLE.match(code):
            indent = len(line) - len(line.lstrip())
            found.append((f"{path}:{n + 1}:{indent + 1}:drop", n, indent, len(line), "{}",
                          "statement dropped"))
    return lines, found


def test_list(build):
    out = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)["tests"]


def executables(build):
    result = {}
    for root, _, files in os.walk(build):
        if "CMakeFiles" in root:
            continue
        for name in files:
            path = os.path.join(root, name)
            if os.access(path, os.X_OK) and os.path.isfile(path) and not name.endswith((".sh", ".py")):
                result[os.path.abspath(path)] = os.stat(path).st_mtime_ns
    return result


def tests_touched(tests, before, after, contents):
    """The tests whose program was rebuilt, or whose program names a rebuilt one
    (the end-to-end tests start the gawi executable by its path)."""
    rebuilt = [p for p, t in after.items() if before.get(p) != t]
    chosen = []
    for test in tests:
        command = test.get("command") or []
        if not command:
            continue
        program = os.path.abspath(command[0])
        words = " ".join(command)
        if program not in contents and os.path.isfile(program):
            with open(program, "rb") as f:
                contents[program] = f.read()
        body = contents.get(program, b"")
        if any(p == program or p in words or p.encode() in body for p in rebuilt):
            chosen.append(test["name"])
    return chosen


def run(cmd, timeout, **kw):
    proc = subprocess.Popen(cmd, start_new_session=True, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, **kw)
    try:
        out, _ = proc.communicate(timeout=timeout)
        return proc.returncode, out
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return None, ""


def try_fault(args, tests, contents, path, lines, site):
    _, n, start, end, repl, _ = site
    original = lines[n]
    before = executables(args.build)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines[:n] + [original[:start] + repl + original[end:]] + lines[n + 1:]))
    try:
        code, out = run(["cmake", "--build", args.build, f"-j{args.jobs}"], 900)
        if code != 0:
            return "no build", ""
        chosen = tests_touched(tests, before, executables(args.build), contents)
        if not chosen:
            return "survived", "no test was rebuilt"
        regex = "^(" + "|".join(re.escape(t) for t in chosen) + ")$"
        exclude = ["-E", args.exclude] if args.exclude else []
        code, out = run(["ctest", "--test-dir", args.build, f"-j{args.jobs}", "--stop-on-failure",
                         "-R", regex] + exclude, args.timeout)
        if code is None:
            return "caught", "(time-out)"
        if code == 0:
            return "survived", f"{len(chosen)} tests ran"
        failed = re.findall(r"\d+ - (\S+) \((?:Failed|Timeout|SEGFAULT|Subprocess|Child|Exception|"
                            r"Not Run|OTHER_FAULT|ILLEGAL|BUS|Interrupt)", out)
        return "caught", ", ".join(failed[:3]) or "(ctest failed)"
    finally:
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="+")
    parser.add_argument("--build", default="build")
    parser.add_argument("--count", type=int, default=20, help="faults to try per run")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--timeout", type=int, default=300, help="seconds for one fault's tests")
    parser.add_argument("--list", action="store_true", help="list the places, try nothing")
    parser.add_argument("--only", nargs="*", default=[], help="try just these place ids")
    parser.add_argument("--log", help="append one line a fault to this file")
    parser.add_argument("--exclude", help="leave out the tests this regular expression matches")
    args = parser.parse_args()
    # A run stopped from outside still puts the planted file back.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    planted = {path: sites(path) for path in args.files}
    every = [(path, s) for path, (_, found) in planted.items() for s in found]
    if args.list:
        for path, s in every:
            print(f"{s[0]}\t{s[5]}\t{planted[path][0][s[1]].strip()}")
        return 0
    if args.only:
        chosen = [(p, s) for p, s in every if s[0] in args.only]
    else:
        chosen = random.Random(args.seed).sample(every, min(args.count, len(every)))
    tests = test_list(args.build)
    contents = {}
    tally = {}
    try:
        for path, site in chosen:
            t0 = time.time()
            result, detail = try_fault(args, tests, contents, path, planted[path][0], site)
            tally[result] = tally.get(result, 0) + 1
            line = (f"{result:9} {site[0]}\t{site[5]}\t{planted[path][0][site[1]].strip()}"
                    f"\t{detail}\t{time.time() - t0:.0f}s")
            print(line, flush=True)
            if args.log:
                with open(args.log, "a", encoding="utf-8") as f:
                    f.write(line + "\n")
    finally:
        run(["cmake", "--build", args.build, f"-j{args.jobs}"], 900)
    live = tally.get("caught", 0) + tally.get("survived", 0)
    if live:
        print(f"caught {tally.get('caught', 0)} of {live} faults that build "
              f"({100 * tally.get('caught', 0) / live:.0f} %); {tally.get('no build', 0)} did not build")
    return 0


if __name__ == "__main__":
    sys.exit(main())
