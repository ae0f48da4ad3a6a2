#!/usr/bin/python3
"""The bindings of the App library's QML that qmllint's compiler cannot turn
into C++, listed with their reasons; fails when one of them is left
uncompiled because of the theme (its typed object read untyped, or a
binding over it that the compiler cannot follow).

Usage: qml_compiled_bindings.py QMLLINT [QMLLINT ARGUMENTS...] -- FILES...
"""

import json
import re
import subprocess
import sys

# What a reason says when the theme is the cause: the theme's types, the
# theme property every view declares, or the singleton.
THEME_REASON = re.compile(r"ThemeColors|\bthemeData\b|::theme\b|\bTheme\b|\bAppTheme\b")
# A line that reads the theme.
THEME_READ = re.compile(r"\b(theme|Theme\.current)\.")


def main(argv):
    split = argv.index("--")
    command, files = argv[1:split], argv[split + 1:]
    run = subprocess.run(command + ["--compiler", "warning", "--json", "-"] + files,
                         capture_output=True, text=True)
    try:
        report = json.loads(run.stdout)
    except json.JSONDecodeError:
        sys.stderr.write(run.stdout + run.stderr)
        print("qmllint gave no report")
        return 1
    theme, rest = [], []
    for entry in report.get("files", []):
        name = entry["filename"]
        try:
            with open(name, encoding="utf-8") as f:
                lines = f.read().split("\n")
        except OSError:
            lines = []
        for w in entry.get("warnings", []):
            message = w.get("message", "")
            if not message.startswith("Could not compile"):
                continue
            line = w.get("line", 0)
            text = lines[line - 1] if 0 < line <= len(lines) else ""
            where = f"{name}:{line}: {message}"
            reads_theme = THEME_READ.search(text) is not None
            if THEME_REASON.search(message) or (reads_theme and "QVariant" in message):
                theme.append(where)
            else:
                rest.append(where)
    for where in rest:
        print("uncompiled: " + where)
    for where in theme:
        print("uncompiled because of the theme: " + where)
    print(f"{len(rest)} bindings uncompiled for other reasons, {len(theme)} because of the theme")
    return 1 if theme else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
