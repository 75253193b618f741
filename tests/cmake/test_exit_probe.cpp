// A test program that ends each way the test runner (run_test_program.sh) tells apart, chosen by
// the environment: EXIT_PROBE_FAIL=1 fails its test; EXIT_PROBE_END picks what happens after the
// tests ran: "tracer" exits as LeakSanitizer does when its tracer crashes, "tracer-once" does so
// only while the file EXIT_PROBE_MARK does not exist yet (and creates it), "leak" loses memory for
// LeakSanitizer to report, "crash" dies of a segmentation fault, "type-mismatch" deletes an object
// through a base without a virtual destructor (AddressSanitizer's new-delete-type-mismatch).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Written as LeakSanitizer writes it when its stop-the-world tracer crashes, exit status included.
[[noreturn]] void exitLikeACrashedTracer()
{
    const int pid = int(getpid());
    std::fprintf(stderr, "Tracer caught signal 11: addr=0x0 pc=0x7f0000001000 sp=0x7f0000002000\n");
    std::fprintf(stderr, "==%d==LeakSanitizer has encountered a fatal error.\n", pid);
    std::fprintf(stderr, "==%d==HINT: For debugging, try setting environment variable "
                         "LSAN_OPTIONS=verbosity=1:log_threads=1\n", pid);
    std::fprintf(stderr, "==%d==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)\n", pid);
    std::fflush(stderr);
    _exit(1);
}

void *volatile lostBlock = nullptr;

void loseMemory()
{
    lostBlock = std::malloc(1337);
    lostBlock = nullptr;
}

// No virtual destructor: deleting a Circle through a Shape frees it with the size of a Shape.
struct Shape
{
    int kind = 0;
};

struct Circle : Shape
{
    double centreAndRadius[3] = {};
};

void deleteThroughTheWrongType()
{
    Shape *volatile shape = new Circle;
    delete shape;
}

}  // namespace

TEST(ExitProbe, RunsItsTest)
{
    EXPECT_NE(environment("EXIT_PROBE_FAIL"), "1");
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const std::string end = environment("EXIT_PROBE_END");
    if (end == "tracer")
        exitLikeACrashedTracer();
    if (end == "tracer-once") {
        const std::string mark = environment("EXIT_PROBE_MARK");
        if (access(mark.c_str(), F_OK) != 0) {
            if (FILE *file = std::fopen(mark.c_str(), "w"))
                std::fclose(file);
            exitLikeACrashedTracer();
        }
    }
    if (end == "leak")
        loseMemory();
    if (end == "type-mismatch")
        deleteThroughTheWrongType();
    if (end == "crash")
        std::raise(SIGSEGV);
    return result;
}
