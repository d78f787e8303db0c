// The `folion` process itself, ended from outside while a run is under way: SIGTERM, SIGHUP, a
// reader that goes away (SIGPIPE) and a second Ctrl-C must all leave no temporary file behind,
// and the last good dictionary source text as it was.
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/e2e/Fixture.h"

namespace folion::e2e {
namespace {

// A page whose every line links to a missing page: with -v each link is a warning line, enough
// of them to fill a pipe that nobody reads, so the run waits, under way, for the test to act.
std::string PageOfMissingLinks() {
    std::string page = "<title>Links</title>\n<body>\n";
    for (int i = 0; i < 4000; ++i)
        page += "<a href=\"missing-" + std::to_string(i) + ".html\">m</a>\n";
    return page;
}

class RunningCommand {
public:
    explicit RunningCommand(const std::string& source, const char* option = "-v") {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 2);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            close(fds[0]);
            close(fds[1]);
            execl(FOLION_COMMAND, FOLION_COMMAND, "-v", option, source.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_stderr = fds[0];
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
    ~RunningCommand() {
        if (m_stderr >= 0) close(m_stderr);
        if (m_pid > 0 && !m_waited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // True once the run has begun writing its warnings.
    bool WaitForOutput() {
        pollfd readable{m_stderr, POLLIN, 0};
        return poll(&readable, 1, 20000) == 1;
    }
    void Signal(int signal) { kill(m_pid, signal); }
    void StopReading() {
        close(m_stderr);
        m_stderr = -1;
    }
    void ReadToEnd() {
        char buffer[65536];
        while (m_stderr >= 0 && read(m_stderr, buffer, sizeof buffer) > 0) {
        }
    }
    // The exit status, or -1 when the process did not exit by itself.
    int Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_waited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_stderr = -1;
    bool m_waited = false;
};

TEST(SignalTest, EndingTheProcessLeavesNoTemporaryFileAndKeepsTheLastGoodOutput) {
    Workspace workspace;
    workspace.Write({{"site/links.html", "<title>Old</title>"}});
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    workspace.Write({{"site/links.html", PageOfMissingLinks()}});

    enum class How { Term, Hangup, ReaderGone, SecondInterrupt };
    for (How how : {How::Term, How::Hangup, How::ReaderGone, How::SecondInterrupt}) {
        SCOPED_TRACE(static_cast<int>(how));
        RunningCommand command(workspace.Typed("site"));
        ASSERT_TRUE(command.WaitForOutput());
        // Let the warnings fill the pipe: the run is then waiting in the middle of the page.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(workspace.Names("mdxData/txt").size(), 2u) << "a temporary file beside";

        switch (how) {
            case How::Term:
                command.Signal(SIGTERM);
                command.ReadToEnd();
                break;
            case How::Hangup:
                command.Signal(SIGHUP);
                command.ReadToEnd();
                break;
            case How::ReaderGone:
                command.StopReading();
                break;
            case How::SecondInterrupt:
                // The first asks for a clean stop, which waits for the blocked write; the second
                // ends the process at once.
                command.Signal(SIGINT);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                command.Signal(SIGINT);
                break;
        }

        EXPECT_EQ(command.Wait(), 130);
        EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
        EXPECT_EQ(workspace.OutputBytes(), good);
    }
}

// With --mdx the dictionary is read and packed while the run goes on, into scratch files of its
// own beside the run's temporary file: a second Ctrl-C must take them all with it.
TEST(SignalTest, ASecondInterruptDuringADictionaryRunLeavesNoScratchFile) {
    Workspace workspace;
    workspace.Write({{"site/links.html", "<title>Old</title>"}, {"site/a.png", "picture"}});
    ASSERT_EQ(workspace.Convert("site").status, 0);
    const std::string good = workspace.OutputBytes();
    workspace.Write({{"site/links.html", PageOfMissingLinks()}});

    RunningCommand command(workspace.Typed("site"), "--mdx");
    ASSERT_TRUE(command.WaitForOutput());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GT(workspace.Names("mdxData/txt").size(), 2u) << "the build's scratch files beside";
    command.Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    command.Signal(SIGINT);

    EXPECT_EQ(command.Wait(), 130);
    EXPECT_EQ(workspace.Names("mdxData/txt"), std::vector<std::string>{"coverted.txt"});
    EXPECT_EQ(workspace.Names("mdxData"), (std::vector<std::string>{"data", "txt"}));
    EXPECT_EQ(workspace.OutputBytes(), good);
}

}  // namespace
}  // namespace folion::e2e

#endif  // _WIN32
