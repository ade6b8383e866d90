"""The steps every package shares, each taking what it works on and returning what it made: the
source archive, zips and a second build compared byte for byte (the notices and the bill of
materials: notices.py, bom.py)."""

import os
import shutil
import threading
import zipfile
from dataclasses import asdict, dataclass
from pathlib import Path

from . import qtkit
from .base import fresh_folder, output, product, Refusal, remove, ROOT, run, say


# --- The source archive ------------------------------------------------------------------------

@dataclass(frozen=True)
class Readme:
    """What the README of a source archive says of its package where the packages differ."""
    what: str  # what the package is, after the editor's name and version
    packages: str  # the package's files
    made: str  # what was built from the commit, and its verb
    carried: str  # how the package holds Qt
    kit: str  # what else qt-kit/ holds, after the upstream fixes of Debian's series
    runtime: str  # the parts besides Qt that the package holds, and where their source is
    rebuild: str  # how and where to rebuild the package
    after: str  # what the rebuild does


# A source archive's README: the archive's files, and how to rebuild the package from them.
README = """The corresponding source of {name} {version} {what}
({packages})

{package}-{version}.tar.gz
    The editor's source at the commit {made} built from ({commit}).
qt6-base/
    Debian's source package of the Qt {carried}: qt6-base {qt}, as
    Debian {release} publishes it (the .dsc names each file's SHA-256). Unpack it with
    "dpkg-source -x {dsc}".
qt-kit/
    How that Qt was built for {platform}: KIT-PATCHES.txt, the patches applied to Qt's original
    source before it was built (the upstream fixes of Debian's debian/patches/series, taken from
    later Qt releases{kit}
qt-patches/apply
    How the recipe applies those patches.

{runtime}

{rebuild}

{commands}
{after}
"""


@dataclass(frozen=True)
class SourceArchive:
    """What a package's source archive is: its name, what its README says of the package, and
    the command that rebuilds the package."""
    name: str
    readme: Readme
    script: str  # the command that rebuilds the package, e.g. scripts/windows


def readme(archive, kit_kind, version, commit, commands):
    """The README of ARCHIVE, of the package's VERSION built from COMMIT with the kit KIT_KIND,
    which COMMANDS rebuild."""
    facts = product()
    return README.format(name=facts.name, package=facts.package, version=version, commit=commit,
                         qt=qtkit.QT_SOURCE_VERSION, dsc=qtkit.DSC, release=kit_kind.release,
                         platform=kit_kind.what, commands=commands, **asdict(archive.readme))


def source_archive(kit_kind, kit, source, archive, version, destination, scratch):
    """The corresponding source of a package, as the plain tar DESTINATION: the editor's source
    at the checkout's last commit (git archive), Debian's source package of the kit's Qt (checked
    against its .dsc), in qt-kit/ the kit's KIT-PATCHES.txt (and, as KIT-OPTIONS.txt, the
    editor's list of the options it was configured with beyond its recipe's, where there are
    any), its own patches and its recipe from
    beside its archive, the kits' way of applying the patches (qt-patches/apply) and a README on
    rebuilding. Its entries in order, owned by nobody in particular, dated SOURCE_DATE_EPOCH."""
    facts = product()
    folder = fresh_folder(Path(scratch) / archive.name)
    commit = output("git", "-C", ROOT, "rev-parse", "HEAD")
    if output("git", "-C", ROOT, "status", "--porcelain"):
        say("  the work tree has changes not committed: the archive holds the last commit only")
    run("git", "-C", ROOT, "archive", "--format=tar.gz", f"--prefix={facts.package}-{version}/",
        "-o", folder / f"{facts.package}-{version}.tar.gz", commit)
    qtkit.copy_source_package(source.dsc, folder / "qt6-base")
    (folder / "qt-kit").mkdir()
    shutil.copy(Path(kit) / qtkit.LIST, folder / "qt-kit")
    if kit_kind.options:
        # The editor's list, which the kit's own was checked against: a kit rebuilt from the
        # archive carries the same bytes.
        shutil.copy(kit_kind.options_file(), folder / "qt-kit" / qtkit.OPTIONS)
    for entry in qtkit.entries(Path(kit) / qtkit.LIST):
        name = entry.split()[0]
        if not name.startswith("debian/"):  # those are in Debian's source package, qt6-base/
            (folder / "qt-kit/patches").mkdir(exist_ok=True)
            shutil.copy(source.patches / name, folder / "qt-kit/patches")
    beside = kit_kind.archive().parent
    from_archive = kit_kind.archive().is_file()
    for name in kit_kind.recipe:
        if (beside / name).is_file():
            shutil.copy(beside / name, folder / "qt-kit")
        elif from_archive:
            raise Refusal(f"No {name} beside the Qt kit's archive in {beside}: the source archive "
                          "needs the kit's recipe")
    apply = beside.parent / "qt-patches" / "apply"
    if apply.is_file():
        (folder / "qt-patches").mkdir()
        shutil.copy(apply, folder / "qt-patches")
    elif from_archive:
        raise Refusal(f"No qt-patches/apply beside {beside}: the kit's recipe applies its patches "
                      "with it")
    commands = rebuild_commands(version, kit_kind, archive.script)
    (folder / "README").write_text(readme(archive, kit_kind, version, commit, commands))
    plain_tar(folder, destination)
    remove(folder)
    size = output("du", "-h", destination).split()[0]
    say(f"  {Path(destination).name}: {size}")
    return Path(destination)


