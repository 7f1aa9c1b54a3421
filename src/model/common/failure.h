#pragma once

#include <QString>
#include <optional>
#include <utility>

// What went wrong, or nothing: the one answer of everything that can fail
// for a reason the user is told (options, the files the report reads,
// files saved). The reason is German and whole, ready to be shown; a
// caller may put more before it, such as the file's name.
//
//   Failure read(…);                 if (const Failure failed = read(…))
//                                        return usageError(failed.why());
//   Result<Baseline> ReadBaseline(…); if (!read.ok()) return read.failure();
//                                     use(*read);

// Where in a text read a failure lies, from 1; 0 where it is not known.
struct TextPlace {
    int line = 0;
    int column = 0;
};

class [[nodiscard]] Failure
{
public:
    // Nothing went wrong.
    Failure() = default;
    // Something did, for this reason (never empty), at a place in the text read.
    explicit Failure(QString why, TextPlace place = {});

    // True when something went wrong.
    explicit operator bool() const { return m_failed; }
    const QString &why() const { return m_why; }
    TextPlace place() const { return m_place; }

    // The same failure told after `context` ("Die Budgetdatei 'b.json', "),
    // at the same place; nothing stays nothing.
    Failure after(const QString &context) const;

private:
    QString m_why;
    TextPlace m_place;
    bool m_failed = false;
};

// A value, or what kept it from being made.
template <typename T> class [[nodiscard]] Result
{
public:
    // Both read as what a function returns: `return budgets;`, `return Failure(…);`.
    Result(T value) // NOLINT(google-explicit-constructor)
        : m_value(std::move(value))
    {}
    Result(Failure failure) // NOLINT(google-explicit-constructor)
        : m_failure(std::move(failure))
    {
        Q_ASSERT(m_failure);
    }

    bool ok() const { return m_value.has_value(); }
    const Failure &failure() const { return m_failure; }

    // The value; only when ok().
    T &operator*() { return *m_value; }
    const T &operator*() const { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }

private:
    std::optional<T> m_value;
    Failure m_failure;
};
