/*
 * Opens, creates, combines, saves, reads and renders PDF files through MuPDF. Documents hold a
 * shared Context, and the public methods take its mutex before they call the small C-style
 * functions that contain the fz_try blocks. Styled text comes from two passes over a page: one
 * extracts the characters, the other collects drawn horizontal lines, and styledTextFrom then
 * combines them into paragraphs with attributes. Pages can be copied only between documents that
 * share one Context, which openSibling provides.
 */
#include "PdfDocument.h"

#include <QFile>
#include <QSaveFile>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

// MuPDF reports errors with setjmp/longjmp (fz_try/fz_catch). Every call into it therefore sits in
// a small function below that holds no C++ object with a destructor inside its try block, throws
// nothing, and hands its results back through plain pointers. The C++ side works on the results
// afterwards.

struct PdfDocument::Context {
    fz_context *ctx = nullptr;
    // Serialises the use of ctx, which must not be used by two threads at once. Sibling documents
    // share it, so work on one blocks work on the others.
    std::recursive_mutex mutex;

    // The context is created without lock callbacks, so the mutex is the only protection between
    // threads. If creation fails ctx stays null, which openIn and create check before doing
    // anything else.
    Context() : ctx(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT))
    {
        if (!ctx)
            return;
        fz_register_document_handlers(ctx);
        // Damaged files are an ordinary input here; their repair notes are of no use to anyone.
        fz_set_error_callback(ctx, [](void *, const char *) {}, nullptr);
        fz_set_warning_callback(ctx, [](void *, const char *) {}, nullptr);
    }
    // Runs when the last owner lets go of the Context. By then each document has been dropped,
    // because ~PdfDocument does that in its body, before its own share is released.
    ~Context()
    {
        if (ctx)
            fz_drop_context(ctx);
    }
    // A copy would drop the same fz_context twice.
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
};

// Belongs to one PdfDocument, whose destructor drops doc and then deletes the handle.
struct PdfDocument::Handle {
    pdf_document *doc = nullptr;
};

