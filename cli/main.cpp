// The entry point of `folion`: the process's console, its arguments and Ctrl-C.
#include <clocale>

#include "cli/Console.h"

namespace folion {
namespace {

class ProcessConsole : public Console {
public:
    void Write(platform::Stream stream, const WideText& text) override {
        platform::writeConsole(stream, text.view());
    }
    bool IsTerminal(platform::Stream stream) override { return platform::isTerminal(stream); }
    bool Interrupted() override { return platform::stopRequested(); }
};

int RunProcess(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    platform::shareHeapsAmongThreads();
    // The first Ctrl-C (or SIGTERM, SIGHUP, a broken pipe) asks the run to stop cleanly; a
    // second one ends the process at once, still without leaving the temporary file behind.
    platform::catchStopRequests();
    std::vector<WideText> arguments;
    for (std::u16string& argument : platform::commandLineArguments(argc, argv))
        arguments.emplace_back(std::move(argument));
    ProcessConsole console;
    return RunFolionCommand(arguments, console);
}

}  // namespace
}  // namespace folion

int main(int argc, char** argv) { return folion::RunProcess(argc, argv); }
