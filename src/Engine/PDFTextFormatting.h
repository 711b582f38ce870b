#pragma once

#include "Models/TextBlock.h"
#include "Platform/StyledText.h"

#include <QList>

// Paragraph blocks from the styled text of a PDF page's text layer.
namespace PDFTextFormatting {

// One left-aligned body block per paragraph (every line break ends one) that is not blank after
// trimming white space and line breaks. Each block takes the bold, italic, underline,
// strike-through, superscript (baseline offset above 1 pt) and subscript (below -1 pt) of the
// paragraph's longest attribute run; of equally long runs the first wins. Never fails.
QList<TextBlock> buildBlocks(const StyledText &text);

} // namespace PDFTextFormatting