namespace {

// A horizontal line drawn on the page, in page coordinates (y grows downwards).
struct DrawnLine {
    float x0;
    float x1;
    float y;
};

// A device that sees only vector paths: stroked horizontal segments and thin filled rectangles
// are where underlines and strike-through lines come from.
struct LineCollector {
    // Has to stay the first member: MuPDF hands the callbacks a pointer to this base, and they
    // cast it back to LineCollector.
    fz_device super;
    // Borrowed from the caller. MuPDF allocates and frees this struct as plain memory without
    // running C++ constructors or destructors, so the vector can't be a direct member.
    std::vector<DrawnLine> *lines;
};

struct PathWalk {
    std::vector<DrawnLine> *lines;
    // The walk callbacks apply this matrix to each point as it arrives, so current and start below
    // are already in page coordinates.
    fz_matrix ctm;
    fz_point current;
    fz_point start;
};

// Keeps a segment only if its ends differ by at most 0.5 in y and at least 1 in x, then stores it
// left to right at its mean height. From (60, 100.4) to (10, 100) it records x 10 to 60 at y
// 100.2.
void addLine(std::vector<DrawnLine> *lines, fz_point a, fz_point b) noexcept
{
    if (std::fabs(a.y - b.y) > 0.5f || std::fabs(a.x - b.x) < 1.0f)
        return;
    // The callers are reached from MuPDF's C code, through which no C++ exception may pass.
    try {
        lines->push_back(DrawnLine{std::min(a.x, b.x), std::max(a.x, b.x), (a.y + b.y) / 2});
    } catch (...) {
        // Out of memory: the line is lost, nothing else.
    }
}

void walkMoveTo(fz_context *, void *arg, float x, float y)
{
    auto *walk = static_cast<PathWalk *>(arg);
    // A new subpath begins here, and walkClose later returns to this start point.
    walk->current = walk->start = fz_transform_point(fz_make_point(x, y), walk->ctm);
}

void walkLineTo(fz_context *, void *arg, float x, float y)
{
    auto *walk = static_cast<PathWalk *>(arg);
    const fz_point next = fz_transform_point(fz_make_point(x, y), walk->ctm);
    addLine(walk->lines, walk->current, next);
    walk->current = next;
}

void walkCurveTo(fz_context *, void *arg, float, float, float, float, float x3, float y3)
{
    auto *walk = static_cast<PathWalk *>(arg);
    // A curve is never recorded as a line, but the current point must still move to its end, or
    // the next straight segment would start in the wrong place.
    walk->current = fz_transform_point(fz_make_point(x3, y3), walk->ctm);
}

void walkClose(fz_context *, void *arg)
{
    auto *walk = static_cast<PathWalk *>(arg);
    // The closing edge is drawn without a line command of its own, so it is added here.
    addLine(walk->lines, walk->current, walk->start);
    walk->current = walk->start;
}

void collectStroke(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *, fz_matrix ctm,
                   fz_colorspace *, const float *, float, fz_color_params)
{
    // The null entries are optional shorthand operations. MuPDF replaces them with the basic four,
    // so a rectangle still arrives as moves, lines and a close.
    static const fz_path_walker walker = {walkMoveTo, walkLineTo, walkCurveTo, walkClose,
                                          nullptr,    nullptr,    nullptr,     nullptr};
    PathWalk walk{reinterpret_cast<LineCollector *>(dev)->lines, ctm, {0, 0}, {0, 0}};
    fz_walk_path(ctx, path, &walker, &walk);
}

void collectFill(fz_context *ctx, fz_device *dev, const fz_path *path, int, fz_matrix ctm, fz_colorspace *,
                 const float *, float, fz_color_params)
{
    // Only the bounding box of the filled shape is looked at; its outline is not walked.
    const fz_rect box = fz_bound_path(ctx, path, nullptr, ctm);
    const float width = box.x1 - box.x0;
    const float height = box.y1 - box.y0;
    // Accepts bars at most 2 high and more than three times as wide as high. A bar 100 wide from y
    // 200 to 201 becomes a line at 200.5, while one 5 wide and 2 high is rejected because 5 is not
    // more than 6.
    if (height <= 2.0f && width >= 2.0f && width > 3 * height) {
        const float y = (box.y0 + box.y1) / 2;
        addLine(reinterpret_cast<LineCollector *>(dev)->lines, {box.x0, y}, {box.x1, y});
    }
}

int openDocument(fz_context *ctx, const char *path, pdf_document **out)
{
    // Volatile is needed here and in the functions below: a local changed inside fz_try has no
    // defined value after the longjmp into fz_catch otherwise.
    pdf_document *volatile doc = nullptr;
    volatile int ok = 1;
    fz_try(ctx)
    {
        doc = pdf_open_document(ctx, path);
        // A document that can't be read without a password is treated like any other failed open.
        if (pdf_needs_password(ctx, doc))
            fz_throw(ctx, FZ_ERROR_GENERIC, "password required");
        // The count itself is discarded. Asking for it makes a file with an unreadable page tree
        // fail now rather than at its first use.
        pdf_count_pages(ctx, doc);
    }
    fz_catch(ctx)
    {
        ok = 0;
    }
    // A document opened before the failure, for example one that needs a password, still has to be
    // released.
    if (!ok && doc) {
        pdf_drop_document(ctx, doc);
        doc = nullptr;
    }
    *out = doc;
    return ok;
}

int createDocument(fz_context *ctx, pdf_document **out)
{
    volatile int ok = 1;
    fz_try(ctx)
    {
        *out = pdf_create_document(ctx);
    }
    fz_catch(ctx)
    {
        *out = nullptr;
        ok = 0;
    }
    return ok;
}

int countPages(fz_context *ctx, pdf_document *doc)
{
    volatile int count = 0;
    fz_try(ctx)
    {
        count = pdf_count_pages(ctx, doc);
    }
    fz_catch(ctx)
    {
        // A failure looks like an empty document, so PdfDocument::page then rejects every index.
        count = 0;
    }
    return count;
}

// The page's media box; 0 when the page cannot be taken.
int readMediaBox(fz_context *ctx, pdf_document *doc, int index, fz_rect *box)
{
    volatile int ok = 1;
    fz_page *volatile page = nullptr;
    fz_try(ctx)
    {
        pdf_obj *pageObject = pdf_lookup_page_obj(ctx, doc, index);
        // The page is loaded even when its MediaBox can be read directly, so a page that can't be
        // loaded is reported as a failure.
        page = fz_load_page(ctx, &doc->super, index);
        // MediaBox may be inherited from a parent node of the page tree, so looking only at the
        // page's own dictionary would miss it. Without a usable array, the bounds computed by
        // MuPDF are taken.
        pdf_obj *media = pdf_dict_get_inheritable(ctx, pageObject, PDF_NAME(MediaBox));
        *box = pdf_is_array(ctx, media) ? pdf_to_rect(ctx, media) : fz_bound_page(ctx, page);
    }
    fz_always(ctx)
    {
        // Runs on success and on failure. MuPDF's drop functions accept null, so a page that never
        // loaded needs no test.
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        ok = 0;
    }
    return ok;
}

// On success the caller owns the returned text page and must drop it; on failure it gets null. The
// lines vector belongs to the caller, so a longjmp out of this function can't skip its destructor.
int extractText(fz_context *ctx, pdf_document *doc, int index, std::vector<DrawnLine> *lines, fz_stext_page **out)
{
    volatile int ok = 1;
    fz_page *volatile page = nullptr;
    fz_stext_page *volatile text = nullptr;
    fz_device *volatile device = nullptr;
    fz_try(ctx)
    {
        page = fz_load_page(ctx, &doc->super, index);
        fz_stext_options options{};
        text = fz_new_stext_page_from_page(ctx, page, &options);
        auto *collector = fz_new_derived_device(ctx, LineCollector);
        collector->lines = lines;
        collector->super.stroke_path = collectStroke;
        collector->super.fill_path = collectFill;
        // From this assignment on, fz_always releases the device even if running the page fails.
        device = &collector->super;
        // The identity matrix keeps the collected lines in the coordinates of the extracted
        // characters, which markLines relies on when it compares the two.
        fz_run_page(ctx, page, device, fz_identity, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        fz_drop_stext_page(ctx, text);
        text = nullptr;
        ok = 0;
    }
    *out = text;
    return ok;
}

// A scale of 1 gives one pixel per point. The final 0 asks for no alpha channel, so the pixmap has
// the three components per pixel that PdfPage::render expects.
int renderPixmap(fz_context *ctx, pdf_document *doc, int index, float scale, fz_pixmap **out)
{
    volatile int ok = 1;
    fz_page *volatile page = nullptr;
    fz_try(ctx)
    {
        page = fz_load_page(ctx, &doc->super, index);
        *out = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
    }
    fz_always(ctx)
    {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        *out = nullptr;
        ok = 0;
    }
    return ok;
}

int graftPage(fz_context *ctx, pdf_document *target, int at, pdf_document *source, int from)
{
    volatile int ok = 1;
    fz_try(ctx)
    {
        pdf_graft_page(ctx, target, at, source, from);
    }
    fz_catch(ctx)
    {
        ok = 0;
    }
    return ok;
}

int writeDocument(fz_context *ctx, pdf_document *doc, fz_buffer **out)
{
    volatile int ok = 1;
    fz_buffer *volatile buffer = nullptr;
    fz_output *volatile output = nullptr;
    fz_try(ctx)
    {
        buffer = fz_new_buffer(ctx, 64 * 1024);
        output = fz_new_output_with_buffer(ctx, buffer);
        pdf_write_options options = pdf_default_write_options;
        options.do_compress = 1;
        // Objects that nothing refers to any more are left out of the written file.
        options.do_garbage = 1;
        pdf_write_document(ctx, doc, output, &options);
        // Closing completes the output while still inside fz_try, so an error raised at this point
        // is reported as a failed write.
        fz_close_output(ctx, output);
    }
    fz_always(ctx)
    {
        // The output is finished with in either case, but the buffer it filled survives on success
        // and passes to the caller, who must drop it.
        fz_drop_output(ctx, output);
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, buffer);
        buffer = nullptr;
        ok = 0;
    }
    *out = buffer;
    return ok;
}

// --- Styled text from MuPDF's structured text -------------------------------------------------

struct Glyph {
    QString text;
    TextAttributes attributes;
};

bool isHyphen(const QString &text)
{
    // Covers the ASCII hyphen, the Unicode hyphen U+2010 and the soft hyphen.
    return text == u"-" || text == u"\u2010" || text == u"\u00AD";
}

bool isBlank(const QString &text)
{
    return text.size() == 1 && text.at(0).isSpace();
}

// The baseline most of the line's largest glyphs sit on. Smaller raised or lowered glyphs
// (superscripts, subscripts) are measured against it.
float mainBaseline(const fz_stext_line *line)
{
    float largest = 0;
    for (const fz_stext_char *c = line->first_char; c; c = c->next)
        largest = std::max(largest, c->size);
    // Votes per tenth of a point, each bucket remembering the first baseline that fell into it.
    std::map<long, std::pair<int, float>> votes;
    for (const fz_stext_char *c = line->first_char; c; c = c->next) {
        // Only glyphs within five percent of the largest size vote, which keeps small raised
        // digits from deciding the baseline. Spaces have no vote.
        if (c->size >= largest * 0.95f && c->c != ' ') {
            // Origins of 100.02 and 100.04 both round to bucket 1000 and count together; the
            // bucket keeps 100.02, the first one seen.
            auto &vote = votes.try_emplace(std::lround(c->origin.y * 10), 0, c->origin.y).first->second;
            ++vote.first;
        }
    }
    // A line made only of spaces collects no votes, so its first character supplies the baseline.
    if (votes.empty())
        return line->first_char ? line->first_char->origin.y : 0;
    // In a tie the first bucket wins, which is the one with the smallest y, so the highest on the
    // page.
    const auto best = std::max_element(votes.begin(), votes.end(),
                                       [](const auto &a, const auto &b) { return a.second.first < b.second.first; });
    return best->second.second;
}

// Underline: a line just below the glyph's baseline. Strike-through: a line around half the
// x-height above it. Both are measured in units of the glyph's size.
void markLines(const fz_stext_char *c, const std::vector<DrawnLine> &lines, TextAttributes &attributes)
{
    const float left = std::min(c->quad.ll.x, c->quad.ul.x);
    const float right = std::max(c->quad.lr.x, c->quad.ur.x);
    // The glyph's centre decides whether a line covers it, so a rule that merely touches the edge
    // of a neighbouring glyph does not mark it.
    const float centre = (left + right) / 2;
    // The lower limit of 1 keeps the division below defined for glyphs reported with size 0.
    const float size = std::max(c->size, 1.0f);
    for (const DrawnLine &line : lines) {
        if (centre < line.x0 || centre > line.x1)
            continue;
        // Positive means below the baseline, as y grows downwards. With size 10 and a baseline at
        // 100, a line at 101 gives 0.1 and underlines, and a line at 97 gives -0.3 and strikes
        // through. Different lines can set both on one glyph.
        const float below = (line.y - c->origin.y) / size;
        if (below >= -0.05f && below <= 0.22f)
            attributes.underlineStyle = 1;
        else if (below <= -0.12f && below >= -0.5f)
            attributes.strikethroughStyle = 1;
    }
}

// Makes one paragraph of each text block, joins its lines, and separates paragraphs with a
// newline. It reads fonts through ctx, so the caller must hold the mutex. It can throw, so it must
// never run inside an fz_try block.
StyledText styledTextFrom(fz_context *ctx, const fz_stext_page *page, const std::vector<DrawnLine> &lines)
{
    StyledText result;
    bool firstParagraph = true;
    for (const fz_stext_block *block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        std::vector<Glyph> paragraph;
        for (const fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
            if (!line->first_char)
                continue;
            // The baseline offset compares y positions, which says nothing about raised glyphs in
            // vertical or rotated lines; those keep the default offset.
            const bool horizontal = std::fabs(line->dir.y) < 0.01f;
            const float baseline = mainBaseline(line);
            if (!paragraph.empty()) {
                // Trailing blanks of the previous line go first, so the hyphen test sees the last
                // visible glyph and the join doesn't double the space.
                while (!paragraph.empty() && isBlank(paragraph.back().text))
                    paragraph.pop_back();
                const fz_stext_char *first = line->first_char;
                while (first && first->c == ' ')
                    first = first->next;
                // A word counts as divided when a letter and a hyphen end one line and a
                // lower-case letter starts the next: "exam-" and "ple" become "example", while
                // "A-" and "Z" become "A- Z". The size check comes first because the test reads
                // the glyph before the hyphen.
                const bool joinsWord = paragraph.size() >= 2 && isHyphen(paragraph.back().text)
                    && paragraph[paragraph.size() - 2].text.at(0).isLetter() && first
                    && QChar::isLower(static_cast<char32_t>(first->c));
                if (joinsWord)
                    paragraph.pop_back();
                else if (!paragraph.empty())
                    paragraph.push_back(Glyph{QStringLiteral(" "), paragraph.back().attributes});
            }
            for (const fz_stext_char *c = line->first_char; c; c = c->next) {
                const char32_t code = static_cast<char32_t>(c->c);
                Glyph glyph{QString::fromUcs4(&code, 1), {}};
                if (c->font)
                    glyph.attributes.font = FontTraits{fz_font_is_bold(ctx, c->font) != 0,
                                                       fz_font_is_italic(ctx, c->font) != 0};
                // The sign is turned round so that raised glyphs are positive: with a baseline of
                // 100, an origin of 96.04 gives 3.96, rounded to 4.0. Rounding to tenths keeps
                // tiny differences in position from producing different attributes.
                if (horizontal)
                    glyph.attributes.baselineOffset = std::round((baseline - c->origin.y) * 10) / 10;
                markLines(c, lines, glyph.attributes);
                paragraph.push_back(std::move(glyph));
            }
        }
        // An empty paragraph also counts as blank, because all_of is true for an empty range.
        const bool blank = std::all_of(paragraph.begin(), paragraph.end(),
                                       [](const Glyph &g) { return g.text.trimmed().isEmpty(); });
        if (blank)
            continue;
        // The newline takes the attributes of the text before it. last() has a run to return,
        // because firstParagraph is cleared only when a paragraph with visible text is about to be
        // appended.
        if (!firstParagraph)
            result.append(QStringLiteral("\n"), result.runs().last().attributes);
        firstParagraph = false;
        for (const Glyph &glyph : paragraph)
            result.append(glyph.text, glyph.attributes);
    }
    return result;
}

} // namespace

