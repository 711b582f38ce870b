"""Builds a Rich Text Format document (.rtf) from a Pagora job file: python3 -s rtf_builder.py job.json

RTF is plain text, so it is written here directly: seven-bit text throughout, every other character
as a Unicode escape with "?" as the fallback for readers that know none."""

import builder_support as support

# Style numbers and names of the style sheet. Word processors map the lower-case "heading N"
# names onto their own heading styles.
STYLES = {"body": (0, "Normal")}
STYLES.update({f"h{level}": (level, f"heading {level}") for level in support.HEADING_LEVELS})
STYLES["small"] = (7, "Small Text")

ALIGNMENT = {"left": r"\ql", "center": r"\qc", "right": r"\qr", "justify": r"\qj"}

# Space before and after paragraphs, in twips.
BODY_SPACING = r"\sb0\sa120"
HEADING_SPACING = r"\sb240\sa120\keepn"


def escape(text):
    out = []
    for char in text:
        code = ord(char)
        if char in "\\{}":
            out.append("\\" + char)
        elif char == "\n":
            out.append(r"\line ")
        elif char == "\t":
            out.append(r"\tab ")
        elif 0x20 <= code < 0x7F:
            out.append(char)
        elif code < 0x20 or code == 0x7F:
            continue
        else:
            units = char.encode("utf-16-le")
            for index in range(0, len(units), 2):
                unit = int.from_bytes(units[index:index + 2], "little")
                out.append(f"\\u{unit - 0x10000 if unit >= 0x8000 else unit}?")
    return "".join(out)


class Stylesheet:
    def __init__(self, job):
        self.fonts = sorted({setting.font_name for setting in job.styles.values()})
        self._job = job

    def font_table(self):
        entries = "".join(f"{{\\f{index}\\fnil\\fcharset0 {escape(name)};}}" for index, name in enumerate(self.fonts))
        return "{\\fonttbl" + entries + "}"

    def paragraph_format(self, key):
        number, _ = STYLES[key]
        formatting = f"\\s{number}"
        if key.startswith("h"):
            formatting += f"\\outlinelevel{int(key[1:]) - 1}" + HEADING_SPACING
        else:
            formatting += BODY_SPACING
        return formatting

    def character_format(self, key):
        setting = self._job.styles[key]
        formatting = f"\\f{self.fonts.index(setting.font_name)}\\fs{round(setting.font_size * 2)}"
        return formatting + (r"\b" if setting.bold else "")

    def definitions(self):
        entries = []
        for key, (number, name) in STYLES.items():
            based = "" if key == "body" else "\\sbasedon0\\snext0"
            entries.append(f"{{{self.paragraph_format(key)}{self.character_format(key)}{based} {name};}}")
        return "{\\stylesheet" + "".join(entries) + "}"


def run_format(block):
    flags = ""
    if block.bold:
        flags += r"\b"
    if block.italic:
        flags += r"\i"
    if block.underline:
        flags += r"\ul"
    if block.strike:
        flags += r"\strike"
    if block.superscript:
        flags += r"\super"
    elif block.subscript:
        flags += r"\sub"
    return flags


def paragraph(stylesheet, key, alignment, page_break, text="", flags=""):
    formatting = r"\pard\plain" + stylesheet.paragraph_format(key) + ALIGNMENT[alignment]
    if page_break:
        formatting += r"\pagebb"
    formatting += stylesheet.character_format(key)
    # A control word ends at the space after it; without one the space would be text.
    content = "{" + (flags + " " if flags else "") + escape(text) + "}" if text else ""
    return formatting + content + "\\par\n"


def document(job):
    stylesheet = Stylesheet(job)
    parts = [
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n",
        stylesheet.font_table() + "\n",
        stylesheet.definitions() + "\n",
        f"\\paperw{job.page_width}\\paperh{job.page_height}",
        "".join(f"\\marg{side}{support.MARGIN_DXA}" for side in "lrtb"),
        "\\landscape" if job.landscape else "",
        f"\\sectd\\pgwsxn{job.page_width}\\pghsxn{job.page_height}",
        "\\lndscpsxn" if job.landscape else "",
        "\n",
    ]
    for index, page in enumerate(job.pages):
        page_break = index > 0
        if not page.blocks:
            # An empty source page still gets its page.
            parts.append(paragraph(stylesheet, "body", "left", page_break))
        for block in page.blocks:
            parts.append(paragraph(stylesheet, support.style_key(block), block.alignment, page_break, block.text,
                                   run_format(block)))
            page_break = False
    parts.append("}\n")
    return "".join(parts)


def build(job):
    content = document(job).encode("ascii")

    def write(path):
        with open(path, "wb") as handle:
            handle.write(content)

    support.write_atomically(job.output_path, write)


if __name__ == "__main__":
    support.run(build)
