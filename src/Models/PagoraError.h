#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every error Pagora throws. The description is looked up when it is asked for, so it
// follows the interface language of the running process.
class PagoraError : public std::exception
{
public:
    // The text shown to the user. Errors that carry no localized description return a generic one.
    virtual QString localizedDescription() const = 0;

    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};