// --- PdfDocument ---------------------------------------------------------------------------------

PdfDocument::PdfDocument(std::shared_ptr<Context> context, Handle *handle)
    : m_context(std::move(context)), m_handle(handle)
{
}

// The lock is released at the end of the body, before the members are destroyed, so the mutex
// still exists at that moment even if this document is the last owner of the Context.
PdfDocument::~PdfDocument()
{
    std::lock_guard lock(m_context->mutex);
    pdf_drop_document(m_context->ctx, m_handle->doc);
    delete m_handle;
}

// Shared by open and openSibling, which differ only in the context they pass. Returns null when
// there is no usable context or the file can't be opened.
std::shared_ptr<PdfDocument> PdfDocument::openIn(std::shared_ptr<Context> context, const QString &filePath)
{
    if (!context->ctx)
        return nullptr;
    const QByteArray path = QFile::encodeName(filePath);
    pdf_document *doc = nullptr;
    {
        std::lock_guard lock(context->mutex);
        if (!openDocument(context->ctx, path.constData(), &doc))
            return nullptr;
    }
    return std::shared_ptr<PdfDocument>(new PdfDocument(std::move(context), new Handle{doc}));
}

std::shared_ptr<PdfDocument> PdfDocument::open(const QString &filePath)
{
    // Each call gets a fresh context, so documents opened this way don't block each other, but
    // they can't exchange pages through insertPage either.
    return openIn(std::make_shared<Context>(), filePath);
}

