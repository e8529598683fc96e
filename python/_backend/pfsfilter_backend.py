"""The package's own build back end (PEP 517 and PEP 660), standard library
only, so that `pip install python/` needs nothing fetched and nothing beyond
the pip of a fresh venv: no setuptools, no wheel.

The wheel holds the package; with the config setting `libraries=DIR` (pip
--config-settings, python -m build -C) it also holds DIR's libpfsconv.so.1
and libpfsfilter.so.1 beside the module, which loads them from there, and is
tagged for this platform.
"""

import base64
import hashlib
import io
import os
import re
import sysconfig
import tarfile
import zipfile

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_PACKAGE = "pfsfilter"
_LIBRARIES = ("libpfsconv.so.1", "libpfsfilter.so.1")
# What an sdist carries, below the project folder.
_SDIST = ("pyproject.toml", "README.md", "_backend", _PACKAGE, "tests")
# A fixed time for the members, so that two builds of a tree are equal.
_EPOCH = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))


def _project():
    """The [project] table of pyproject.toml, and the version from the package."""
    with open(os.path.join(_ROOT, "pyproject.toml"), encoding="utf-8") as f:
        text = f.read()
    table = text.split("[project]", 1)[1].split("\n[", 1)[0]
    fields = dict(re.findall(r'^([\w-]+)\s*=\s*"([^"]*)"', table, re.M))
    with open(os.path.join(_ROOT, _PACKAGE, "_version.py"), encoding="utf-8") as f:
        fields["version"] = re.search(r'__version__ = "([^"]+)"', f.read()).group(1)
    return fields


def _metadata(fields):
    with open(os.path.join(_ROOT, fields["readme"]), encoding="utf-8") as f:
        readme = f.read()
    return (f"Metadata-Version: 2.1\nName: {fields['name']}\nVersion: {fields['version']}\n"
            f"Summary: {fields['description']}\nLicense: MIT\n"
            f"Requires-Python: {fields['requires-python']}\n"
            f"Description-Content-Type: text/markdown\n\n{readme}")


def _libraries(config_settings):
    folder = (config_settings or {}).get("libraries") or os.environ.get("PFSFILTER_WHEEL_LIBRARIES")
    if not folder:
        return []
    paths = [os.path.join(folder, name) for name in _LIBRARIES]
    missing = [path for path in paths if not os.path.isfile(path)]
    if missing:
        raise FileNotFoundError(f"libraries to bundle not found: {', '.join(missing)}")
    return paths


def _tag(bundled):
    if not bundled:
        return "py3-none-any"
    return "py3-none-" + re.sub(r"[^\w]", "_", sysconfig.get_platform())


def _dist_info(fields, tag, bundled):
    name = f"{fields['name']}-{fields['version']}.dist-info"
    wheel = (f"Wheel-Version: 1.0\nGenerator: pfsfilter_backend\n"
             f"Root-Is-Purelib: {'false' if bundled else 'true'}\nTag: {tag}\n")
    return name, {"METADATA": _metadata(fields).encode(), "WHEEL": wheel.encode()}


def _package_files():
    """(name in the wheel, path) of the package's files."""
    folder = os.path.join(_ROOT, _PACKAGE)
    for entry in sorted(os.listdir(folder)):
        if entry.endswith(".py") or entry == "py.typed":
            yield f"{_PACKAGE}/{entry}", os.path.join(folder, entry)


def _write_wheel(directory, members, fields, tag, dist_info):
    """Writes the wheel of members [(name, bytes, mode)] with its RECORD."""
    filename = f"{fields['name']}-{fields['version']}-{tag}.whl"
    record = []
    with zipfile.ZipFile(os.path.join(directory, filename), "w", zipfile.ZIP_DEFLATED) as wheel:
        for member, data, mode in members:
            info = zipfile.ZipInfo(member, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
            digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
            record.append(f"{member},sha256={digest.decode()},{len(data)}")
        record.append(f"{dist_info}/RECORD,,")
        info = zipfile.ZipInfo(f"{dist_info}/RECORD", date_time=(1980, 1, 1, 0, 0, 0))
        info.external_attr = 0o644 << 16
        wheel.writestr(info, "\n".join(record) + "\n")
    return filename


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def get_requires_for_build_wheel(config_settings=None):
    return []


get_requires_for_build_sdist = get_requires_for_build_editable = get_requires_for_build_wheel


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    fields = _project()
    bundled = _libraries(config_settings)
    name, files = _dist_info(fields, _tag(bundled), bundled)
    os.makedirs(os.path.join(metadata_directory, name), exist_ok=True)
    for member, data in files.items():
        with open(os.path.join(metadata_directory, name, member), "wb") as f:
            f.write(data)
    return name


prepare_metadata_for_build_editable = prepare_metadata_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    fields = _project()
    bundled = _libraries(config_settings)
    tag = _tag(bundled)
    dist_info, files = _dist_info(fields, tag, bundled)
    members = [(member, _read(path), 0o644) for member, path in _package_files()]
    members += [(f"{_PACKAGE}/{os.path.basename(path)}", _read(path), 0o755)
                for path in bundled]
    members += [(f"{dist_info}/{member}", data, 0o644) for member, data in files.items()]
    return _write_wheel(wheel_directory, members, fields, tag, dist_info)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    """A wheel whose .pth file puts this source folder on the path."""
    fields = _project()
    dist_info, files = _dist_info(fields, _tag([]), [])
    members = [(f"{_PACKAGE}.pth", (_ROOT + "\n").encode(), 0o644)]
    members += [(f"{dist_info}/{member}", data, 0o644) for member, data in files.items()]
    return _write_wheel(wheel_directory, members, fields, _tag([]), dist_info)


def build_sdist(sdist_directory, config_settings=None):
    fields = _project()
    base = f"{fields['name']}-{fields['version']}"

    def clean(info):
        if "__pycache__" in info.name or info.name.endswith(".pyc"):
            return None
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        info.mtime = _EPOCH
        return info

    filename = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, filename), "w:gz") as sdist:
        for entry in _SDIST:
            sdist.add(os.path.join(_ROOT, entry), f"{base}/{entry}", filter=clean)
        info = clean(tarfile.TarInfo(f"{base}/PKG-INFO"))
        data = _metadata(fields).encode()
        info.size = len(data)
        sdist.addfile(info, io.BytesIO(data))
    return filename
