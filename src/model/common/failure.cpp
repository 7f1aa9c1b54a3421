/*
 * Builds failures with a non-empty reason and a place, and puts context before a failed one's
 * reason.
 */
#include "model/common/failure.h"

Failure::Failure(QString why, TextPlace place)
    : m_why(std::move(why))
    , m_place(place)
    , m_failed(true)
{
    Q_ASSERT(!m_why.isEmpty());
}

Failure Failure::after(const QString &context) const
{
    return m_failed ? Failure(context + m_why, m_place) : Failure();
}
