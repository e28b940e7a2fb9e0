// veldshow: shows header files and list files on a UTF-8 terminal, or as a web page.
#include <memory>

#include "command_line.h"

int main(int argc, char** argv) {
    auto output = std::make_unique<ShowOutput>();
    return RunVeldshow(argc - 1, argv + 1, *output);
}
