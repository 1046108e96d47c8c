#include "command_line.h"

int main(int argc, char** argv) {
    return tagfind::real_main(argc, argv);
}
