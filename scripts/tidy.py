#!/usr/bin/env python3
"""Runs clang-tidy with the project's .clang-tidy over the product's sources and the developers' tools
(not tests, benchmarks, fuzz entries or generated code).

Usage: scripts/tidy.py BUILD_DIR... [JOBS]

Each BUILD_DIR holds a compile_commands.json. A source is checked once, with the command of the first
build folder that compiles it: `scripts/tidy.py build-asan build` checks the headless libraries and tools
as the ASan build compiles them and the windows with the release build's commands. A file that passed is
remembered in FIRST_BUILD_DIR/clang-tidy-passed under a key made of everything its result depends on (the
file, its compile command, the project's headers, the configuration and the clang-tidy version), so later
runs check only what changed. Exits 1 when any file breaks a rule.

The builds' precompiled headers are left out of the commands clang-tidy gets (FIRST_BUILD_DIR/clang-tidy
holds them): they are in the compiler's own format, which clang-tidy cannot read, and without them every
source must include what it uses.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRODUCT_FOLDERS = ("lumora", "support", "patchwell")


# Folders of tests, benchmarks and fuzz entries: left out to keep the run short. The developers' tools
# (folders "tools") are held to the rules like the product.
DEVELOPER_FOLDERS = {"tests", "bench", "fuzz"}


def is_product_source(path):
    relative = os.path.relpath(path, ROOT)
    parts = relative.split(os.sep)
    return (parts[0] in PRODUCT_FOLDERS and not DEVELOPER_FOLDERS.intersection(parts[:-1])
            and relative.endswith(".cpp"))


def without_precompiled_header(arguments):
    """The compile arguments without the ones that force a precompiled header in (GCC's -include of the
    header beside its .gch and -Winvalid-pch; clang's -Xclang -include-pch and -Xclang -include)."""
    kept = []
    index = 0
    while index < len(arguments):
        argument = arguments[index]
        following = arguments[index + 1] if index + 1 < len(arguments) else ""
        if argument == "-Winvalid-pch":
            index += 1
        elif argument == "-include" and following.endswith("cmake_pch.hxx"):
            index += 2
        elif (argument == "-Xclang" and following in ("-include-pch", "-include") and index + 3 < len(arguments)
              and arguments[index + 2] == "-Xclang" and "cmake_pch.hxx" in arguments[index + 3]):
            index += 4
        else:
            kept.append(argument)
            index += 1
    return kept


def tidy_entry(entry):
    arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    cleaned = {key: value for key, value in entry.items() if key not in ("arguments", "command")}
    cleaned["arguments"] = without_precompiled_header(arguments)
    return cleaned


def project_headers_digest():
    digest = hashlib.sha256()
    for folder in PRODUCT_FOLDERS:
        for base, _, names in sorted(os.walk(os.path.join(ROOT, folder))):
            for name in sorted(names):
                if name.endswith(".h"):
                    path = os.path.join(base, name)
                    digest.update(path.encode())
                    with open(path, "rb") as header:
                        digest.update(header.read())
    return digest.hexdigest()


def compile_commands(builds):
    """The commands of every product source, each file once, from the first build folder that has it."""
    commands = {}
    for build in builds:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
            for entry in json.load(file):
                if is_product_source(entry["file"]) and entry["file"] not in commands:
                    commands[entry["file"]] = tidy_entry(entry)
    return sorted(commands.values(), key=lambda entry: entry["file"])


def main():
    arguments = sys.argv[1:]
    jobs = os.cpu_count() or 1
    if len(arguments) > 1 and arguments[-1].isdigit():
        jobs = int(arguments.pop())
    if not arguments:
        print(__doc__, file=sys.stderr)
        return 2
    builds = [os.path.abspath(argument) for argument in arguments]
    build = builds[0]
    commands = compile_commands(builds)
    if not commands:
        print("tidy: no product sources in the compile commands of " + ", ".join(builds), file=sys.stderr)
        return 2
    database = os.path.join(build, "clang-tidy")
    os.makedirs(database, exist_ok=True)
    with open(os.path.join(database, "compile_commands.json"), "w", encoding="utf-8") as file:
        json.dump(commands, file, indent=1)

    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True, check=True).stdout
    with open(os.path.join(ROOT, ".clang-tidy"), "rb") as config:
        common = hashlib.sha256(version.encode() + config.read() + project_headers_digest().encode()).hexdigest()
    passed_folder = os.path.join(build, "clang-tidy-passed")
    os.makedirs(passed_folder, exist_ok=True)

    def key_of(entry):
        digest = hashlib.sha256(common.encode())
        digest.update(json.dumps(entry, sort_keys=True).encode())
        with open(entry["file"], "rb") as source:
            digest.update(source.read())
        return digest.hexdigest()

    def check(entry):
        key = key_of(entry)
        marker = os.path.join(passed_folder, key)
        if os.path.exists(marker):
            return entry["file"], True, ""
        result = subprocess.run(["clang-tidy", "-p", database, "--quiet", entry["file"]], capture_output=True,
                                text=True)
        report = re.sub(r"^\d+ warnings? generated\.\n", "", result.stdout + result.stderr, flags=re.M)
        if result.returncode == 0 and "warning:" not in report and "error:" not in report:
            open(marker, "w").close()
            return entry["file"], True, ""
        return entry["file"], False, report

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, ok, report in pool.map(check, commands):
            if not ok:
                failed += 1
                print(report, end="")
    print("tidy: %d of %d product sources break a rule" % (failed, len(commands)) if failed else
          "tidy: %d product sources follow the rules" % len(commands))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
