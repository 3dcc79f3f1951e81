// SPDX-License-Identifier: MIT
// Runs a fuzz target over files and directories of inputs, once each, so
// that a corpus can be replayed without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Hands the bytes of each file named on the command line, or found below a named directory, to the
// linked-in target within this one process. The target's return value is ignored, so a failing
// input shows by ending the process before the final count is printed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

static void run_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

int main(int argc, char **argv)
{
    // The weak declaration gives a null address when a target defines no initializer. The call
    // comes before argv is read because it may change both arguments.
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int count = 0;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    run_file(entry.path());
                    count++;
                }
            }
        } else {
            run_file(arg);
            count++;
        }
    }
    std::printf("%d inputs ran clean\n", count);
    return 0;
}
