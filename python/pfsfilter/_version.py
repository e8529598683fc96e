"""The package version, the same as the libraries it runs on."""

__version__ = "1.0.0"
