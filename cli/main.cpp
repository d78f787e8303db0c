// The entry point of `folion`: the process's console, its arguments and Ctrl-C.
#include <clocale>

#include "cli/Console.h"

namespace {

class ProcessConsole : public folion::Console {
public:
    void Write(platform::Stream stream, const folion::WideText& text) override {
        platform::writeConsole(stream, text.view());
    }
    bool IsTerminal(platform::Stream stream) override { return platform::isTerminal(stream); }
    bool Interrupted() override { return platform::stopRequested(); }
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // The first Ctrl-C (or SIGTERM, SIGHUP, a broken pipe) asks the run to stop cleanly; a
    // second one ends the process at once, still without leaving the temporary file behind.
    platform::catchStopRequests();
    std::vector<folion::WideText> arguments;
    for (std::u16string& argument : platform::commandLineArguments(argc, argv))
        arguments.emplace_back(std::move(argument));
    ProcessConsole console;
    return folion::RunFolionCommand(arguments, console);
}
