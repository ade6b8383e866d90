"""The page's fonts. Qt for WebAssembly draws every text with the two fonts its platform plugin
carries, DejaVu Sans and DejaVu Sans Mono, whole: about a megabyte, nearly all of it scripts that
the window never shows. The page carries them cut down to the characters it can show instead:
those of a name read from a character file, each byte a Windows-1252 character, and those of
the window's own texts, which are among them. The five bytes Windows-1252 leaves unassigned read
as control characters, which no font draws."""

import io
import unicodedata
from pathlib import Path

from .base import Refusal

# The fonts, by the names Qt's wasm platform loads them under, and where Qt's source has them.
FONTS = ("DejaVuSans.ttf", "DejaVuSansMono.ttf")
IN_QT_SOURCE = "src/3rdparty/wasm"
# The packages that cut the fonts and check them.
PACKAGES = ("python3-fonttools", "python3-pil")
# The sizes in pixels each character is drawn at to compare the cut font with the whole one:
# the page's (9 points at 96 dpi, and twice that on a screen of twice the pixels) and larger.
CHECKED_SIZES = (12, 24, 48)


def characters():
    """The characters the page's fonts hold, in order: every character a byte of a name can
    be, but the control characters."""
    text = bytes(range(0x100)).decode("cp1252", errors="ignore")
    return [c for c in text if unicodedata.category(c) != "Cc"]


def cut(whole, to, wanted):
    """Writes the font WHOLE (a path) to the path TO with the characters WANTED alone, its names,
    licence and hinting kept; the same bytes for the same font."""
    from fontTools import subset

    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    # FontForge's record of when the font was made: nothing draws with it.
    options.drop_tables = [*options.drop_tables, "FFTM"]
    font = subset.load_font(str(whole), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in wanted])
    subsetter.subset(font)
    subset.save_font(font, str(to), options)


def undrawn(whole, made, wanted):
    """The characters of WANTED that the font MADE (a path) lacks or draws otherwise than the
    font WHOLE does, at each of CHECKED_SIZES, drawn by FreeType (through Pillow)."""
    from fontTools.ttLib import TTFont
    from PIL import Image, ImageDraw, ImageFont

    mapped = TTFont(str(made)).getBestCmap()
    wrong = [c for c in wanted if ord(c) not in mapped]
    for size in CHECKED_SIZES:
        fonts = [ImageFont.truetype(io.BytesIO(Path(f).read_bytes()), size) for f in (whole, made)]
        for c in wanted:
            drawings = []
            for font in fonts:
                image = Image.new("L", (size * 3, size * 2))
                ImageDraw.Draw(image).text((size, size // 2), c, font=font, fill=255)
                drawings.append(image.tobytes())
            if drawings[0] != drawings[1] and c not in wrong:
                wrong.append(c)
    return wrong


def make(source, folder):
    """The page's fonts, cut from Qt's in SOURCE (the tree of Qt's source) into FOLDER, each
    checked to draw every character as Qt's whole font does; a character it does not stops the
    build."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    wanted = characters()
    for name in FONTS:
        whole = Path(source) / IN_QT_SOURCE / name
        cut(whole, folder / name, wanted)
        wrong = undrawn(whole, folder / name, wanted)
        if wrong:
            shown = " ".join(f"U+{ord(c):04X}" for c in wrong)
            raise Refusal(f"the page's {name} does not draw {shown} as Qt's does")
    return folder