std::shared_ptr<PdfDocument> PdfDocument::openSibling(const QString &filePath) const
{
    return openIn(m_context, filePath);
}

// Starts a document with no pages in a context of its own. Pages come from files opened with
// openSibling on it, since insertPage demands the same context.
std::shared_ptr<PdfDocument> PdfDocument::create()
{
    auto context = std::make_shared<Context>();
    if (!context->ctx)
        return nullptr;
    pdf_document *doc = nullptr;
    {
        std::lock_guard lock(context->mutex);
        if (!createDocument(context->ctx, &doc))
            return nullptr;
    }
    return std::shared_ptr<PdfDocument>(new PdfDocument(std::move(context), new Handle{doc}));
}

int PdfDocument::pageCount() const
{
    std::lock_guard lock(m_context->mutex);
    return countPages(m_context->ctx, m_handle->doc);
}

std::optional<PdfPage> PdfDocument::page(int index) const
{
    fz_rect box{};
    {
        std::lock_guard lock(m_context->mutex);
        // The check and the read happen under one lock, so the page count can't change between
        // them through another thread.
        if (index < 0 || index >= countPages(m_context->ctx, m_handle->doc))
            return std::nullopt;
        if (!readMediaBox(m_context->ctx, m_handle->doc, index, &box))
            return std::nullopt;
    }
    // The two corners may come in either order; normalizing makes width and height non-negative,
    // which render needs for its size check.
    const QRectF mediaBox = QRectF(QPointF(box.x0, box.y0), QPointF(box.x1, box.y1)).normalized();
    // shared_from_this requires that a shared_ptr owns the document, as openIn and create arrange.
    return PdfPage(shared_from_this(), index, mediaBox);
}

