// veldshow: previews a header file or a list file on a UTF-8 terminal.
#include <memory>

#include "preview.h"

int main(int argc, char** argv) {
    auto output = std::make_unique<ShowOutput>();
    return RunVeldshow(argc - 1, argv + 1, *output);
}
