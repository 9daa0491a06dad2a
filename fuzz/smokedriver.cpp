// Runs a libFuzzer harness without libFuzzer: every file of the seed folders, then a fixed
// number of deterministic mutations of them. A broken harness check or a sanitizer report ends
// the run with a failure. Usage: DRIVER [--runs N] [--max-len N] SEED_FOLDER_OR_FILE...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by the harness this driver is linked with; the C linkage has to match for the linker to
// find it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// Pieces the parsers look for, so mutations reach their branches quickly.
const char *const Tokens[] = {
    "\r",       "\n",        "\r\n",       "=",          "[",         "]",          "/",
    "//",       " x ",       "-",          ":",          ",",         ".",          "0x",
    "\"",       "'",         "\xEF\xBB\xBF", "\xC3\xA9", "\xF0\x9F\x8E\xAC", "\xFF", "Duration: ",
    "start: ",  "Stream #0:0: ", "Video: ", "fps",       "tbr",       "Input #0",   "Output #0",
    "Stream mapping:", "frame=", "fps=",   "size=",      "time=",     "speed=",     "00:01:05.40",
    "Multiple frames in a packet from stream 0", "2147483648", "-2147483649", "1e308", "99999:99:99",
};

// A xorshift generator: the same seed gives the same sequence, so a failing run can be repeated
// with the same build and seed files. The seed must not be zero, as the shifts and XORs would keep
// the state at zero.
class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // A number from 0 to n - 1. For n == 0 it gives 0 without drawing, so the result is no valid
    // index then.
    size_t below(size_t n) { return n == 0 ? 0 : size_t(next() % n); }

private:
    uint64_t m_state;
};

// Applies one to eight random edits in place. seeds must not be empty, as the splice picks from
// it. The data may outgrow maxLen between edits; it is cut once at the end.
void mutate(Bytes &data, const std::vector<Bytes> &seeds, Random &random, size_t maxLen)
{
    const size_t steps = 1 + random.below(8);
    for (size_t step = 0; step < steps; ++step) {
        // Drawn anew for each step, as the one before may have changed the size. It can equal the
        // size, which makes an insertion an append.
        const size_t at = random.below(data.size() + 1);
        switch (random.below(7)) {
        case 0: // flip a bit
            if (!data.empty())
                data[random.below(data.size())] ^= uint8_t(1u << random.below(8));
            break;
        case 1: // a random byte
            data.insert(data.begin() + long(at), uint8_t(random.next()));
            break;
        case 2: { // a token
            const char *token = Tokens[random.below(std::size(Tokens))];
            data.insert(data.begin() + long(at), token, token + std::strlen(token));
            break;
        }
        case 3: { // erase a range
            // Limits the range to what follows at: with 10 bytes, at 8 and a drawn length of 5,
            // min(2, 5) erases the last two. At the end of the data nothing is erased.
            const size_t n = std::min(data.size() - std::min(at, data.size()), 1 + random.below(64));
            data.erase(data.begin() + long(at), data.begin() + long(at + n));
            break;
        }
        case 4: { // repeat a range
            if (data.empty())
                break;
            const size_t from = random.below(data.size());
            const size_t n = 1 + random.below(std::min<size_t>(data.size() - from, 256));
            // Copied out first, because inserting a vector's own range into itself is not allowed.
            // "abc" with from 1, n 2, at 0 and two repeats becomes "bcbcabc".
            const Bytes piece(data.begin() + long(from), data.begin() + long(from + n));
            for (size_t times = 1 + random.below(4); times > 0; --times)
                data.insert(data.begin() + long(at), piece.begin(), piece.end());
            break;
        }
        case 5: { // splice in part of another seed
            const Bytes &other = seeds[random.below(seeds.size())];
            if (other.empty())
                break;
            const size_t from = random.below(other.size());
            // At least one byte and at most the rest of the seed. It may be the seed data began
            // as, which is harmless since data is a separate copy.
            const size_t n = 1 + random.below(other.size() - from);
            data.insert(data.begin() + long(at), other.begin() + long(from), other.begin() + long(from + n));
            break;
        }
        default: // a digit run
            // One digit repeated up to twelve times; ten nines are already too large for a 32-bit
            // integer.
            data.insert(data.begin() + long(at), 1 + random.below(12), uint8_t('0' + random.below(10)));
            break;
        }
    }
    if (data.size() > maxLen)
        data.resize(maxLen);
}

Bytes readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv)
{
    long runs = 2000;
    size_t maxLen = 16384;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given as the last word has no value and falls through to the path checks
        // below.
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atol(argv[++i]);
        } else if (arg == "--max-len" && i + 1 < argc) {
            maxLen = size_t(std::atol(argv[++i]));
        } else if (std::filesystem::is_directory(arg)) {
            // Only the files directly in the folder are taken; subfolders are not entered.
            for (const auto &entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else if (std::filesystem::is_regular_file(arg)) {
            files.emplace_back(arg);
        } else {
            std::fprintf(stderr, "no such seed file or folder: %s\n", arg.c_str());
            return 2;
        }
    }
    // Directory order is unspecified, and the mutations pick seeds by index, so sorting keeps a
    // run repeatable.
    std::sort(files.begin(), files.end());
    // The loops below index into the seeds and need at least one.
    if (files.empty()) {
        std::fprintf(stderr, "no seed inputs\n");
        return 2;
    }

    std::vector<Bytes> seeds;
    for (const auto &file : files) {
        seeds.push_back(readFile(file));
        // Seeds run whole, without the maxLen cut. A failed check aborts the process, so going on
        // means this input passed.
        LLVMFuzzerTestOneInput(seeds.back().data(), seeds.back().size());
    }
    Random random(0x9E3779B97F4A7C15ull);
    for (long run = 0; run < runs; ++run) {
        // A fresh copy each time: mutations do not build on one another, and the seeds stay intact
        // for splicing.
        Bytes data = seeds[random.below(seeds.size())];
        mutate(data, seeds, random, maxLen);
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::printf("%zu seed inputs and %ld mutations passed\n", seeds.size(), runs);
    return 0;
}
