#pragma once
// Failures that end the handler in which they happen. One place catches them and hands the text
// to the error report.

#include "core/base/error_texts.h"
#include "core/base/opening_trouble.h"

#include <stdexcept>
#include <string>

namespace tablelink {

class StationError : public std::runtime_error {
public:
    explicit StationError(std::string text) : std::runtime_error(std::move(text)) {}
    std::string text() const { return what(); }
};

// A server or a client that could not open, with what the system said of the cause.
class OpeningError : public StationError {
public:
    OpeningError(std::string text, OpeningTrouble trouble)
        : StationError(std::move(text)), m_trouble(std::move(trouble)) {}
    const OpeningTrouble& trouble() const { return m_trouble; }

private:
    OpeningTrouble m_trouble;
};

class IndexError : public StationError {
public:
    explicit IndexError(int index) : StationError(indexOutOfRangeText(index)) {}
};

class NotIntegerError : public StationError {
public:
    explicit NotIntegerError(std::string_view text) : StationError(notIntegerText(text)) {}
};

class LineTooLongError : public StationError {
public:
    explicit LineTooLongError(std::size_t maxBytes) : StationError(lineTooLongText(maxBytes)) {}
};

} // namespace tablelink
