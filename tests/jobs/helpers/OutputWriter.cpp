// A stand-in archiver for the output-capture tests and benchmark. Modes:
//   lines N    writes the lines 0 to N-1, each with CR LF, as fast as it can
//   hostile    writes what a broken program might: zero bytes, binary bytes, a line of 4 MiB,
//              line feeds without carriage returns, and a last line without a line end

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void writeAll(const std::string &bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(1, bytes.data() + written, bytes.size() - written);
        if (count <= 0)
            std::exit(100);
        written += static_cast<std::size_t>(count);
    }
}

void writeLines(long count)
{
    std::string block;
    for (long line = 0; line < count; ++line) {
        block += std::to_string(line);
        block += "\r\n";
        if (block.size() >= 64 * 1024) {
            writeAll(block);
            block.clear();
        }
    }
    writeAll(block);
}

void writeHostile()
{
    writeAll(std::string("zero\0byte\r\n", 11));
    std::string binary;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '\r')
            binary += static_cast<char>(byte);
    }
    writeAll(binary + "\r\n");
    writeAll(std::string(4 * 1024 * 1024, 'x') + "\r\n");
    writeAll("one\ntwo\nthree\r\n");
    writeAll("no line end");
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "lines" && argc > 2)
        writeLines(std::atol(argv[2]));
    else if (mode == "hostile")
        writeHostile();
    else
        return 99;
    return 0;
}
