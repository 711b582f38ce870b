"""Builds a Word document (.docx) from a Pagora job file: python3 -s docx_builder.py job.json"""

import datetime
import io
import zipfile

import builder_support as support
from docx import Document
from docx.enum.section import WD_ORIENT
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Pt, Twips

SMALL_STYLE_NAME = "Small Text"

ALIGNMENT = {
    "left": WD_ALIGN_PARAGRAPH.LEFT,
    "center": WD_ALIGN_PARAGRAPH.CENTER,
    "right": WD_ALIGN_PARAGRAPH.RIGHT,
    "justify": WD_ALIGN_PARAGRAPH.JUSTIFY,
}

# Elements that follow w:outlineLvl inside w:pPr; the schema fixes their order.
_AFTER_OUTLINE_LEVEL = ("w:divId", "w:cnfStyle", "w:rPr", "w:sectPr", "w:pPrChange")

_TEMPLATE_TYPE = b"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"
_DOCUMENT_TYPE = b"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"


def open_template(path):
    """python-docx opens only documents. A template differs from one by the content type of its
    main part, so the package is read with that type changed, leaving the file itself alone."""
    with open(path, "rb") as handle:
        data = handle.read()
    try:
        source = zipfile.ZipFile(io.BytesIO(data))
    except zipfile.BadZipFile as error:
        raise support.JobError(f"the template is not a Word document or template: {path}") from error
    converted = io.BytesIO()
    with source, zipfile.ZipFile(converted, "w", zipfile.ZIP_DEFLATED) as target:
        for item in source.infolist():
            content = source.read(item)
            if item.filename == "[Content_Types].xml":
                content = content.replace(_TEMPLATE_TYPE, _DOCUMENT_TYPE)
            target.writestr(item, content)
    converted.seek(0)
    try:
        return Document(converted)
    except Exception as error:  # python-docx raises several kinds for a package it cannot read
        raise support.JobError(f"the template cannot be opened: {error}") from error


def remove_body_content(document):
    body = document.element.body
    for child in list(body):
        if child.tag != qn("w:sectPr"):
            body.remove(child)


def paragraph_style(document, name):
    try:
        return document.styles[name]
    except KeyError:
        style = document.styles.add_style(name, WD_STYLE_TYPE.PARAGRAPH)
        style.base_style = normal_style(document) if name != "Normal" else None
        style.quick_style = True
        return style


def normal_style(document):
    return paragraph_style(document, "Normal")


def heading_style(document, level):
    try:
        style = document.styles[f"Heading {level}"]
    except KeyError:
        style = paragraph_style(document, f"Heading {level}")
        style.next_paragraph_style = normal_style(document)
        style.font.bold = True
        style.paragraph_format.keep_with_next = True
    # The outline level is what the navigator and a table of contents go by.
    ppr = style.element.get_or_add_pPr()
    outline = ppr.find(qn("w:outlineLvl"))
    if outline is None:
        outline = OxmlElement("w:outlineLvl")
        ppr.insert_element_before(outline, *_AFTER_OUTLINE_LEVEL)
    outline.set(qn("w:val"), str(level - 1))
    return style


def small_style(document):
    return paragraph_style(document, SMALL_STYLE_NAME)


def apply_typography(style, setting):
    font = style.font
    font.name = setting.font_name
    font.size = Pt(setting.font_size)
    font.bold = setting.bold
    # The style is what the typography says: the library template's italic and accent colour of
    # some heading levels do not belong to it.
    font.italic = False
    rpr = style.element.get_or_add_rPr()
    for element in rpr.findall(qn("w:color")):
        rpr.remove(element)
    # A theme font would win over the family named here; every script gets the same family.
    fonts = rpr.get_or_add_rFonts()
    for attribute in ("w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme", "w:cstheme"):
        fonts.attrib.pop(qn(attribute), None)
    for attribute in ("w:eastAsia", "w:cs"):
        fonts.set(qn(attribute), setting.font_name)


def set_up_page(document, job):
    section = document.sections[0]
    section.orientation = WD_ORIENT.LANDSCAPE if job.landscape else WD_ORIENT.PORTRAIT
    section.page_width = Twips(job.page_width)
    section.page_height = Twips(job.page_height)
    margin = Twips(support.MARGIN_DXA)
    section.top_margin = section.bottom_margin = margin
    section.left_margin = section.right_margin = margin


def clear_library_metadata(document):
    properties = document.core_properties
    properties.author = ""
    properties.comments = ""
    properties.last_modified_by = ""
    properties.revision = 1
    now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0, tzinfo=None)
    properties.created = now
    properties.modified = now


def add_block(document, block, styles):
    paragraph = document.add_paragraph(style=styles[support.style_key(block)])
    paragraph.alignment = ALIGNMENT[block.alignment]
    if block.text:
        run = paragraph.add_run(block.text)
        if block.bold:
            run.bold = True
        if block.italic:
            run.italic = True
        if block.underline:
            run.underline = True
        if block.strike:
            run.font.strike = True
        if block.superscript:
            run.font.superscript = True
        if block.subscript:
            run.font.subscript = True
    return paragraph


def build(job):
    if job.template_path:
        document = open_template(job.template_path)
        remove_body_content(document)
    else:
        document = Document()
        set_up_page(document, job)
        clear_library_metadata(document)

    styles = {f"h{level}": heading_style(document, level) for level in support.HEADING_LEVELS}
    styles["body"] = normal_style(document)
    styles["small"] = small_style(document)
    if not job.template_path:
        for key, style in styles.items():
            apply_typography(style, job.styles[key])

    for index, page in enumerate(job.pages):
        paragraphs = [add_block(document, block, styles) for block in page.blocks]
        if not paragraphs:
            # An empty source page still gets its page.
            paragraphs = [document.add_paragraph(style=styles["body"])]
        if index > 0:
            paragraphs[0].paragraph_format.page_break_before = True
    if not job.pages:
        document.add_paragraph(style=styles["body"])

    support.write_atomically(job.output_path, document.save)


if __name__ == "__main__":
    support.run(build)
