#pragma once
// The module's exception base and the few kinds the windows tell apart.
#include <stdexcept>
#include <string>

namespace korva {

// Base of every exception the module raises on purpose. Handlers of the
// application object treat anything derived from it as "reportable".
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A validation already told the user what was wrong: end the command quietly.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }

// Text that does not read as the number or date it should be.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Every error that comes back from the database server; the message is the
// server's own text (ORA-nnnnn: ...), unchanged.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Misuse of an object in its current state (a closed data set, a missing field).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

} // namespace korva