bool PdfDocument::insertPage(const PdfDocument &source, int sourceIndex, int atIndex)
{
    // MuPDF objects can't be mixed between separate contexts, and a document can't be its own
    // source. Because the contexts match, the single lock below covers both documents.
    if (source.m_context != m_context || &source == this)
        return false;
    std::lock_guard lock(m_context->mutex);
    return graftPage(m_context->ctx, m_handle->doc, atIndex, source.m_handle->doc, sourceIndex) != 0;
}

QByteArray PdfDocument::dataRepresentation() const
{
    std::lock_guard lock(m_context->mutex);
    fz_buffer *buffer = nullptr;
    if (!writeDocument(m_context->ctx, m_handle->doc, &buffer))
        return {};
    unsigned char *data = nullptr;
    const size_t size = fz_buffer_storage(m_context->ctx, buffer, &data);
    // The storage still belongs to the buffer, so the bytes are copied before the buffer is
    // dropped.
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    fz_drop_buffer(m_context->ctx, buffer);
    return bytes;
}

bool PdfDocument::writeToFile(const QString &filePath) const
{
    // An empty array means that writing failed, so the target file is not touched.
    const QByteArray bytes = dataRepresentation();
    if (bytes.isEmpty())
        return false;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only here. Each earlier return
    // leaves an existing file as it was.
    return file.commit();
}

