"""What the three document builders share: reading and checking the job file, cleaning text for
XML, writing the target atomically and reporting a failure as one line on standard error."""

import json
import os
import re
import sys
import tempfile

SCHEMA_VERSION = 2
HEADING_LEVELS = range(1, 7)
STYLE_KEYS = ("h1", "h2", "h3", "h4", "h5", "h6", "body", "small")
ALIGNMENTS = ("left", "center", "right", "justify")

# Margins of an ordinary letter or A4 page: 2.5 cm on every side, in twips.
MARGIN_DXA = 1417

# Characters XML 1.0 cannot carry, lone surrogates included.
_XML_INVALID = re.compile("[^\u0009\u000a\u000d\u0020-\ud7ff\ue000-\ufffd\U00010000-\U0010ffff]")


class JobError(Exception):
    """A job file that cannot be built from."""


def clean_text(text):
    """Drops what XML cannot carry; every line break becomes a line feed."""
    return _XML_INVALID.sub("", text.replace("\r\n", "\n").replace("\r", "\n"))


def style_key(block):
    """The typography entry, and so the paragraph style, of a block: "h1" to "h6", "small" or "body"."""
    if block.heading_level is not None:
        return f"h{block.heading_level}"
    return "small" if block.is_small else "body"


def _require(container, key, kind, where):
    value = container.get(key) if isinstance(container, dict) else None
    if kind is float:
        ok = isinstance(value, (int, float)) and not isinstance(value, bool)
    elif kind is int:
        ok = isinstance(value, int) and not isinstance(value, bool)
    else:
        ok = isinstance(value, kind)
    if not ok:
        raise JobError(f"the job file has no valid \"{key}\" in {where}")
    return value


class Style:
    def __init__(self, data, where):
        self.font_name = _require(data, "fontName", str, where)
        self.font_size = float(_require(data, "fontSize", float, where))
        self.bold = _require(data, "bold", bool, where)


class Block:
    def __init__(self, data, where):
        self.text = clean_text(_require(data, "text", str, where))
        self.alignment = _require(data, "alignment", str, where)
        if self.alignment not in ALIGNMENTS:
            self.alignment = "left"
        self.is_heading = _require(data, "isHeading", bool, where)
        self.is_small = _require(data, "isSmallText", bool, where)
        self.bold = _require(data, "isBold", bool, where)
        self.italic = _require(data, "isItalic", bool, where)
        self.underline = _require(data, "isUnderline", bool, where)
        self.strike = _require(data, "isStrikethrough", bool, where)
        self.superscript = _require(data, "isSuperscript", bool, where)
        # A run is either raised or lowered; raised wins when both are asked for.
        self.subscript = _require(data, "isSubscript", bool, where) and not self.superscript
        level = data.get("headingLevel")
        if not isinstance(level, int) or isinstance(level, bool):
            level = 1
        self.heading_level = min(max(level, 1), 6) if self.is_heading else None


class Page:
    def __init__(self, data, where):
        _require(data, "pageNumber", int, where)
        blocks = _require(data, "blocks", list, where)
        self.blocks = [Block(block, f"{where}, block {i + 1}") for i, block in enumerate(blocks)]


class Job:
    def __init__(self, data):
        if not isinstance(data, dict):
            raise JobError("the job file does not hold a JSON object")
        version = data.get("schemaVersion")
        if version != SCHEMA_VERSION or isinstance(version, bool):
            raise JobError(f"unsupported job schema version {json.dumps(version)} (expected {SCHEMA_VERSION})")
        self.output_path = _require(data, "outputPath", str, "the job")
        if not self.output_path:
            raise JobError("the job file names no output path")
        self.page_width = _require(data, "pageWidthDxa", int, "the job")
        self.page_height = _require(data, "pageHeightDxa", int, "the job")
        if self.page_width <= 2 * MARGIN_DXA or self.page_height <= 2 * MARGIN_DXA:
            raise JobError(f"page size {self.page_width} x {self.page_height} twips is too small")
        self.source_file_name = _require(data, "sourceFileName", str, "the job")
        typography = _require(data, "typography", dict, "the job")
        self.styles = {key: Style(_require(typography, key, dict, "the typography"), f"typography \"{key}\"")
                       for key in STYLE_KEYS}
        pages = _require(data, "pages", list, "the job")
        self.pages = [Page(page, f"page {i + 1}") for i, page in enumerate(pages)]
        template = data.get("templatePath")
        self.template_path = template if isinstance(template, str) and template else None

    @property
    def landscape(self):
        return self.page_width > self.page_height


def load_job(path):
    try:
        with open(path, "rb") as handle:
            raw = handle.read()
    except OSError as error:
        raise JobError(f"cannot read the job file: {error.strerror}") from error
    try:
        data = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        raise JobError(f"the job file is not valid JSON: {error}") from error
    return Job(data)


def write_atomically(target, write):
    """Calls write(path) with a temporary file beside `target`, then moves it into place, so that a
    failed build never leaves a partial document under the target's name."""
    folder = os.path.dirname(os.path.abspath(target))
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".~" + os.path.basename(target) + ".", suffix=".tmp")
    os.close(handle)
    try:
        write(temporary)
        # mkstemp creates the file for its owner only; a document gets the user's usual permissions.
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, target)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def run(build):
    """The builders' main: build(job) from the job file named by the last argument. Every failure
    ends the process with status 1 and its reason on one line of standard error."""
    try:
        if len(sys.argv) < 2:
            raise JobError("no job file given")
        job = load_job(sys.argv[-1])
        build(job)
    except JobError as error:
        _fail(str(error))
    except OSError as error:
        name = f": {error.filename}" if error.filename else ""
        _fail(f"{error.strerror or error}{name}")
    except Exception as error:  # noqa: BLE001 - any failure must reach the caller as one line
        _fail(f"{type(error).__name__}: {error}")
    sys.exit(0)


def _fail(message):
    line = " ".join(str(message).split()) or "document generation failed"
    sys.stderr.write(line + "\n")
    sys.stderr.flush()
    sys.exit(1)
