// veldconf: the setup editor for one configuration file.
#include <cstdio>

int main() {
    std::fputs("veldconf: the setup editor is not built yet\n", stderr);
    return 255;
}
