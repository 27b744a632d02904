"""The Debian package: cpack makes it under the project's version, and it holds what the
program needs beside it and names the libraries it runs on."""
import os
import shutil
import subprocess

from . import support

CONTENTS = [
    "./usr/bin/corvane-app->../lib/corvane-tracker/corvane-app",
    "./usr/lib/corvane-tracker/corvane-app",
    "./usr/lib/corvane-tracker/static/index.html",
    "./usr/lib/corvane-tracker/data/hipparcos_full.json",
    "./usr/lib/corvane-tracker/data/hipparcos_all.json",
    "./usr/lib/corvane-tracker/icons/32x32.png",
    "./usr/share/applications/net.tarnwick.corvanetracker.desktop",
    "./usr/share/icons/hicolor/128x128/apps/net.tarnwick.corvanetracker.png",
]
RUNTIME_LIBRARIES = ["libgtk-3-0", "libwebkit2gtk-4.1-0", "libcurl4"]


def deb_name(build):
    """The package's file name as cpack names it; None when the build has no version."""
    version = support.project_version(build)
    if version is None:
        return None
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=True).stdout.strip()
    return f"corvane-tracker_{version}_{arch}.deb"


def listing(deb):
    """dpkg-deb's listing reduced to paths, a link as "path->target"."""
    out = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
    return {"".join(line.split()[5:]) for line in out.splitlines()}


def debian_package(ctx, report):
    if not (os.path.isfile(os.path.join(ctx.build, "CPackConfig.cmake")) and shutil.which("dpkg-deb")):
        report.info("(no CPackConfig.cmake in the build or no dpkg-deb: package not checked)")
        return
    name = deb_name(ctx.build)
    if name is None:
        report.check("cpack -G DEB makes corvane-tracker_VERSION_ARCH.deb", False,
                     f"no CMAKE_PROJECT_VERSION in {os.path.join(ctx.build, 'CMakeCache.txt')}")
        return
    deb = os.path.join(ctx.build, name)
    if os.path.exists(deb):
        os.remove(deb)
    log = os.path.join(ctx.work, "cpack.log")
    with open(log, "wb") as out:
        subprocess.run(["cpack", "-G", "DEB"], cwd=ctx.build, stdout=out, stderr=subprocess.STDOUT)
    if not report.check(f"cpack -G DEB makes {name}", os.path.isfile(deb),
                        "\n".join(support.read_text(log).splitlines()[-10:])):
        return
    contents = listing(deb)
    missing = [path for path in CONTENTS if path not in contents]
    report.check("package holds the program, page, catalogue, desktop entry and icon", not missing,
                 f"missing: {' '.join(missing)}")
    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True).stdout
    report.check("package declares its runtime libraries", all(lib in depends for lib in RUNTIME_LIBRARIES),
                 f"Depends: {depends.strip()}")


GROUPS = [
    ("the Debian package", debian_package),
]
