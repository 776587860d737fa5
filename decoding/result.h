// SPDX-License-Identifier: MIT
#pragma once

// How every layer above the format readers says that something failed: a Failure (what kind of
// failure, and the reason in words) or a Result<T> (a T, or the Failure there is instead), and the
// one rule that turns a reason into the sentence the user reads.

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace tessik::decoding {

// Why something could not be done.
//
// The reason is a phrase that completes "Cannot read "<file>": ...", starting in lower case and
// without a final full stop (e.g. "the file is truncated (pixel data ends after 12 of 40 rows)"),
// until about() names the file it concerns. A failure that concerns no file (a canvas too large
// at this scale, say) holds a whole sentence as its reason and never names a file.
class Failure
{
public:
    enum class Kind {
        Refused, // the input is damaged, of no kind Tessik reads, or beyond a limit
        NoMemory, // the memory it needed was not there: it may succeed with more memory
        Io, // the system would not open, read or write a file
        Stopped, // a stop was asked for before it was done
    };

    Failure(Kind kind, QString reason)
        : m_kind(kind)
        , m_reason(std::move(reason))
    {
    }
    static Failure refused(QString reason) { return Failure(Kind::Refused, std::move(reason)); }
    static Failure noMemory(QString reason) { return Failure(Kind::NoMemory, std::move(reason)); }
    static Failure io(QString reason) { return Failure(Kind::Io, std::move(reason)); }
    static Failure stopped() { return Failure(Kind::Stopped, QString()); }

    Kind kind() const { return m_kind; }
    bool isNoMemory() const { return m_kind == Kind::NoMemory; }
    bool isStopped() const { return m_kind == Kind::Stopped; }
    const QString &reason() const { return m_reason; }

    // The same failure as the user meets it when `verb` ("read", "write"...) was done to the file
    // at `path`. A failure that names its file already keeps the file it names.
    Failure about(const QString &verb, const QString &path) const;

    // The sentence for the user: `Cannot <verb> "<file>": <reason>.` (the file in the platform's
    // notation) once about() named the file, else the reason as it is.
    QString message() const;

private:
    Kind m_kind;
    QString m_reason;
    QString m_verb; // empty until about()
    QString m_path;
};

// "Cannot <verb> "<file>": <reason>." with the file in the platform's own notation: the rule
// Failure::message() follows, for the callers that have a reason phrase and no Failure.
QString fileError(const QString &verb, const QString &path, const QString &reason);

// A value of T, or the Failure that stands in its place. value() and failure() may be asked for
// only when ok() says they are there (the other throws std::bad_variant_access).
template<typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Result(Failure failure)
        : m_state(std::in_place_index<1>, std::move(failure))
    {
    }

    bool ok() const { return m_state.index() == 0; }

    T &value() & { return std::get<0>(m_state); }
    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }

    const Failure &failure() const { return std::get<1>(m_state); }

    // The failure's message, or nothing when there is a value: for test output and logs.
    QString errorMessage() const { return ok() ? QString() : failure().message(); }

private:
    std::variant<T, Failure> m_state;
};

// Something done, or the Failure that kept it from being done: made without a failure, it is done.
template<> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure)
        : m_failure(std::move(failure))
    {
    }

    bool ok() const { return !m_failure.has_value(); }
    const Failure &failure() const { return m_failure.value(); }
    QString errorMessage() const { return ok() ? QString() : failure().message(); }

private:
    std::optional<Failure> m_failure;
};

} // namespace tessik::decoding
