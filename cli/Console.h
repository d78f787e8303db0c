// Where the command writes: the process's standard streams, or a test's buffers.
#pragma once

#include "frontend/Messages.h"
#include "platform/platform.h"
#include "text/WideText.h"

namespace folion {

class Console {
public:
    virtual ~Console() = default;
    virtual void Write(platform::Stream stream, const WideText& text) = 0;
    virtual bool IsTerminal(platform::Stream stream) = 0;
    // True once the user has pressed Ctrl-C.
    virtual bool Interrupted() { return false; }
    // The language the user reads, from the locale's variables, as command-line programs take it.
    virtual Language MessageLanguage() { return LanguageOfEnvironment(); }
};

// Runs `folion` with the arguments after the program name; returns the exit status.
int RunFolionCommand(const std::vector<WideText>& arguments, Console& console);

}  // namespace folion
