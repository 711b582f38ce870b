#pragma once

#include "Platform/TextRecognizer.h"

#include <QStringList>

#include <functional>

// A recognizer that answers as a test script says and records what it was asked.
class FakeTextRecognizer final : public TextRecognizer
{
public:
    QStringList supported;
    bool supportedThrows = false;
    std::function<void(const Completion &)> script; // how `perform` reports; empty: no lines

    mutable int supportedCalls = 0;
    int performCalls = 0;
    QStringList lastLanguages;

    QStringList supportedLanguages() const override
    {
        ++supportedCalls;
        if (supportedThrows) {
            throw TextRecognitionError(QStringLiteral("cannot tell"));
        }
        return supported;
    }

    void perform(const QImage &, const QStringList &languages, const Completion &completion) override
    {
        ++performCalls;
        lastLanguages = languages;
        if (script) {
            script(completion);
        } else {
            completion({}, nullptr);
        }
    }
};
