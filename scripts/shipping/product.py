#!/usr/bin/python3
"""The product's identity as the top CMakeLists.txt sets it: its name, its vendor, its package
name, its application id, its addresses, its version and its banner's size.

The facts are set once, in the block of set() lines after project() in the top CMakeLists.txt
(project() itself holds the version); the build reads them from there, and so does every script,
through facts(root) or this file's command line. The block is read as it is written, and
strictly: a fact that is missing, set twice, set again elsewhere in the file or not of its form
is an error that names it, and so is a line in the block that is not one of the facts.

Usage: scripts/shipping/product.py KEY
    prints one fact: name, vendor, package, app_id, contact, support, homepage, version,
    banner_width or banner_height.
"""
import dataclasses
import os
import re
import sys


class ProductError(ValueError):
    """The top CMakeLists.txt does not set the product's facts as they must be set."""


@dataclasses.dataclass(frozen=True)
class Facts:
    name: str
    vendor: str
    package: str
    app_id: str
    contact: str
    support: str
    homepage: str
    version: str
    banner_width: int
    banner_height: int

    @property
    def maintainer(self):
        """The vendor with its address, as Debian's files and the packages name the maker."""
        return f"{self.vendor} <{self.contact}>"

    @property
    def developer_id(self):
        """The application id without its last part: the makers' own id in AppStream."""
        return self.app_id.rsplit(".", 1)[0]


KEYS = tuple(field.name for field in dataclasses.fields(Facts))

# Each fact's form. The words go into C++ strings, XML, a desktop entry, a manual page and file
# names as they are: none holds a quote, a backslash or a character any of those treats apart.
_WORDS = r"[A-Za-z0-9][A-Za-z0-9 .,'+-]*[A-Za-z0-9.]"
_ADDRESS = r"[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+"
_FORMS = {
    "name": (_WORDS, "words of letters, digits and spaces"),
    "vendor": (_WORDS, "words of letters, digits and spaces"),
    # Debian's rule for a package's name, which also makes a good file name.
    "package": (r"[a-z0-9][a-z0-9+.-]+", "a Debian package name (a-z, 0-9, +, - and .)"),
    # A reverse-DNS name of three parts or more, each a C identifier: what AppStream, the desktop
    # entry's file name and D-Bus all accept.
    "app_id": (r"[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*){2,}",
               "a reverse-DNS name of three parts or more, such as org.example.Editor"),
    "contact": (_ADDRESS, "an e-mail address"),
    "support": (_ADDRESS, "an e-mail address"),
    "homepage": (r"https://[A-Za-z0-9.-]+(/[A-Za-z0-9._~%/-]*[A-Za-z0-9._~%-])?",
                 "an https address without a slash at its end"),
    # Windows' version resource holds three numbers (and a fourth, always 0).
    "version": (r"(0|[1-9][0-9]*)(\.(0|[1-9][0-9]*)){2}", "three numbers, such as 1.2.3"),
    "banner_width": (r"[1-9][0-9]{0,3}", "a number of pixels from 1 to 9999"),
    "banner_height": (r"[1-9][0-9]{0,3}", "a number of pixels from 1 to 9999"),
}
_NUMBERS = ("banner_width", "banner_height")
# Only the homepage may be set by a build for itself, as a cache entry.
_CACHED = ("homepage",)

_PROJECT = re.compile(r"project\(\w+ VERSION (?P<value>\S+) LANGUAGES CXX\)")
_SET = re.compile(r'set\((?P<var>\w+) (?P<value>"[^"]*"|\S+?)'
                  r'(?P<cache> CACHE STRING "[^"\\$;]*")?\)')


def _variable(key):
    return "DUNMARROW_" + key.upper()


def facts_from_text(text, where="CMakeLists.txt"):
    """The facts of the top CMakeLists.txt's text; where names it in errors."""
    lines = text.splitlines()
    starts = [i for i, line in enumerate(lines) if line.startswith("project(")]
    if len(starts) != 1:
        raise ProductError(f"{where}: the version: {len(starts)} project() lines, not one")
    start = starts[0]
    found = _PROJECT.fullmatch(lines[start])
    if not found:
        raise ProductError(f"{where}:{start + 1}: the version: project() is not "
                           f"'project(NAME VERSION X.Y.Z LANGUAGES CXX)'")
    raw = {"version": (found["value"], start)}
    # The block: the paragraph after project(), from its first line to the first empty one.
    end = start + 1
    while end < len(lines) and not lines[end].strip():
        end += 1
    block_start = end
    while end < len(lines) and lines[end].strip():
        end += 1
    block = range(block_start, end)
    variables = {_variable(key): key for key in KEYS if key != "version"}
    for i in block:
        line = lines[i]
        if line.startswith("#"):
            continue
        named = re.match(r"set\((\w+)", line)
        if not named:
            raise ProductError(f"{where}:{i + 1}: the product's block holds a line that is not "
                               f"a set() of one of its facts: {line}")
        key = variables.get(named[1])
        if key is None:
            raise ProductError(f"{where}:{i + 1}: the product's block sets {named[1]}, "
                               f"which is none of its facts ({', '.join(variables)})")
        found = _SET.fullmatch(line)
        if not found:
            raise ProductError(f"{where}:{i + 1}: {named[1]} is not set as "
                               f"'set({named[1]} VALUE)', one value on one line: {line}")
        if key in raw:
            raise ProductError(f"{where}:{i + 1}: {found['var']} is set twice")
        if found["cache"] and key not in _CACHED:
            raise ProductError(f"{where}:{i + 1}: {found['var']} is a cache entry; only "
                               f"{', '.join(_variable(k) for k in _CACHED)} may be one")
        raw[key] = (found["value"], i)
    # A fact set again anywhere else would be the one CMake uses.
    elsewhere = re.compile(r"\bset\(\s*(" + "|".join(variables) + r")\b")
    for i, line in enumerate(lines):
        again = elsewhere.search(line)
        if again and i not in block:
            raise ProductError(f"{where}:{i + 1}: {again[1]} is set outside the product's "
                               f"block (the paragraph after project())")
    values = {}
    for key in KEYS:
        if key not in raw:
            raise ProductError(f"{where}: {_variable(key)} is not set in the product's block "
                               f"(the lines after project())")
        value, i = raw[key]
        quoted = value.startswith('"') and value.endswith('"') and len(value) >= 2
        if key in _NUMBERS or key == "version":
            if quoted:
                raise ProductError(f"{where}:{i + 1}: {_fact_name(key)} is quoted; write the "
                                   f"number bare")
        elif not quoted:
            raise ProductError(f"{where}:{i + 1}: {_fact_name(key)} is not quoted: {value}")
        else:
            value = value[1:-1]
        form, said = _FORMS[key]
        if not re.fullmatch(form, value):
            raise ProductError(f"{where}:{i + 1}: {_fact_name(key)} is '{value}', which is not "
                               f"{said}")
        values[key] = int(value) if key in _NUMBERS else value
    return Facts(**values)


def _fact_name(key):
    return "the version" if key == "version" else _variable(key)


def facts(root):
    """The facts the top CMakeLists.txt of the checkout at root sets."""
    path = os.path.join(root, "CMakeLists.txt")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as error:
        raise ProductError(f"{path}: {error.strerror}") from error
    return facts_from_text(text, path)


def main(argv):
    if len(argv) != 2 or argv[1] not in KEYS:
        print(f"usage: {os.path.basename(argv[0])} KEY, where KEY is one of: "
              f"{' '.join(KEYS)}", file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    try:
        print(getattr(facts(root), argv[1]))
    except ProductError as error:
        print(f"product.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
