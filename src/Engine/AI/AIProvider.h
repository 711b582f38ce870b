#pragma once

#include <QCoroTask>
#include <QString>

// A language model the refinement pass and the connection test talk to: one stateless request
// of a system prompt and a user prompt, answered with the model's text. Implementations are
// immutable values; each call stands alone (no history, no retries, no caching).
class AIProvider
{
public:
    virtual ~AIProvider() = default;

    // How many text blocks the refinement pass puts into one request.
    virtual int maxBlocksPerRequest() const = 0;
    // True when the model is trusted with recognition typos only; the pass then preselects blocks.
    virtual bool fixesOCRTyposOnly() const = 0;

    // Fails with AIProviderError, AITransportError or JSONReadError.
    virtual QCoro::Task<QString> complete(QString systemPrompt, QString userPrompt) const = 0;
};
