/*
 * Builds the conversion stages that carry data, compares stages and turns conversion errors into
 * text. Each factory fills only the fields that belong to its kind and leaves the others at their
 * defaults, so equality can look at those fields alone.
 */
#include "DocumentModels.h"

#include "LocalizationManager.h"
#include "TextUtils.h"

ConversionStage ConversionStage::done(const QList<QUrl> &files)
{
    ConversionStage stage(Kind::done);
    stage.m_files = files;
    return stage;
}

ConversionStage ConversionStage::failed(const QString &message)
{
    ConversionStage stage(Kind::failed);
    stage.m_message = message;
    return stage;
}

ConversionStage ConversionStage::counter(Kind kind, int current, int total)
{
    ConversionStage stage(kind);
    stage.m_current = current;
    stage.m_total = total;
    return stage;
}

bool operator==(const ConversionStage &a, const ConversionStage &b)
{
    if (a.m_kind != b.m_kind) {
        return false;
    }
    switch (a.m_kind) {
    case ConversionStage::Kind::extractingText:
    case ConversionStage::Kind::runningOCR:
    case ConversionStage::Kind::refiningWithAI:
        // Page 2 of 5 differs from page 3 of 5, so a comparison notices each step of progress.
        return a.m_current == b.m_current && a.m_total == b.m_total;
    case ConversionStage::Kind::done:
        return a.m_files == b.m_files;
    case ConversionStage::Kind::failed:
        return a.m_message == b.m_message;
    case ConversionStage::Kind::idle:
    case ConversionStage::Kind::loading:
    case ConversionStage::Kind::buildingDocx:
    case ConversionStage::Kind::cancelled:
        return true;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new kind is left out.
    return true;
}

QString ConversionError::errorDescription() const
{
    return errorDescription(LocalizationManager::shared());
}

QString ConversionError::errorDescription(const LocalizationManager &texts) const
{
    switch (m_kind) {
    case Kind::toolsMissing:
        return Text::format(texts.t(L::error_tools_missing), {m_payload});
    case Kind::pythonFailed:
        return Text::format(texts.t(L::error_docx_generation_failed), {m_payload});
    case Kind::unsupportedFile:
        // This kind and the next carry an empty payload, so their text is used without formatting.
        return texts.t(L::error_unsupported_file);
    case Kind::noContentExtracted:
        return texts.t(L::error_no_content_extracted);
    }
    return {};
}
