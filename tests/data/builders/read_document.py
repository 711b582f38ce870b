"""Reads a .docx (python-docx) or .odt (odfpy) back into one plain summary, so that the tests can
compare what a builder wrote, or what LibreOffice made of it, with what was asked for.

    python3 -s read_document.py DOCUMENT SUMMARY.json

The summary: page size in twips, the paragraph styles by display name (font, size, bold, outline
level) and every paragraph in order (style, outline level, text, alignment, character flags, page
break before)."""

import json
import re
import sys

# The word processors' names of the default paragraph style, all reported as "Normal".
NORMAL_NAMES = ("Normal", "Standard", "Default Paragraph Style")
FLAGS = ("bold", "italic", "underline", "strike", "superscript", "subscript")


def docx_summary(path):
    from docx import Document
    from docx.oxml.ns import qn

    document = Document(path)
    section = document.sections[0]

    def outline_level(style, ppr=None):
        element = ppr.find(qn("w:outlineLvl")) if ppr is not None else None
        while element is None and style is not None:
            style_ppr = style.element.pPr
            element = style_ppr.find(qn("w:outlineLvl")) if style_ppr is not None else None
            style = style.base_style
        return int(element.get(qn("w:val"))) + 1 if element is not None else None

    def inherited(style, getter):
        while style is not None:
            value = getter(style)
            if value is not None:
                return value
            style = style.base_style
        return None

    styles = {}
    for style in document.styles:
        if style.type != 1:  # paragraph styles only
            continue
        size = inherited(style, lambda s: s.font.size)
        styles[style.name] = {
            "font": inherited(style, lambda s: s.font.name),
            "size": size.pt if size is not None else None,
            "bold": bool(inherited(style, lambda s: s.font.bold)),
            "outlineLevel": outline_level(style),
        }

    alignments = {None: "left", 0: "left", 1: "center", 2: "right", 3: "justify"}
    paragraphs = []
    for paragraph in document.paragraphs:
        style = paragraph.style
        runs = [run for run in paragraph.runs if run.text]
        flags = {
            "bold": bool(runs) and all(run.bold or (run.bold is None and styles[style.name]["bold"]) for run in runs),
            "italic": bool(runs) and all(run.italic for run in runs),
            "underline": bool(runs) and all(run.underline for run in runs),
            "strike": bool(runs) and all(run.font.strike for run in runs),
            "superscript": bool(runs) and all(run.font.superscript for run in runs),
            "subscript": bool(runs) and all(run.font.subscript for run in runs),
        }
        paragraphs.append({
            "style": style.name,
            "outlineLevel": outline_level(style, paragraph._p.pPr),
            "text": paragraph.text,
            "alignment": alignments.get(paragraph.alignment, "left"),
            "pageBreakBefore": bool(paragraph.paragraph_format.page_break_before),
            **flags,
        })
    return {
        "pageWidthDxa": section.page_width.twips if section.page_width else None,
        "pageHeightDxa": section.page_height.twips if section.page_height else None,
        "landscape": section.orientation == 1,
        "styles": styles,
        "paragraphs": paragraphs,
    }


def length_twips(text):
    match = re.fullmatch(r"([0-9.]+)(cm|mm|in|pt|pc)", text or "")
    if not match:
        return None
    factor = {"cm": 1440 / 2.54, "mm": 144 / 2.54, "in": 1440, "pt": 20, "pc": 240}[match.group(2)]
    return round(float(match.group(1)) * factor)


