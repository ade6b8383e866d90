"""(stand-in until the product facts are read from the top CMakeLists.txt)"""
import re
from dataclasses import dataclass

from .base import ROOT


@dataclass(frozen=True)
class Product:
    name: str
    vendor: str
    package: str
    version: str


def facts(root=ROOT):
    text = (root / "CMakeLists.txt").read_text()
    version = re.search(r"project\(DunmarrowEditor VERSION ([0-9.]+)", text).group(1)
    return Product("Dunmarrow Editor", "The Dunmarrow Editor team", "dunmarrow-editor", version)
