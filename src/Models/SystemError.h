#pragma once

#include "PagoraError.h"

#include <QString>

// A failure reported by the operating system or a library (a file that cannot be written, a
// program that cannot be started). Its description is the system's own text, shown as it is.
class SystemError final : public PagoraError
{
public:
    explicit SystemError(QString description) : m_description(std::move(description)) {}

    QString localizedDescription() const override { return m_description; }

private:
    QString m_description;
};