def rebuild_commands(version, kit_kind, script):
    """The commands a source archive's README gives for rebuilding from the archive's own files:
    the editor's source unpacked and committed (the package's time is taken from the commit,
    unless SOURCE_DATE_EPOCH is set, as here), and SCRIPT run with Debian's source of Qt from
    qt6-base/ and the kit's archive, or only its folder, qt-kit/. .ci/source-rebuild runs them as
    the README prints them."""
    package = product().package
    epoch = os.environ["SOURCE_DATE_EPOCH"]
    return (f"    tar -xzf {package}-{version}.tar.gz\n"
            f"    cd {package}-{version}\n"
            "    git init -q && git add -A\n"
            "    git -c user.name=rebuild -c user.email=rebuild@localhost commit -qm source\n"
            f"    SOURCE_DATE_EPOCH={epoch} DUNMARROW_QT_SOURCE=\"$PWD/../qt6-base\" \\\n"
            f"        {kit_kind.variable}=\"$PWD/../qt-kit/{kit_kind.archive_name}\" {script}\n")


def plain_tar(folder, destination):
    """FOLDER as a plain tar (its files are compressed already), its entries in order, owned by
    nobody in particular and dated SOURCE_DATE_EPOCH."""
    epoch = os.environ["SOURCE_DATE_EPOCH"]
    run("chmod", "-R", "u+w,go-w,a+rX", folder)
    run("find", folder, "-exec", "touch", "-h", "-d", f"@{epoch}", "{}", "+")
    run("tar", "-C", Path(folder).parent, "--sort=name", "--owner=0", "--group=0",
        "--numeric-owner", f"--mtime=@{epoch}", "--format=gnu", "-cf", destination,
        Path(folder).name)


# --- Zips and second builds --------------------------------------------------------------------

def zip_folder(parent, folder, destination):
    """PARENT/FOLDER's files as a zip whose entries are in order, dated as the files are (the
    packages' files are dated SOURCE_DATE_EPOCH), with no extra fields: the same bytes for the
    same files."""
    names = sorted(str(p.relative_to(parent)) for p in (Path(parent) / folder).rglob("*")
                   if p.is_file())
    Path(destination).parent.mkdir(parents=True, exist_ok=True)
    run("zip", "-q", "-X", "-D", "-@", destination, cwd=parent,
        input="".join(f"{name}\n" for name in names), env={**os.environ, "TZ": "UTC"})


def at_once(*calls):
    """Each of CALLS in a thread of its own, all at the same time; waits for all of them, then
    raises the first one's exception, if any did. For builds that spend much of their time on
    one core (a single-threaded link), so that the other core is not left idle."""
    errors = [None] * len(calls)

    def call(index):
        try:
            calls[index]()
        except BaseException as error:
            errors[index] = error

    threads = [threading.Thread(target=call, args=(i,)) for i in range(len(calls))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for error in errors:
        if error is not None:
            raise error


def same_package(first, second):
    """Two builds of the same commit made the same package, byte for byte."""
    if Path(first).read_bytes() != Path(second).read_bytes():
        raise Refusal(f"two builds of the same commit made different packages: {Path(first).name}")
    say(f"  the second build's {Path(first).name} is the same, byte for byte")


def zip_member(path, name):
    with zipfile.ZipFile(path) as z:
        return z.read(name) if name in z.namelist() else None