// --- PdfPage -------------------------------------------------------------------------------------

std::optional<QString> PdfPage::plainText() const
{
    // Taken from the styled text, so both forms have the same characters, joined words and
    // paragraph breaks. Absent means the extraction failed, whereas a page without text gives an
    // empty string.
    std::optional<StyledText> styled = styledText();
    if (!styled)
        return std::nullopt;
    return styled->string();
}

std::optional<StyledText> PdfPage::styledText() const
{
    PdfDocument::Context &context = *m_document->m_context;
    std::lock_guard lock(context.mutex);
    std::vector<DrawnLine> lines;
    fz_stext_page *text = nullptr;
    const int ok = extractText(context.ctx, m_document->m_handle->doc, m_index, &lines, &text);
    std::optional<StyledText> result;
    if (ok) {
        // An exception from the conversion is caught so that the text page below is still dropped;
        // the caller then gets no text, as after a failed extraction.
        try {
            result = styledTextFrom(context.ctx, text, lines);
        } catch (...) {
            result.reset();
        }
    }
    // After a failed extraction text is null, which this call accepts.
    fz_drop_stext_page(context.ctx, text);
    // Decoded resources are not kept: a long document would otherwise fill the store page by page.
    fz_empty_store(context.ctx);
    return result;
}

QImage PdfPage::render(double dpi) const
{
    // PDF units are 1/72 inch, so 144 dpi gives a scale of 2.
    const double scale = dpi / 72.0;
    // Written as a negated comparison so that a NaN resolution is refused along with zero and
    // negative sizes.
    if (!(m_mediaBox.width() * scale > 0) || !(m_mediaBox.height() * scale > 0))
        return {};
    PdfDocument::Context &context = *m_document->m_context;
    std::lock_guard lock(context.mutex);
    fz_pixmap *pixmap = nullptr;
    if (!renderPixmap(context.ctx, m_document->m_handle->doc, m_index, static_cast<float>(scale), &pixmap))
        return {};
    QImage image;
    // Three components per pixel are what Format_RGB888 describes; a pixmap of another shape
    // leaves the image null.
    if (pixmap->n == 3 && pixmap->w > 0 && pixmap->h > 0) {
        const QImage view(pixmap->samples, pixmap->w, pixmap->h, static_cast<qsizetype>(pixmap->stride),
                          QImage::Format_RGB888);
        // The view only borrows the pixmap's samples, so the pixels must be copied before the
        // pixmap is dropped.
        image = view.copy();
    }
    fz_drop_pixmap(context.ctx, pixmap);
    fz_empty_store(context.ctx);
    return image;
}
