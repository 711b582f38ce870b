/*
 * Adapts the translated error description to the C string that what() returns.
 */
#include "PagoraError.h"

const char *PagoraError::what() const noexcept
{
    try {
        // Kept in a member so the returned pointer outlives this call; the next call replaces it.
        m_what = localizedDescription().toUtf8();
    } catch (...) {
        return "PagoraError";
    }
    return m_what.constData();
}
