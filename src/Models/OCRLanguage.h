#pragma once

#include <QString>

// A text-recognition language the application knows. Its code is the form in which the OCR
// language setting stores it and the name of its Tesseract file ("<code>.traineddata").
struct OCRLanguage {
    QString code;
    QString visionCode;  // language tag of the recognizer
    QString displayName; // German in every interface language
    bool bundled = false; // ships with the application

    QString id() const { return code; }

    friend bool operator==(const OCRLanguage &, const OCRLanguage &) = default;
};
