#!/usr/bin/env python3
"""The Windows program's manifest, read back out of the built program with the cross tools'
resource reader (windres): exactly one application manifest (resource 1 of type 24), well-formed
XML (Windows refuses to start a program whose manifest is not), declaring the program aware of
each monitor's DPI: per-monitor v2 where Windows has it, per-monitor before it.

Usage: manifest.py WINDRES VELMORA_EXE
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def manifests(windres, exe):
    """The texts of the program's RT_MANIFEST resources, by name."""
    run = subprocess.run([windres, "-i", exe, "-O", "rc"], capture_output=True, text=True,
                         encoding="latin-1", check=False)
    if run.returncode != 0:
        fail(f"no resources could be read from {exe}: {run.stderr.strip()}")
    rc = run.stdout
    found = {}
    # windres writes each as: NAME 24 /* RT_MANIFEST */ BEGIN "line\n" ... END
    for name, body in re.findall(r'^(\S+) 24 /\* RT_MANIFEST \*/\s*BEGIN\n(.*?)^END', rc,
                                 re.MULTILINE | re.DOTALL):
        pieces = re.findall(r'^\s*"((?:[^"]|"")*)"', body, re.MULTILINE)
        text = "".join(p.replace('""', '"') for p in pieces)
        found[name] = text.encode("latin-1").decode("unicode_escape").encode("latin-1").decode()
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    found = manifests(sys.argv[1], sys.argv[2])
    if list(found) != ["1"]:
        fail(f"the program carries manifests {sorted(found)}, not the one manifest 1")
    try:
        root = ET.fromstring(found["1"].encode())
    except ET.ParseError as error:
        fail(f"the manifest is not well-formed XML: {error}")
    aware = [e.text.strip() for e in root.iter(SETTINGS_2005 + "dpiAware")]
    awareness = [e.text.strip() for e in root.iter(SETTINGS_2016 + "dpiAwareness")]
    if aware != ["true/pm"]:
        fail(f"dpiAware is {aware}, not true/pm (per monitor on Windows 8.1)")
    choices = [c.strip() for c in awareness[0].split(",")] if len(awareness) == 1 else []
    if choices[:1] != ["PerMonitorV2"]:
        fail(f"dpiAwareness is {awareness}, not PerMonitorV2 first")
    print(f"manifest: dpiAware {aware[0]}, dpiAwareness {', '.join(choices)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