def odt_summary(path):
    from odf import opendocument, style as ostyle, text as otext, teletype
    from odf.namespaces import STYLENS, FONS, TEXTNS, SVGNS

    document = opendocument.load(path)
    by_name = {}
    for container in (document.styles, document.automaticstyles):
        for element in container.getElementsByType(ostyle.Style):
            by_name[(element.getAttrNS(STYLENS, "family"), element.getAttrNS(STYLENS, "name"))] = element
    defaults = {}
    for element in document.styles.getElementsByType(ostyle.DefaultStyle):
        defaults[element.getAttrNS(STYLENS, "family")] = element

    def own(element, kind, namespace, attribute):
        for child in element.childNodes:
            if child.qname == (STYLENS, kind):
                value = child.getAttrNS(namespace, attribute)
                if value:
                    return value
        return None

    def chain(family, name):
        seen = []
        element = by_name.get((family, name))
        while element is not None and element not in seen:
            seen.append(element)
            element = by_name.get((family, element.getAttrNS(STYLENS, "parent-style-name")))
        if family in defaults:
            seen.append(defaults[family])
        return seen

    def lookup(elements, kind, namespace, attribute):
        for element in elements:
            value = own(element, kind, namespace, attribute)
            if value is not None:
                return value
        return None

    def named_style(family, name):
        # The first style of the chain that is not an automatic one gives the paragraph's style.
        for element in chain(family, name):
            if element.parentNode is document.styles and element.qname == (STYLENS, "style"):
                return element
        return None

    def display(element):
        if element is None:
            return None
        name = element.getAttrNS(STYLENS, "display-name") or element.getAttrNS(STYLENS, "name")
        return "Normal" if name in NORMAL_NAMES else name

    # Styles name a font face declaration; the summary gives its family.
    families = {}
    for face in document.fontfacedecls.getElementsByType(ostyle.FontFace):
        family = face.getAttrNS(SVGNS, "font-family") or face.getAttrNS(STYLENS, "name")
        families[face.getAttrNS(STYLENS, "name")] = family.strip("'\"")

    def text_flags(elements):
        weight = lookup(elements, "text-properties", FONS, "font-weight")
        position = lookup(elements, "text-properties", STYLENS, "text-position") or ""
        underline = lookup(elements, "text-properties", STYLENS, "text-underline-style")
        strike = lookup(elements, "text-properties", STYLENS, "text-line-through-style")
        first = position.split(" ")[0] if position else ""
        raised = first == "super" or (first.endswith("%") and float(first[:-1] or 0) > 0)
        lowered = first == "sub" or (first.endswith("%") and float(first[:-1] or 0) < 0)
        return {
            "bold": weight in ("bold", "600", "700", "800", "900"),
            "italic": lookup(elements, "text-properties", FONS, "font-style") in ("italic", "oblique"),
            "underline": underline not in (None, "none"),
            "strike": strike not in (None, "none"),
            "superscript": raised,
            "subscript": lowered,
        }

    def segments(node, elements):
        for child in node.childNodes:
            if child.nodeType == child.TEXT_NODE:
                if str(child.data):
                    yield elements
            elif child.qname == (TEXTNS, "span"):
                inner = chain("text", child.getAttrNS(TEXTNS, "style-name")) + elements
                yield from segments(child, inner)
            elif child.qname in ((TEXTNS, "s"), (TEXTNS, "tab"), (TEXTNS, "line-break")):
                continue
            else:
                yield from segments(child, elements)

    styles = {}
    for element in document.styles.getElementsByType(ostyle.Style):
        if element.getAttrNS(STYLENS, "family") != "paragraph":
            continue
        elements = chain("paragraph", element.getAttrNS(STYLENS, "name"))
        level = element.getAttrNS(STYLENS, "default-outline-level")
        size = lookup(elements, "text-properties", FONS, "font-size")
        styles[display(element)] = {
            "font": families.get(lookup(elements, "text-properties", STYLENS, "font-name")),
            "size": float(size[:-2]) if size and size.endswith("pt") else None,
            "bold": text_flags(elements)["bold"],
            "outlineLevel": int(level) if level else None,
        }

    alignments = {"start": "left", "left": "left", "center": "center", "end": "right", "right": "right",
                  "justify": "justify"}
    paragraphs = []
    master_page = None
    body = document.text
    for element in walk(body):
        style_name = element.getAttrNS(TEXTNS, "style-name")
        elements = chain("paragraph", style_name)
        if master_page is None:
            master_page = lookup_attr(elements, STYLENS, "master-page-name")
        level = element.getAttrNS(TEXTNS, "outline-level") if element.qname == (TEXTNS, "h") else None
        parts = [text_flags(found) for found in segments(element, elements)]
        flags = {flag: bool(parts) and all(part[flag] for part in parts) for flag in FLAGS}
        paragraphs.append({
            "style": display(named_style("paragraph", style_name)),
            "outlineLevel": int(level) if level else None,
            "text": teletype.extractText(element),
            "alignment": alignments.get(lookup(elements, "paragraph-properties", FONS, "text-align"), "left"),
            "pageBreakBefore": lookup(elements, "paragraph-properties", FONS, "break-before") == "page",
            **flags,
        })

    masters = document.masterstyles.getElementsByType(ostyle.MasterPage)
    master = next((m for m in masters if m.getAttrNS(STYLENS, "name") == (master_page or "Standard")),
                  masters[0] if masters else None)
    width = height = None
    landscape = False
    if master is not None:
        layout_name = master.getAttrNS(STYLENS, "page-layout-name")
        for container in (document.automaticstyles, document.styles):
            for layout in container.getElementsByType(ostyle.PageLayout):
                if layout.getAttrNS(STYLENS, "name") == layout_name:
                    width = length_twips(own(layout, "page-layout-properties", FONS, "page-width"))
                    height = length_twips(own(layout, "page-layout-properties", FONS, "page-height"))
                    landscape = own(layout, "page-layout-properties", STYLENS, "print-orientation") == "landscape"
    return {"pageWidthDxa": width, "pageHeightDxa": height, "landscape": landscape, "styles": styles,
            "paragraphs": paragraphs}


def lookup_attr(elements, namespace, attribute):
    for element in elements:
        value = element.getAttrNS(namespace, attribute)
        if value:
            return value
    return None


def walk(node):
    """The paragraphs and headings of the body in document order, also inside sections and lists."""
    from odf.namespaces import TEXTNS
    for child in node.childNodes:
        if child.nodeType != child.ELEMENT_NODE:
            continue
        if child.qname in ((TEXTNS, "p"), (TEXTNS, "h")):
            yield child
        else:
            yield from walk(child)


def main():
    source, target = sys.argv[1], sys.argv[2]
    summary = docx_summary(source) if source.endswith(".docx") else odt_summary(source)
    with open(target, "w", encoding="utf-8") as handle:
        json.dump(summary, handle, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
