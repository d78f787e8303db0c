// The failures of the text layer. They stand for the platform framework's exceptions of the
// same names: an invalid argument, and a file operation that failed with a cause.
#pragma once

#include <stdexcept>

#include "text/WideText.h"

namespace folion {

class CInvalidArgException : public std::invalid_argument {
public:
    explicit CInvalidArgException(const char* what) : std::invalid_argument(what) {}
};

class CFileException : public std::runtime_error {
public:
    // The causes that the text file raises.
    enum Cause { none = 0, genericException = 1, diskFull = 13 };

    CFileException(int cause, int osError, WideText fileName)
        : std::runtime_error("file error"),
          m_cause(cause),
          m_lOsError(osError),
          m_strFileName(std::move(fileName)) {}

    int m_cause;
    int m_lOsError;
    WideText m_strFileName;
};

}  // namespace folion
