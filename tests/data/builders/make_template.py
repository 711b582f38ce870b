"""Writes a small Word template for the tests: Letter portrait with one-inch margins, its own
Normal and Heading 1 fonts, and body content that a document based on it must not keep.

    python3 -s make_template.py TARGET (docx|dotx|bare)

"bare" is a document without heading styles, as blank templates of word processors often are."""

import io
import sys
import zipfile

from docx import Document
from docx.oxml.ns import qn
from docx.shared import Pt, Twips


def main():
    target, kind = sys.argv[1], sys.argv[2]
    document = Document()
    section = document.sections[0]
    section.page_width, section.page_height = Twips(12240), Twips(15840)
    for side in ("top_margin", "bottom_margin", "left_margin", "right_margin"):
        setattr(section, side, Twips(1440))
    document.styles["Normal"].font.name = "DejaVu Serif"
    document.styles["Normal"].font.size = Pt(9)
    document.styles["Heading 1"].font.name = "DejaVu Sans Mono"
    document.styles["Heading 1"].font.size = Pt(30)
    if kind == "bare":
        for style in list(document.styles.element):
            if style.get(qn("w:styleId"), "").startswith("Heading"):
                document.styles.element.remove(style)
    else:
        document.add_paragraph("Template heading", style="Heading 1")
    document.add_paragraph("Template placeholder")
    data = io.BytesIO()
    document.save(data)
    if kind == "dotx":
        source = zipfile.ZipFile(io.BytesIO(data.getvalue()))
        data = io.BytesIO()
        with source, zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as package:
            for item in source.infolist():
                content = source.read(item)
                if item.filename == "[Content_Types].xml":
                    content = content.replace(b"wordprocessingml.document.main+xml",
                                              b"wordprocessingml.template.main+xml")
                package.writestr(item, content)
    with open(target, "wb") as handle:
        handle.write(data.getvalue())


if __name__ == "__main__":
    main()
