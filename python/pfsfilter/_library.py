"""Loading the two shared libraries, by path from the environment or by soname."""

import ctypes
import os


def load(variable, soname):
    path = os.environ.get(variable) or soname
    try:
        return ctypes.CDLL(path)
    except OSError as error:
        raise ImportError(f"cannot load {path} (set {variable} to its path): {error}") from error
