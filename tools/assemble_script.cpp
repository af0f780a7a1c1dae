// assemble_script SOURCE OUTPUT: assembles a script program from its text form.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "testkit/script_assembler.h"

// Reads SOURCE whole in binary, assembles it, and writes the program bytes to OUTPUT, replacing
// its old contents. It exits with 2 for wrong arguments, 1 for a read, assembly or write failure,
// and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    const ScriptAssembly assembly = AssembleScript(source.str());
    if (!assembly.ok) {
        // An assembly error is reported against the source file's name rather than the tool's.
        std::fprintf(stderr, "%s: %s\n", argv[1], assembly.error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(assembly.program.data()),
              static_cast<std::streamsize>(assembly.program.size()));
    // Checking the stream after the write catches both a failed open and a failed write.
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
