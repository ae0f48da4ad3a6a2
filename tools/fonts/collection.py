"""The collection of designers' icon sets that fourteen sets of the fifteen-font
package are drawn from, as the project carries it in tools/fonts/fontello/.

Each folder there is a snapshot of one repository of the collection: the set's
repacked font (font/*.ttf) and its configuration (config.yml), which names every
glyph ("css") and gives its code point in that font ("code"). The catalogue's
members of these sets are those names; glyph_of says how a member spells one.
"""

import re
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
FOLDER = HERE / "fontello"

# set key -> the collection's folder
SETS = {
    "Brandico": "brandico",
    "Elusive": "elusive",
    "Entypo": "entypo",
    "FontAwesome": "awesome-uni",
    "Fontelico": "fontelico",
    "Iconic": "iconic-uni",
    "Linecons": "linecons",
    "Maki": "maki",
    "Meteocons": "meteocons",
    "MfgLabs": "mfglabs",
    "ModernPictograms": "modernpics",
    "Typicons": "typicons",
    "WebSymbols": "websymbols-uni",
    "Zocial": "zocial",
}

# Members that would be reserved words carry a suffix that the names lack.
SUFFIXED = {"export_icon": "export", "library_icon": "library", "switch_icon": "switch",
            "try_icon": "try"}

# Members that spell their name otherwise: the catalogue's own spelling of "codepen",
# and a member cannot begin with a digit.
RENAMED = {
    ("FontAwesome", "codeopen"): "codepen",
    ("FontAwesome", "fivehundredpx"): "500px",
}


def font_path(set_key):
    """The set's font, relative to the repository's root."""
    fonts = sorted((FOLDER / SETS[set_key] / "font").glob("*.ttf"))
    if len(fonts) != 1:
        raise ValueError("%s: %d fonts in tools/fonts/fontello/%s/font" % (set_key, len(fonts), SETS[set_key]))
    return fonts[0].relative_to(ROOT).as_posix()


ITEM = re.compile(r"^( *)- *(.*)$")
FIELD = re.compile(r"^( *)([A-Za-z_][\w-]*): *(.*)$")


def config_glyphs(set_key):
    """The configuration's glyphs, in its order: [(name, code point)].

    Reads the "glyphs" list of config.yml: items of plain "key: value" fields, some with
    nested maps (transform, meta), which are skipped; comments are left out."""
    path = FOLDER / SETS[set_key] / "config.yml"
    glyphs, item, column, inside = [], None, None, False

    def close():
        if item is not None:
            if "css" not in item or "code" not in item:
                raise ValueError("%s: a glyph without css or code: %r" % (path.name, item))
            glyphs.append((item["css"], int(item["code"], 16)))

    for line in path.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if not line.startswith(" "):
            inside = line.rstrip() == "glyphs:"
            continue
        if not inside:
            continue
        m = ITEM.match(line)
        if m:
            close()
            item, column = {}, None
            line = " " * (len(m.group(1)) + 2) + m.group(2) if m.group(2) else ""
            if not line:
                continue
        f = FIELD.match(line)
        if not f or item is None:
            continue
        if column is None:
            column = len(f.group(1))
        if len(f.group(1)) == column:
            item[f.group(2)] = re.sub(r"\s+#.*$", "", f.group(3)).strip().strip("\"'")
    close()
    return glyphs


class Config:
    """One set's configuration: its glyphs, and the glyph of each member."""

    def __init__(self, set_key):
        self.set_key = set_key
        self.glyphs = config_glyphs(set_key)
        self.named = {}
        for g in self.glyphs:
            self.named.setdefault(g[0].replace("-", "_"), []).append(g)

    def glyph_of(self, member):
        """The glyph of a member, (name, code point), or None.

        The member is the name with "_" for "-", compared with "-" and "_" alike (the
        names mix them: "star-half_empty"). A member ending in "_1" whose name the
        configuration lacks is the name without it; where the configuration gives
        that name to two glyphs, the second."""
        name = RENAMED.get((self.set_key, member), SUFFIXED.get(member, member))
        found = self.named.get(name.replace("-", "_"))
        if found:
            return found[0]
        if name.endswith("_1"):
            found = self.named.get(name[:-2].replace("-", "_"))
            if found:
                return found[1] if len(found) > 1 else found[0]
        return None
