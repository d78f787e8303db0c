// The entry point of `folion`: the process's console, its arguments and Ctrl-C.
#include <clocale>
#include <csignal>

#include "cli/Console.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

// The first Ctrl-C asks the run to stop cleanly; a second one ends the process at once.
extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
    std::signal(SIGINT, SIG_DFL);
}

class ProcessConsole : public folion::Console {
public:
    void Write(platform::Stream stream, const folion::WideText& text) override {
        platform::writeConsole(stream, text.view());
    }
    bool IsTerminal(platform::Stream stream) override { return platform::isTerminal(stream); }
    bool Interrupted() override { return g_interrupted != 0; }
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::signal(SIGINT, OnInterrupt);
    std::vector<folion::WideText> arguments;
    for (std::u16string& argument : platform::commandLineArguments(argc, argv))
        arguments.emplace_back(std::move(argument));
    ProcessConsole console;
    return folion::RunFolionCommand(arguments, console);
}
