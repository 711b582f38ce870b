"""Builds an OpenDocument text (.odt) from a Pagora job file: python3 -s odt_builder.py job.json"""

import builder_support as support
from odf import teletype
from odf.opendocument import OpenDocumentText
from odf.style import (FontFace, MasterPage, PageLayout, PageLayoutProperties, ParagraphProperties, Style,
                       TextProperties)
from odf.text import H, OutlineLevelStyle, OutlineStyle, P

# The word processor's own style names; the display names are what the user sees.
STYLE_NAMES = {f"h{level}": (f"Heading_20_{level}", f"Heading {level}") for level in support.HEADING_LEVELS}
# The default paragraph style keeps its internal name only, so that every word processor shows it
# under its own, translated name.
STYLE_NAMES["body"] = ("Standard", None)
STYLE_NAMES["small"] = ("Small_20_Text", "Small Text")

ALIGNMENT = {"left": "start", "center": "center", "right": "end", "justify": "justify"}


def length(twips):
    return f"{twips * 2.54 / 1440:.3f}cm"


def points(size):
    return f"{size:g}pt"


def text_properties(setting):
    weight = "bold" if setting.bold else "normal"
    size = points(setting.font_size)
    return TextProperties(fontname=setting.font_name, fontnameasian=setting.font_name,
                          fontnamecomplex=setting.font_name, fontsize=size, fontsizeasian=size,
                          fontsizecomplex=size, fontweight=weight, fontweightasian=weight,
                          fontweightcomplex=weight, fontstyle="normal", fontstyleasian="normal",
                          fontstylecomplex="normal")


def add_fonts(document, job):
    for name in sorted({setting.font_name for setting in job.styles.values()}):
        document.fontfacedecls.addElement(FontFace(name=name, fontfamily=f"'{name}'", fontpitch="variable"))


def add_page_layout(document, job):
    layout = PageLayout(name="PagoraPageLayout")
    margin = length(support.MARGIN_DXA)
    layout.addElement(PageLayoutProperties(
        pagewidth=length(job.page_width), pageheight=length(job.page_height),
        printorientation="landscape" if job.landscape else "portrait",
        margintop=margin, marginbottom=margin, marginleft=margin, marginright=margin))
    document.automaticstyles.addElement(layout)
    document.masterstyles.addElement(MasterPage(name="Standard", pagelayoutname=layout))


def add_styles(document, job):
    """The named paragraph styles, each set from the typography. Answers them by typography key."""
    styles = {}
    body_name = STYLE_NAMES["body"][0]
    for key, (name, display) in STYLE_NAMES.items():
        attributes = {"name": name, "family": "paragraph", "attributes": {"class": "text"}}
        if display:
            attributes["displayname"] = display
        if key != "body":
            attributes["parentstylename"] = body_name
            attributes["nextstylename"] = body_name
        if key.startswith("h"):
            attributes["defaultoutlinelevel"] = key[1:]
        style = Style(**attributes)
        if key.startswith("h"):
            style.addElement(ParagraphProperties(keepwithnext="always", margintop="0.42cm",
                                                 marginbottom="0.21cm"))
        else:
            style.addElement(ParagraphProperties(margintop="0cm", marginbottom="0.21cm"))
        style.addElement(text_properties(job.styles[key]))
        document.styles.addElement(style)
        styles[key] = style

    # Headings sit on the outline levels of the same number, without numbering.
    outline = OutlineStyle(name="Outline")
    for level in range(1, 11):
        outline.addElement(OutlineLevelStyle(level=level, numformat=""))
    document.styles.addElement(outline)
    return styles


class ParagraphStyles:
    """One automatic style per combination of base style, alignment, page break and character
    flags, as word processors write them."""

    def __init__(self, document, styles):
        self._document = document
        self._styles = styles
        self._made = {}

    def for_block(self, block, page_break):
        key = (support.style_key(block), block.alignment, page_break, block.bold, block.italic, block.underline,
               block.strike, block.superscript, block.subscript)
        if key not in self._made:
            self._made[key] = self._make(key)
        return self._made[key]

    def for_empty_page(self):
        key = ("body", "left", True) + (False,) * 6
        if key not in self._made:
            self._made[key] = self._make(key)
        return self._made[key]

    def _make(self, key):
        base, alignment, page_break, bold, italic, underline, strike, superscript, subscript = key
        style = Style(name=f"P{len(self._made) + 1}", family="paragraph", parentstylename=self._styles[base])
        paragraph = {"textalign": ALIGNMENT[alignment]}
        if page_break:
            paragraph["breakbefore"] = "page"
        style.addElement(ParagraphProperties(**paragraph))
        text = {}
        if bold:
            text.update(fontweight="bold", fontweightasian="bold", fontweightcomplex="bold")
        if italic:
            text.update(fontstyle="italic", fontstyleasian="italic", fontstylecomplex="italic")
        if underline:
            text.update(textunderlinestyle="solid", textunderlinewidth="auto", textunderlinecolor="font-color")
        if strike:
            text.update(textlinethroughstyle="solid", textlinethroughtype="single")
        if superscript:
            text["textposition"] = "super 58%"
        elif subscript:
            text["textposition"] = "sub 58%"
        if text:
            style.addElement(TextProperties(**text))
        self._document.automaticstyles.addElement(style)
        return style


def build(job):
    document = OpenDocumentText()
    add_fonts(document, job)
    add_page_layout(document, job)
    styles = add_styles(document, job)
    paragraph_styles = ParagraphStyles(document, styles)

    for index, page in enumerate(job.pages):
        page_break = index > 0
        if not page.blocks:
            # An empty source page still gets its page.
            document.text.addElement(P(stylename=paragraph_styles.for_empty_page() if page_break else styles["body"]))
        for block in page.blocks:
            style = paragraph_styles.for_block(block, page_break)
            if block.heading_level is not None:
                element = H(outlinelevel=block.heading_level, stylename=style)
            else:
                element = P(stylename=style)
            teletype.addTextToElement(element, block.text)
            document.text.addElement(element)
            page_break = False
    if not job.pages:
        document.text.addElement(P(stylename=styles["body"]))

    support.write_atomically(job.output_path, document.save)


if __name__ == "__main__":
    support.run(build)
