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
// server's own text (ORA-nnnnn: ...), unchanged. The dialect's number is
// read from the text once, when the error is made: callers ask Code(), never
// the text, which the server words as it likes.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(std::string message) : Exception(std::move(message)), code_(CodeOf(Message())) {}
    // 1017 for "ORA-01017: ..."; 0 for a text that does not begin with a number of the dialect.
    int Code() const noexcept { return code_; }

    static int CodeOf(const std::string& text) noexcept
    {
        if (text.size() < 9 || text.compare(0, 4, "ORA-") != 0)
            return 0;
        int code = 0;
        for (std::size_t i = 4; i < 9; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return 0;
            code = code * 10 + (text[i] - '0');
        }
        return code;
    }

private:
    int code_;
};

// Misuse of an object in its current state (a closed data set, a missing field).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

} // namespace korva
