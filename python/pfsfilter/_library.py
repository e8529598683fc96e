"""Loading the two shared libraries: from the path in the environment, else
the copy beside this module (a wheel that bundles them), else by soname."""

from __future__ import annotations

import ctypes
import os


def load(variable: str, soname: str) -> ctypes.CDLL:
    bundled = os.path.join(os.path.dirname(os.path.abspath(__file__)), soname)
    path = os.environ.get(variable) or (bundled if os.path.exists(bundled) else soname)
    try:
        return ctypes.CDLL(path)
    except OSError as error:
        raise ImportError(f"cannot load {path} (set {variable} to its path): {error}") from error
