"""A package's bill of materials, CycloneDX 1.6: written of the parts its notices name
(notices.py) and of every file it ships; checked against the package it describes, with Debian's
python3-cyclonedx-lib, and against a second writing."""

import hashlib
import json
import os
import sys
import uuid
import zipfile
from datetime import datetime, timezone
from pathlib import Path

from .base import product, Refusal, say, sha256


def cyclonedx(program, components, hashes, outside, epoch):
    """CycloneDX 1.6: the program as the bill's subject, a file component for every shipped file
    with its checksum (one outside the folder without, saying what it is), and a library
    component for every part, naming the files it occurs in."""
    def licences(expression):
        return [{"expression": expression}]

    file_components = [{
        "type": "file", "bom-ref": "file:" + path, "name": path,
        "hashes": [{"alg": "SHA-256", "content": digest}],
    } for path, digest in sorted(hashes.items())]
    file_components += [{"type": "file", "bom-ref": "file:" + path, "name": path,
                         "description": description}
                        for path, description in sorted(outside.items())]
    parts = []
    for component in components:
        part = {
            "type": "library", "bom-ref": component["ref"], "name": component["name"],
            "version": component["version"], "supplier": {"name": component["supplier"]},
            "licenses": licences(component["licence"]),
            "copyright": "\n".join(component["copyright"]),
            "evidence": {"occurrences": [{"location": f} for f in component["files"]]},
        }
        if component["purl"]:
            part["purl"] = component["purl"]
        if component["description"]:
            part["description"] = component["description"]
        if component.get("pedigree"):
            part["pedigree"] = component["pedigree"]
        if component.get("source_refs"):
            part["externalReferences"] = [{"type": "source-distribution", "url": url}
                                          for url in component["source_refs"]]
        parts.append(part)
    subject = {
        "type": "application", "bom-ref": "product", "name": program["name"],
        "version": program["version"], "supplier": {"name": program["supplier"]},
        "licenses": licences(program["whole_licence"] or program["licence"]),
        "evidence": {"occurrences": [{"location": f} for f in program["files"]]},
    }
    if program["whole_licence"]:
        # The package as a whole is the subject; the program's own code keeps its own licence.
        parts.insert(0, {
            "type": "application", "bom-ref": "product:own", "name": program["name"],
            "version": program["version"], "supplier": {"name": program["supplier"]},
            "licenses": licences(program["licence"]),
            "description": f"{program['name']}'s own code",
            "evidence": {"occurrences": [{"location": f} for f in program["own"]]},
        })
    bom = {
        "bomFormat": "CycloneDX", "specVersion": "1.6", "version": 1,
        "metadata": {
            "timestamp": datetime.fromtimestamp(epoch, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
            # The maker's name as the bills have always given it.
            "tools": {"components": [{"type": "application", "name": "scripts/lib/notices"}]},
            "component": subject,
        },
        "components": parts + file_components,
        "dependencies": [{"ref": "product", "dependsOn": [p["bom-ref"] for p in parts]}],
    }
    body = json.dumps(bom, indent=2, sort_keys=True, ensure_ascii=False)
    # The serial number is made from the content, so that the same package has the same bill.
    bom["serialNumber"] = "urn:uuid:" + str(uuid.uuid5(uuid.NAMESPACE_URL, body))
    return json.dumps(bom, indent=2, sort_keys=True, ensure_ascii=False) + "\n"


def check_bom(bom, package):
    """The bill BOM is valid CycloneDX 1.6 by the schema of Debian's python3-cyclonedx-lib and
    lists every file of PACKAGE, with its SHA-256, but itself. PACKAGE is a zip, which holds one
    folder, or the folder an installer installed: a file the bill lists without a checksum is one
    that is not in the package as it was made (the installer itself, the uninstaller it writes),
    which the bill must say what it is, and which a zip has none of. The bill itself is the
    package's file named after the product's package (PACKAGE.cdx.json). What is wrong is said
    on standard error before the refusal."""
    problem = bom_problem(bom, package)
    if problem:
        print(problem, file=sys.stderr, flush=True)
        raise Refusal(f"the bill of materials {Path(bom).name} does not describe "
                      f"{Path(package).name}")


def bom_problem(bom_path, package_path):
    # Installed with the packages a target needs, after the tool has started.
    from cyclonedx.schema import SchemaVersion
    from cyclonedx.validation.json import JsonStrictValidator

    with open(bom_path, encoding="utf-8") as f:
        text = f.read()
    error = JsonStrictValidator(SchemaVersion.V1_6).validate_str(text)
    if error:
        return f"{bom_path} is not valid CycloneDX 1.6: {error}"
    bom = json.loads(text)
    files = [c for c in bom["components"] if c["type"] == "file"]
    listed = {c["name"]: c["hashes"][0]["content"] for c in files if c.get("hashes")}
    outside = [c for c in files if not c.get("hashes")]
    if outside and not os.path.isdir(package_path):
        return f"{bom_path} lists {', '.join(c['name'] for c in outside)} without a checksum"
    if any(not c.get("description") for c in outside):
        return f"{bom_path} does not say what {', '.join(c['name'] for c in outside)} is"
    shipped = package_files(package_path)
    if shipped.pop(product().package + ".cdx.json", None) is None:
        return f"{package_path} does not carry its bill of materials"
    for component in outside:
        shipped.pop(component["name"], None)
    if listed != shipped:
        wrong = sorted(set(listed) ^ set(shipped)) or sorted(
            f for f in listed if listed[f] != shipped[f])
        return f"{bom_path} does not list the package's files as they are: {', '.join(wrong)}"
    parts = [c for c in bom["components"] if c["type"] != "file"]
    say(f"  {len(listed)} files with their checksums"
        + (f", {len(outside)} made otherwise" if outside else "")
        + f" and {len(parts)} parts: valid CycloneDX 1.6")
    return None


def package_files(path):
    """The package's files, by their path in it, with their SHA-256."""
    if os.path.isdir(path):
        found = {}
        for top, _, names in os.walk(path):
            for name in names:
                full = os.path.join(top, name)
                found[os.path.relpath(full, path).replace(os.sep, "/")] = sha256(full)
        return found
    with zipfile.ZipFile(path) as z:
        # The zip holds one folder.
        return {i.filename.split("/", 1)[1]: hashlib.sha256(z.read(i)).hexdigest()
                for i in z.infolist() if not i.is_dir()}


def written_twice_alike(write, boms):
    """The bills come out the same bytes when written a second time: WRITE() writes them again at
    the paths BOMS."""
    first = [Path(bom).read_bytes() for bom in boms]
    write()
    for bom, before in zip(boms, first):
        if Path(bom).read_bytes() != before:
            raise Refusal(f"the bill of materials {bom} differs when written twice")
    say("  written twice, the same bytes")
